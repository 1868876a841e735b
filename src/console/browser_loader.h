// The table browser's loader: a thread of its own with a server connection of its own, which
// counts the rows of the browsed query and reads the chunks the grid asks for, each with one short
// query, so that the window never waits for the server while the user scrolls. The loader's
// connection is used by the loader's thread only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/browser_query.h"
#include "mysql/sql_connection.h"

namespace dravn {

struct LoadTask {
    enum class Kind { Count, Chunk };
    // Where a chunk of a key-ordered query starts.
    enum class Start {
        First,  // at the first row
        After,  // after the key `key` (the row before the chunk is held)
        Jump,   // at the row at `first` in key order, found by its position
    };
    Kind kind = Kind::Chunk;
    // The opened query the task belongs to; results of an older one are dropped.
    std::uint64_t generation = 0;
    // The browser's count of rows inserted or removed in the grid when the chunk was asked for: a
    // chunk asked for before such a change would land on positions that have moved.
    std::uint64_t layout = 0;
    std::shared_ptr<const BrowserPlan> plan;
    std::size_t first = 0;  // position of the chunk's first row
    std::size_t rows = 0;   // rows wanted
    Start start = Start::First;
    SqlRow key;
    // For Jump: count the position from the last row (rowCount rows in all), which is quicker near
    // the end of the table.
    bool fromEnd = false;
    std::size_t rowCount = 0;
};

struct LoadResult {
    LoadTask task;
    std::vector<SqlRow> rows;
    // The chunk ends the rows of the query (fewer rows came than were wanted).
    bool reachedEnd = false;
    std::uint64_t count = 0;  // Count
    std::optional<SqlError> error;
};

class BrowserLoader {
  public:
    // deliver is called on the loader's thread with each result.
    BrowserLoader(ConnectOptions options, std::function<void(LoadResult)> deliver);
    // Stops the thread; a query still running is interrupted.
    ~BrowserLoader();
    BrowserLoader(const BrowserLoader&) = delete;
    BrowserLoader& operator=(const BrowserLoader&) = delete;

    // Queues a task. A chunk task replaces a chunk task still waiting (the grid wants the rows
    // it shows now, not those it showed a moment ago); count tasks are all kept.
    void submit(LoadTask task);
    // Drops the waiting tasks of older generations. Returns the server's id of the loader's
    // connection when it is running a task of an older generation (to be interrupted with KILL
    // QUERY from another connection), else 0.
    std::uint64_t supersede(std::uint64_t generation);
    // True while a task waits or runs.
    bool busy() const;

  private:
    void run();
    LoadResult perform(const LoadTask& task);
    LoadResult performOnce(const LoadTask& task);
    // Raises the server's "interrupted" error when the task belongs to an older query or the
    // loader stops: checked before each statement, so a task superseded while its connection opens
    // or between its statements is not read (a KILL QUERY then would find nothing to interrupt).
    void checkCurrent(const LoadTask& task) const;

    ConnectOptions options_;
    std::function<void(LoadResult)> deliver_;
    SqlConnection connection_;  // the loader thread's own
    std::atomic<std::uint64_t> connectionId_{0};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<LoadTask> waiting_;
    bool stop_ = false;
    bool running_ = false;
    std::uint64_t runningGeneration_ = 0;
    std::uint64_t latestGeneration_ = 0;
    std::thread thread_;
};

}  // namespace dravn
