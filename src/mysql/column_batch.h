// Rows held column by column in the binary form the client library reads and writes them, for
// moving rows between servers without turning any value into text and back: integers, FLOAT,
// DOUBLE and temporal values as binary values, everything else as its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

// How a column's values are held and sent.
enum class ValueForm {
    Integer,  // 64-bit; unsigned where the column is
    Float,
    Double,
    Time,   // DATE, TIME, DATETIME, TIMESTAMP
    Bytes,  // binary strings, BIT, spatial values: sent without character set conversion
    Text,   // texts and decimals: sent as text in the connection's character set
};
ValueForm FormOf(const SqlColumn& column);

// A DATE, TIME, DATETIME or TIMESTAMP value as the protocol carries it.
struct SqlTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    unsigned long secondPart = 0;
    bool negative = false;
};

struct ColumnValues {
    ValueForm form = ValueForm::Text;
    std::vector<char> nulls;  // 1 where the value is NULL
    std::vector<long long> integers;
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<SqlTime> times;
    std::string bytes;                   // Bytes and Text: the values one after the other
    std::vector<unsigned long> lengths;  // Bytes and Text: the length of each value
};

struct ColumnBatch {
    std::vector<SqlColumn> columns;
    std::vector<ColumnValues> values;  // one per column
    std::size_t rows = 0;
    std::size_t bytes = 0;  // bytes of the values as they travel

    // Empties the batch for rows of these columns (keeping the memory it has).
    void reset(const std::vector<SqlColumn>& columns);
};

}  // namespace dravn
