// Writing many rows into a table by the client library's bulk execution of one prepared INSERT:
// the values travel as arrays of binary parameters, one array per column, so the server parses the
// statement once and no value is ever turned into SQL text and back.
//
// How each value travels (see ColumnBatch): integers as 64-bit numbers (unsigned where the column
// is), FLOAT and DOUBLE as the binary float or double (bit-exact), dates and times as the
// protocol's binary time, binary strings, BIT and spatial values as raw bytes without any
// character set conversion, texts and decimals as text in the connection's character set. NULL
// travels as NULL.
//
// Bulk execution needs a MariaDB server (10.2 or later); BulkWriter::supported says whether the
// target connection has it. Other servers take RowWriter's multi-row INSERTs instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mysql/column_batch.h"
#include "mysql/sql_connection.h"

namespace dravn {

class BulkWriter {
  public:
    // Rows given to the writer hold one value per column of `columns`, in that order; the column
    // names are the target's columns that receive them, the kinds decide how the values travel.
    // placeholders: for each column the INSERT's parameter ("?", or an expression around it such as
    // "CONVERT(? USING euckr)"); empty: "?" for every column.
    BulkWriter(SqlConnection& target, std::string table, std::vector<SqlColumn> columns,
               std::vector<std::string> placeholders = {});
    ~BulkWriter();
    BulkWriter(const BulkWriter&) = delete;
    BulkWriter& operator=(const BulkWriter&) = delete;

    // True when the target server takes bulk executions.
    static bool supported(SqlConnection& target);

    // Writes the rows of the batch (read for the same columns), in as many executions as the
    // packet limit needs. Raises SqlError when the server refuses an execution (the rows of
    // earlier executions stay written).
    void write(const ColumnBatch& batch);

    // Columns (1 at their index) whose integer 0 is an ENUM's error value, which a strict SQL mode
    // refuses: an execution that holds such a 0 runs without the strict modes, and fails unless the
    // server's only warnings are one "Data truncated" (1265) for each such 0.
    void setErrorValueColumns(std::vector<char> columns) { errorValues_ = std::move(columns); }

    // Most bytes of values sent in one execution; 0 (the default) takes the server's
    // max_allowed_packet less a margin, at most 16 MiB.
    void setBatchLimit(std::size_t bytes) { batchLimit_ = bytes; }
    std::uint64_t rowsWritten() const { return rowsWritten_; }

  private:
    struct Statement;
    void prepare();
    void execute(const ColumnBatch& batch, std::size_t begin, std::size_t end);
    void run(std::size_t errorValues);
    std::size_t batchLimit();

    SqlConnection& target_;
    std::string table_;
    std::vector<SqlColumn> columns_;
    std::vector<std::string> placeholders_;
    std::vector<char> errorValues_;
    std::unique_ptr<Statement> statement_;
    std::size_t batchLimit_ = 0;
    std::uint64_t rowsWritten_ = 0;
};

}  // namespace dravn
