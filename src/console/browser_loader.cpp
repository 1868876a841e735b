/*
 * Runs the browser's load tasks on one worker thread that has its own connection, handing each
 * result to the deliver callback. submit and supersede are called from other threads and touch
 * only the queue and the generation counters under mutex_. run takes tasks from the front of the
 * queue, records the running generation and calls perform. It then either delivers the result or,
 * when the server reported an interruption, requeues or drops the task. perform retries once on a
 * lost connection, and performOnce builds the SQL from the task's plan, checking before each
 * statement that the task is still current.
 */
#include "console/browser_loader.h"

#include <algorithm>

namespace dravn {

namespace {

// checkCurrent raises this same number, so run treats a task superseded before its statement is
// sent exactly like one stopped by KILL QUERY.
constexpr unsigned kQueryInterrupted = 1317;  // ER_QUERY_INTERRUPTED

}  // namespace

BrowserLoader::BrowserLoader(ConnectOptions options, std::function<void(LoadResult)> deliver)
    : options_(std::move(options)), deliver_(std::move(deliver)) {
    // Started in the constructor body, after every member the thread uses has been constructed.
    thread_ = std::thread([this] { run(); });
}

// join waits for a task in perform to return; checkCurrent makes it give up before its next
// statement.
BrowserLoader::~BrowserLoader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void BrowserLoader::submit(LoadTask task) {
    {
        std::lock_guard lock(mutex_);
        // latestGeneration_ only grows, so a task submitted with an older generation never lowers
        // it.
        latestGeneration_ = std::max(latestGeneration_, task.generation);
        if (task.kind == LoadTask::Kind::Chunk) {
            // Only waiting chunks are replaced; the running task is untouched and count tasks stay
            // queued.
            std::erase_if(waiting_, [](const LoadTask& t) { return t.kind == LoadTask::Kind::Chunk; });
        }
        waiting_.push_back(std::move(task));
    }
    wake_.notify_one();
}

std::uint64_t BrowserLoader::supersede(std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    latestGeneration_ = std::max(latestGeneration_, generation);
    std::erase_if(waiting_, [generation](const LoadTask& t) { return t.generation < generation; });
    // connectionId_ is atomic because performOnce writes it outside the lock. 0 means there is
    // nothing to kill: the loader is idle or already running the current generation.
    return running_ && runningGeneration_ < generation ? connectionId_.load() : 0;
}

bool BrowserLoader::busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !waiting_.empty();
}

void BrowserLoader::run() {
    for (;;) {
        LoadTask task;
        {
            std::unique_lock lock(mutex_);
            // stop_ is checked before taking a task, so queued tasks are never run once stopping
            // has begun.
            wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            if (stop_)
                return;
            task = std::move(waiting_.front());
            waiting_.pop_front();
            // Set under the same lock that removed the task, so supersede never sees a task that
            // is neither waiting nor running.
            running_ = true;
            runningGeneration_ = task.generation;
        }
        LoadResult result = perform(task);
        bool deliver = true;
        {
            std::lock_guard lock(mutex_);
            running_ = false;
            // Example: a chunk of generation 4 that is interrupted while latestGeneration_ is 4
            // goes back to the front of the queue; if latestGeneration_ is 5, it is dropped. In
            // neither case is it delivered.
            if (result.error && result.error->number() == kQueryInterrupted) {
                // Interrupted because a newer query was opened: a task of that newer query,
                // interrupted by mistake, runs again; an older one is dropped.
                if (task.generation >= latestGeneration_ && !stop_)
                    waiting_.push_front(task);
                deliver = false;
            }
            if (stop_)
                return;
        }
        if (deliver)
            deliver_(std::move(result));
    }
}

LoadResult BrowserLoader::perform(const LoadTask& task) {
    // Only a lost connection earns a retry, and only one; performOnce has closed the old
    // connection, so the second try opens a new one.
    LoadResult result = performOnce(task);
    if (result.error && IsConnectionLost(*result.error)) {
        // The connection was lost (the server dropped it after a long pause, say): the reading is
        // tried once more on a new one.
        result = performOnce(task);
    }
    return result;
}

void BrowserLoader::checkCurrent(const LoadTask& task) const {
    std::lock_guard lock(mutex_);
    if (stop_ || task.generation < latestGeneration_)
        throw SqlError(kQueryInterrupted, "70100", "Query execution was interrupted");
}

LoadResult BrowserLoader::performOnce(const LoadTask& task) {
    LoadResult result;
    result.task = task;
    try {
        // The id is read right after opening so that supersede can offer it for KILL QUERY; a null
        // value leaves 0, meaning nothing to kill.
        if (!connection_.isOpen()) {
            connection_.open(options_);
            SqlValue id = connection_.queryValue("SELECT CONNECTION_ID()");
            connectionId_ = id ? std::stoull(*id) : 0;
        }
        const BrowserPlan& plan = *task.plan;
        // Checked after the open, which can take time, and before the first statement.
        checkCurrent(task);
        if (task.kind == LoadTask::Kind::Count) {
            SqlValue count = connection_.queryValue(plan.countSql());
            result.count = count ? std::stoull(*count) : 0;
            return result;
        }
        std::string sql;
        if (plan.paging == BrowserPaging::ServerOrder) {
            sql = plan.offsetSql(task.first, task.rows);
        } else if (task.start == LoadTask::Start::First) {
            sql = plan.chunkSql(connection_, nullptr, false, task.rows);
        } else if (task.start == LoadTask::Start::After) {
            sql = plan.chunkSql(connection_, &task.key, false, task.rows);
        } else {
            // The key of the row at the position (an index-only read), then the chunk from it.
            std::size_t offset = task.fromEnd ? task.rowCount - 1 - task.first : task.first;
            SqlCursor at = connection_.query(plan.keyAtSql(offset, task.fromEnd));
            // No row at that position, because rows were removed meanwhile: an empty result that
            // is marked as the end.
            if (!at.next()) {
                result.reachedEnd = true;
                return result;
            }
            SqlRow key = at.row();
            // The key's cursor is closed before the next query on the same connection.
            at.close();
            sql = plan.chunkSql(connection_, &key, true, task.rows);
            // Checked again because the key read was a statement of its own.
            checkCurrent(task);
        }
        SqlCursor cursor = connection_.query(sql);
        result.rows.reserve(task.rows);
        while (cursor.next())
            result.rows.push_back(cursor.row());
        // Receiving exactly task.rows rows leaves reachedEnd false, even when the last row of the
        // query was among them.
        result.reachedEnd = result.rows.size() < task.rows;
    } catch (const SqlError& e) {
        // Errors become part of the result instead of escaping, so run can decide on interruptions
        // and deliver passes the other errors on.
        result.error = e;
        if (IsConnectionLost(e))
            connection_.close();  // open afresh next time
    } catch (const std::exception& e) {
        // Other exceptions, such as one from stoull, get number 0, so they are neither retried nor
        // requeued.
        result.error = SqlError(0, "HY000", e.what());
    }
    return result;
}

}  // namespace dravn
