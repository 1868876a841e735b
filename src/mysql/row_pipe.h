// A streamed query read on a thread of its own and handed over in batches, so that reading the
// source and writing the rows somewhere else overlap.
//
// Memory stays bounded however large the result: at most `depth` batches wait for the consumer,
// one is being filled and one is being used, each of about `batchBytes` (a single row larger than
// that makes a batch of its own).
//
// The source connection belongs to the pipe's thread from the constructor until next() has
// reported the end or the pipe is destroyed; nothing else may use it meanwhile.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mysql/column_batch.h"
#include "mysql/sql_connection.h"

namespace dravn {

// Rows with their values as text, as SqlCursor::row gives them.
struct RowBatch {
    std::vector<SqlRow> rows;
    std::size_t bytes = 0;  // bytes of the values
};

// Batch is RowBatch (rows of text values, for writing SQL text) or ColumnBatch (binary values,
// for moving rows to another server).
template <typename Batch>
class BatchPipe {
  public:
    // Runs the query on the calling thread, so that its errors (a missing table, a lost
    // connection) reach the caller here, and starts reading.
    BatchPipe(SqlConnection& source, const std::string& sql, std::size_t batchBytes, std::size_t depth = 2);
    // Stops the reader. When rows remain unread the source connection is cancelled instead of
    // being read to its end (SqlConnection::cancel), so it cannot be used afterwards.
    ~BatchPipe();
    BatchPipe(const BatchPipe&) = delete;
    BatchPipe& operator=(const BatchPipe&) = delete;

    const std::vector<SqlColumn>& columns() const { return columns_; }
    // The next batch (never empty); false when every row has been handed over. An error while
    // reading raises its SqlError here.
    bool next(Batch& batch);
    // Rows handed over by next() so far.
    std::uint64_t rowsHandedOver() const { return handedOver_; }

  private:
    void read(SqlCursor cursor);

    SqlConnection& source_;
    std::vector<SqlColumn> columns_;
    std::size_t batchBytes_;
    std::size_t depth_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    bool finished_ = false;  // the reader has read its last row or failed
    bool stop_ = false;      // the consumer wants no more rows
    std::exception_ptr error_;
    std::uint64_t handedOver_ = 0;
    std::thread reader_;
};

using RowPipe = BatchPipe<RowBatch>;
using ColumnPipe = BatchPipe<ColumnBatch>;

}  // namespace dravn
