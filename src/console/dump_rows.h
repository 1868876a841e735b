// The rows of a table's dump file as INSERT statements, read on one connection or, in ranges of
// its key (table_split.h), on several connections at once.
//
// Threads: each connection is read on a thread of its own, which also turns the rows into
// statements with TableRowReader's literals and adds them to the row digest; the calling thread
// writes the statements through the callbacks, in the order of the ranges, so the file is the
// same whichever connection read which range. Every callback runs on the calling thread.
//
// Memory: the statements of the range being written wait for the writer up to kWriteQueueBytes,
// and those of ranges read ahead of it up to kReadAheadBytes in all; beyond that the readers wait.
// One statement (or one row larger than a statement) may pass each bound.
//
// The connections belong to the reading threads while DumpRows runs. After a stop or a failure
// the connections still inside a result are cancelled (SqlConnection::cancel) and cannot be used
// afterwards; after a normal end they are free again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

class TableRowReader;

// A statement of rows takes no further row that would make it longer than this.
inline constexpr std::size_t kStatementBytes = 1u << 20;
// The longest statement that the stock client and a server with default settings take
// (max_allowed_packet); a row whose statement is longer needs both set higher when loading.
inline constexpr std::size_t kDefaultPacketBytes = 16u << 20;
inline constexpr std::size_t kWriteQueueBytes = 8u << 20;
inline constexpr std::size_t kReadAheadBytes = 32u << 20;

// write is required; the others may be empty.
struct DumpRowsCallbacks {
    std::function<void(std::string_view statements)> write;  // one or more whole statements
    std::function<void(std::uint64_t rows)> progress;        // rows written so far
    std::function<void(const std::string& text)> note;       // a row too large for default loaders
    std::function<void()> checkStop;                         // raises to stop
};

struct DumpedRows {
    std::uint64_t rows = 0;
    std::string digest;  // RowDigest::hex() of all the rows
};

// Reads the table's rows with reader.selectSql() and each condition of `ranges` (an empty one:
// the whole table) on the connections, which must read as the reader expects (utf8mb4, the dump's
// time zone), and writes them as INSERT statements that name the columns.
DumpedRows DumpRows(const TableRowReader& reader, const std::vector<std::string>& ranges,
                    const std::vector<SqlConnection*>& connections, const DumpRowsCallbacks& callbacks);

}  // namespace dravn
