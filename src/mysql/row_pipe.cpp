/*
 * Runs a streamed query's reading loop on a thread of its own and passes filled batches to the
 * consumer through a queue guarded by one mutex and one condition variable. The reader fills a
 * batch until its byte count reaches the limit, waits for room, queues the batch and starts a new
 * one. next() takes batches off the front and wakes the reader. The end of the rows, a failure and
 * a stop by the consumer are all signalled through the same shared flags.
 */
#include "mysql/row_pipe.h"

#include <algorithm>

namespace dravn {

namespace {

void Start(RowBatch& batch, const std::vector<SqlColumn>&) {
    batch = RowBatch{};
}

void Start(ColumnBatch& batch, const std::vector<SqlColumn>& columns) {
    batch = ColumnBatch{};
    batch.reset(columns);
}

std::size_t RowsIn(const RowBatch& batch) {
    return batch.rows.size();
}

std::size_t RowsIn(const ColumnBatch& batch) {
    return batch.rows;
}

// Reads the cursor's next row into the batch; false at the end.
bool ReadRow(SqlCursor& cursor, RowBatch& batch) {
    if (!cursor.next())
        return false;
    SqlRow row = cursor.takeRow();
    for (const SqlValue& v : row)
        batch.bytes += v ? v->size() : 0;
    batch.rows.push_back(std::move(row));
    return true;
}

bool ReadRow(SqlCursor& cursor, ColumnBatch& batch) {
    return cursor.fetchInto(batch);
}

}  // namespace

// A zero batch size or depth is raised to 1: a batch is then closed after every row, with one
// batch waiting. columns_ is set before the thread starts, so both threads read it without the
// lock.
template <typename Batch>
BatchPipe<Batch>::BatchPipe(SqlConnection& source, const std::string& sql, std::size_t batchBytes,
                            std::size_t depth)
    : source_(source),
      batchBytes_(std::max<std::size_t>(1, batchBytes)),
      depth_(std::max<std::size_t>(1, depth)) {
    SqlCursor cursor = source_.query(sql, Fetch::Streamed);
    columns_ = cursor.columns();
    reader_ = std::thread(&BatchPipe::read, this, std::move(cursor));
}

template <typename Batch>
BatchPipe<Batch>::~BatchPipe() {
    bool cancel = false;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        cancel = !finished_;
    }
    // A reader still inside the result would otherwise read every remaining row before its
    // statement could be closed.
    if (cancel)
        source_.cancel();
    // Wakes a reader blocked in handOver waiting for room, so that it sees stop_ and ends.
    changed_.notify_all();
    if (reader_.joinable())
        reader_.join();
}

template <typename Batch>
void BatchPipe<Batch>::read(SqlCursor cursor) {
    try {
        Batch batch;
        Start(batch, columns_);
        auto handOver = [this, &batch]() {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || ready_.size() < depth_; });
            if (stop_)
                return false;
            ready_.push_back(std::move(batch));
            changed_.notify_all();
            lock.unlock();
            Start(batch, columns_);
            return true;
        };
        while (ReadRow(cursor, batch)) {
            // A batch is closed by the row that takes it to batchBytes or more, so a batch can
            // pass the size by up to one row.
            if (batch.bytes >= batchBytes_ && !handOver())
                break;
        }
        if (RowsIn(batch) > 0)
            handOver();
    } catch (...) {
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    // The statement is closed here, on the reader's thread; after a cancel that fails at once.
    cursor.close();
    std::lock_guard lock(mutex_);
    // finished_ is set only after the cursor is closed, so a consumer that is told of the end
    // finds the statement already gone from the source connection.
    finished_ = true;
    changed_.notify_all();
}

template <typename Batch>
bool BatchPipe<Batch>::next(Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
    // Queued batches come out before a stored error is raised, so rows read before a failure still
    // reach the consumer.
    if (!ready_.empty()) {
        batch = std::move(ready_.front());
        ready_.pop_front();
        handedOver_ += RowsIn(batch);
        changed_.notify_all();
        return true;
    }
    if (error_)
        std::rethrow_exception(error_);
    lock.unlock();
    if (reader_.joinable())
        reader_.join();
    return false;
}

template class BatchPipe<RowBatch>;
template class BatchPipe<ColumnBatch>;

}  // namespace dravn
