#include "mysql/row_pipe.h"

#include <algorithm>

namespace dravn {

RowPipe::RowPipe(SqlConnection& source, const std::string& sql, std::size_t batchBytes, std::size_t depth)
    : source_(source),
      batchBytes_(std::max<std::size_t>(1, batchBytes)),
      depth_(std::max<std::size_t>(1, depth)) {
    SqlCursor cursor = source_.query(sql, Fetch::Streamed);
    columns_ = cursor.columns();
    reader_ = std::thread(&RowPipe::read, this, std::move(cursor));
}

RowPipe::~RowPipe() {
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
    changed_.notify_all();
    if (reader_.joinable())
        reader_.join();
}

void RowPipe::read(SqlCursor cursor) {
    try {
        RowBatch batch;
        auto handOver = [this, &batch]() {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || ready_.size() < depth_; });
            if (stop_)
                return false;
            ready_.push_back(std::move(batch));
            batch = RowBatch{};
            changed_.notify_all();
            return true;
        };
        while (cursor.next()) {
            SqlRow row = cursor.takeRow();
            for (const SqlValue& v : row)
                batch.bytes += v ? v->size() : 0;
            batch.rows.push_back(std::move(row));
            if (batch.bytes >= batchBytes_ && !handOver())
                break;
        }
        if (!batch.rows.empty())
            handOver();
    } catch (...) {
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    // The statement is closed here, on the reader's thread; after a cancel that fails at once.
    cursor.close();
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

bool RowPipe::next(RowBatch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
    if (!ready_.empty()) {
        batch = std::move(ready_.front());
        ready_.pop_front();
        handedOver_ += batch.rows.size();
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

}  // namespace dravn
