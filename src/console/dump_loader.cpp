/*
 * Loads one dump file into a new table through a small pool of connections, reads that table back
 * into a digest, and runs such loads for several tables at once. The file's INSERT rows are packed
 * into statements of about kStatementBytes and handed to Senders, whose threads each own one
 * connection and take statements from a shared bounded queue. Every other statement first drains
 * that queue, so it runs after all the rows before it. Senders keeps the first error, skips what
 * is still queued, and raises it at the next submit or drain. LoadTablesInParallel gives each
 * worker thread its own DumpLoader and reports progress from the calling thread, in step order.
 */
#include "console/dump_loader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "console/dump_file_reader.h"
#include "console/operation.h"
#include "console/row_copy.h"
#include "console/row_digest.h"
#include "console/table_dump.h"
#include "console/table_rows.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

// Rows go to the server in statements of about this size.
constexpr std::size_t kStatementBytes = 1u << 20;
// Room left in a packet for the protocol's own bytes.
constexpr std::size_t kPacketSlack = 1024;

}  // namespace

// Connections that run INSERT statements from a queue, one thread each.
struct DumpLoader::Senders {
    // One connection per thread; start() launches one thread for each entry, so all connections
    // must be added before it runs.
    std::vector<std::unique_ptr<SqlConnection>> connections;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable changed;
    // Statements waiting for a thread; submit keeps this no longer than the number of connections.
    std::deque<std::string> queue;
    // Statements being executed right now; drain and discard wait for this to reach zero as well
    // as for an empty queue.
    int busy = 0;
    bool closing = false;
    // The first failure of any thread, kept until raiseError hands it to the loading thread or
    // discard forgets it.
    std::exception_ptr error;

    // Runs on one thread per connection, holding the mutex except while a statement executes, so
    // the server runs statements on several connections in parallel.
    void work(SqlConnection& db) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return closing || !queue.empty(); });
            // Reached only when closing with an empty queue: the destructor clears the queue, so
            // the thread exits without running what was left.
            if (queue.empty())
                return;
            std::string statement = std::move(queue.front());
            queue.pop_front();
            // After a failure, later statements are taken off the queue but not executed, so drain
            // can finish and report the failure.
            if (error)
                continue;
            ++busy;
            lock.unlock();
            try {
                db.execute(statement);
            } catch (...) {
                lock.lock();
                if (!error)
                    error = std::current_exception();
                lock.unlock();
            }
            lock.lock();
            --busy;
            changed.notify_all();
        }
    }
    void start() {
        for (auto& c : connections)
            threads.emplace_back([this, db = c.get()] { work(*db); });
    }
    // Clears the error before rethrowing it, so a loader that raised one can begin the next file
    // without the old failure.
    void raiseError() {
        if (error) {
            std::exception_ptr e = error;
            error = nullptr;
            std::rethrow_exception(e);
        }
    }
    // Hands the statement to the next free connection; waits while the queue is full.
    void submit(std::string statement) {
        std::unique_lock lock(mutex);
        // Applies back-pressure: with 2 connections the reader blocks once 2 statements are
        // queued, so at most 2 queued and 2 running statements exist at a time. An error wakes it
        // so it can be raised here.
        changed.wait(lock, [&] { return error || queue.size() < connections.size(); });
        raiseError();
        queue.push_back(std::move(statement));
        changed.notify_all();
    }
    // Drops the statements not yet sent and forgets an error, once none is running: what a load
    // that failed leaves must not reach the next.
    void discard() {
        std::unique_lock lock(mutex);
        queue.clear();
        // A statement already running cannot be stopped, so this waits for it; its error, if any,
        // is then dropped with the rest.
        changed.wait(lock, [&] { return busy == 0; });
        error = nullptr;
    }
    // Waits until every statement has run; raises the first error.
    void drain() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return queue.empty() && busy == 0; });
        raiseError();
    }
    // Joins every thread before the connections are destroyed, so no thread is still using a
    // connection when it goes away.
    ~Senders() {
        {
            std::lock_guard lock(mutex);
            closing = true;
            queue.clear();
        }
        changed.notify_all();
        for (std::thread& t : threads)
            t.join();
    }
};

// Each connection gets its own thread immediately; a failure to open one leaves the loader
// unbuilt.
DumpLoader::DumpLoader(const ConnectOptions& target, int connections, std::size_t packetLimit)
    : target_(target), packetLimit_(packetLimit), senders_(std::make_unique<Senders>()) {
    for (int i = 0; i < connections; ++i)
        senders_->connections.push_back(OpenOperationConnection(target, true));
    senders_->start();
}

DumpLoader::~DumpLoader() = default;

LoadedFile DumpLoader::load(const std::string& path, const std::string& table, const std::string& into,
                            DigestKind digest, const std::function<void(std::uint64_t)>& progress,
                            const std::function<void()>& checkStop) {
    try {
        return loadFile(path, table, into, digest, progress, checkStop);
    } catch (...) {
        // Any error, whether from the file, the server or a stop, leaves the queue empty and no
        // error stored, so the same loader can load another file.
        senders_->discard();
        throw;
    }
}

LoadedFile DumpLoader::loadFile(const std::string& path, const std::string& table, const std::string& into,
                                DigestKind digestKind, const std::function<void(std::uint64_t)>& progress,
                                const std::function<void()>& checkStop) {
    Senders& s = *senders_;
    SqlConnection& first = *s.connections.front();
    // Statements that are not rows run on every connection (settings) or on the first, once the
    // rows before them are in.
    auto onAll = [&](const std::string& sql) {
        // Queued rows are drained first so they run under the settings that came before this
        // statement. The statement then runs on every connection, because each has its own
        // session.
        s.drain();
        for (auto& c : s.connections)
            c->execute(sql);
    };
    const std::size_t packet =
        packetLimit_ ? packetLimit_ : static_cast<std::size_t>(first.maxAllowedPacket());
    // Leaves kPacketSlack bytes for protocol overhead. A 4 MiB packet gives a limit of 4193280; a
    // packet of 2048 or less is used whole.
    const std::size_t limit = packet > kPacketSlack * 2 ? packet - kPacketSlack : packet;
    // A 4 MiB packet gives a target of 1 MiB, while a 1500-byte packet gives 1500. A single row
    // may still be longer than target, up to limit.
    const std::size_t target = std::min(kStatementBytes, limit);

    DumpScriptReader reader(path);
    LoadedFile loaded;
    bool created = false;
    std::string prefix;
    std::string statement;
    DumpStatement st;
    std::uint64_t sent = 0;
    while (reader.next(st)) {
        // Called between statements, not between rows, so a stop takes effect after the current
        // INSERT has been queued.
        checkStop();
        switch (st.kind) {
            case DumpStatement::Kind::Names:
                // The character set is changed through the connection rather than with SQL, so the
                // client library also uses it to encode what is sent afterwards.
                s.drain();
                for (auto& c : s.connections)
                    c->setCharacterSet(st.name);
                break;
            case DumpStatement::Kind::Set:
                onAll("SET SESSION " + st.name + "=" + st.value);
                break;
            case DumpStatement::Kind::CreateView:
                // Nothing is created for a view; the method returns before the read-back below.
                loaded.isView = true;
                break;
            case DumpStatement::Kind::CreateTable:
                // Compares the table named in the file's CREATE statement with the table the
                // caller expects, so a file for one table cannot fill another.
                if (reader.table() != table)
                    throw DumpFileError("Fila " + path + " held tabellen " + reader.table() + ", ikkje " +
                                        table);
                // Draining is not needed for ordering here, since rows before a CREATE are refused
                // below, but it keeps every statement after earlier queued work.
                s.drain();
                first.execute("CREATE TABLE " + QuoteIdentifier(into) + st.text);
                created = true;
                break;
            case DumpStatement::Kind::DisableKeys:
            case DumpStatement::Kind::EnableKeys:
                s.drain();
                first.execute(
                    "ALTER TABLE " + QuoteIdentifier(into) +
                    (st.kind == DumpStatement::Kind::DisableKeys ? " DISABLE KEYS" : " ENABLE KEYS"));
                break;
            case DumpStatement::Kind::Insert: {
                if (!created)
                    throw DumpFileError("Fila " + path + ": rader utan CREATE TABLE");
                // The column list from the file is kept, so each row's values line up with the
                // columns the dump wrote them for.
                prefix = "INSERT INTO " + QuoteIdentifier(into) + " " + st.text + " VALUES ";
                statement.clear();
                // The rows are views into the reader's buffer and stay valid only until next()
                // runs again, so they are copied into statement before the loop ends.
                for (const std::string_view row : st.rows) {
                    ++sent;
                    // Uses the row's number across the whole file, counting rows from earlier
                    // INSERTs too. For example, a 5000000-byte row with a 4 MiB packet is refused
                    // here.
                    if (prefix.size() + row.size() > limit)
                        throw DumpFileError("rad " + std::to_string(sent) + " i fila er " +
                                            std::to_string(prefix.size() + row.size()) +
                                            " byte, meir enn max_allowed_packet på tenaren (" +
                                            std::to_string(packet) + " byte)");
                    // For example, with a target of 1 MiB and rows of 400000 bytes, two rows fit
                    // in one statement. The third would pass the target, so the statement is sent
                    // and a new one begins with that third row.
                    if (!statement.empty() && statement.size() + 1 + row.size() > target) {
                        s.submit(std::move(statement));
                        statement.clear();
                    }
                    if (statement.empty()) {
                        // Reserving a little more than target avoids growing the string while rows
                        // are appended, since a statement is sent before it passes target.
                        statement.reserve(target + 1024);
                        statement = prefix;
                    } else {
                        statement += ',';
                    }
                    statement.append(row);
                }
                if (!statement.empty())
                    s.submit(std::move(statement));
                // Reports the rows queued so far, not the rows the server has already executed.
                if (progress)
                    progress(sent);
                break;
            }
        }
    }
    // Waits for every queued row and raises a failure from a sender before the counts are checked.
    s.drain();
    loaded.closingRows = reader.closingRows();
    loaded.sha256 = reader.sha256();
    // The rows of the INSERTs must match the count in the closing line, for example 1200 rows read
    // against a line saying 1200.
    if (reader.rows() != reader.closingRows())
        throw DumpFileError("Fila " + path + " har " + std::to_string(reader.rows()) +
                            " rader, men den siste linja seier " + std::to_string(reader.closingRows()));
    if (loaded.isView)
        return loaded;
    if (!created)
        throw DumpFileError("Fila " + path + " har ingen CREATE TABLE");
    // Read back on the first connection, which is idle after drain. Its session settings are
    // changed for the read and left as utf8mb4.
    const TableDigest digest = ReadTableDigest(first, into, digestKind);
    loaded.rows = digest.rows;
    loaded.digest = digest.digest;
    return loaded;
}

TableDigest ReadTableDigest(SqlConnection& db, const std::string& table, DigestKind kind) {
    // Sets up the session the way a dump sets up its own, so that temporal and other values are
    // rendered the same way and the digest can match the one the dump computed.
    db.setCharacterSet("utf8mb4");
    db.execute("SET SESSION time_zone='+00:00'");
    db.execute("SET SESSION sql_mode='" + std::string(kDumpSqlMode) + "'");
    TableRowReader reader(db, table);
    const std::size_t columns = reader.columns().size();
    RowDigest digest(kind);
    // The texts as their columns hold them: the reader converts those of other character sets.
    db.execute("SET SESSION character_set_results=binary");
    // Streamed, so the rows are not all held in memory at once.
    SqlCursor cursor = db.query(reader.selectSql(), Fetch::Streamed);
    std::string_view value;
    while (cursor.advance()) {
        for (std::size_t c = 0; c < columns; ++c) {
            // A false return means SQL NULL, which is hashed differently from an empty string.
            if (cursor.text(c, value))
                digest.addValue(value);
            else
                digest.addNull();
        }
        digest.endRow();
    }
    // Resets the result character set, which binary had replaced for the read above.
    db.setCharacterSet("utf8mb4");
    return {digest.rows(), digest.hex()};
}

void LoadTablesInParallel(OperationContext& context, const ConnectOptions& target,
                          const std::vector<TableLoadStep>& steps,
                          const std::function<void(std::size_t, TableLoadWork&)>& work,
                          std::size_t parallel) {
    // kWaiting becomes kLoading when a worker claims the step, and kDone when its work returns. A
    // step whose work throws stays at kLoading.
    constexpr int kWaiting = 0, kLoading = 1, kDone = 2;
    struct State {
        std::atomic<int> stage{kWaiting};
        std::atomic<std::uint64_t> rows{0};  // rows sent so far
    };
    const std::size_t count = steps.size();
    // Indexed like steps. Workers write stage and rows, and the calling thread reads them, which
    // is why both are atomic.
    std::vector<State> states(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    std::atomic<bool> abort{false};
    std::exception_ptr failure;  // the first error of a work
    auto worker = [&] {
        try {
            // Created only when a step is claimed, so a worker that finds no step left opens no
            // connections. The loader is reused for every later step of the same worker.
            std::unique_ptr<DumpLoader> loader;
            for (;;) {
                std::size_t i = 0;
                {
                    std::lock_guard lock(mutex);
                    if (abort || next == count)
                        return;
                    i = next++;
                }
                // Opens the loader with its default two connections and no packet limit of its
                // own.
                if (!loader)
                    loader = std::make_unique<DumpLoader>(target);
                State& state = states[i];
                state.stage = kLoading;
                changed.notify_all();
                // The callbacks refer to this step's state, and checkStop turns a stop or another
                // worker's failure into OperationCancelled inside the work.
                TableLoadWork tools{*loader, [&](std::uint64_t rows) { state.rows = rows; },
                                    [&] {
                                        if (abort)
                                            throw OperationCancelled{};
                                    }};
                work(i, tools);
                state.stage = kDone;
                changed.notify_all();
            }
        } catch (...) {
            // exchange sets abort and returns its old value, so only the first worker to fail
            // stores its exception; the others claim no further steps.
            std::lock_guard lock(mutex);
            // A worker stopped because another failed or the run was stopped records nothing.
            if (!abort.exchange(true))
                failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        changed.notify_all();
    };

    bool stopped = false;
    {
        std::vector<std::jthread> workers;
        // Should reporting fail, the workers stop before their threads are joined.
        struct AbortOnExit {
            std::atomic<bool>& abort;
            ~AbortOnExit() { abort = true; }
        } abortOnExit{abort};
        // Never starts more workers than there are steps. With no steps none are started, all_of
        // is true at once, and the loop ends after one wait.
        for (std::size_t w = 0; w < std::min(std::max<std::size_t>(parallel, 1), count); ++w)
            workers.emplace_back(worker);
        std::size_t shown = 0;
        bool announced = false;
        std::uint64_t shownRows = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                // Wakes on a worker's notify or after 100 ms at most, so row counts and stop
                // requests are checked at least that often.
                changed.wait_for(lock, std::chrono::milliseconds(100));
            }
            const bool allDone =
                std::all_of(states.begin(), states.end(), [](const State& s) { return s.stage == kDone; });
            // A stop is seen only here on the calling thread. It sets abort, which each worker's
            // checkStop observes before its next statement.
            if (!abort && context.stopRequested()) {
                stopped = true;
                abort = true;
            }
            // shown is the first step not yet reported as ended. Steps are announced in index
            // order even when a later one finishes first, so a finished later step is shown only
            // after those before it.
            while (shown < count && states[shown].stage != kWaiting) {
                const State& state = states[shown];
                const bool ended = state.stage == kDone;
                if (!announced) {
                    announced = true;
                    shownRows = 0;
                    context.beginStep(static_cast<int>(shown) + 1, static_cast<int>(count),
                                      steps[shown].label);
                    if (steps[shown].items)
                        context.setItems(steps[shown].items);
                }
                const std::uint64_t rows = state.rows;
                if (rows != shownRows) {
                    shownRows = rows;
                    context.setItem(static_cast<std::int64_t>(rows));
                }
                if (!ended)
                    break;
                ++shown;
                announced = false;
            }
            // All states are read before the wait ends, so when allDone holds, the loop above has
            // already reported every step as ended.
            if (allDone || abort)
                break;
        }
        // The workers' threads are joined here.
    }
    // A worker's failure takes precedence over a stop; after a stop request, the workers'
    // cancellations record nothing because abort was already set.
    if (failure)
        std::rethrow_exception(failure);
    if (stopped)
        throw OperationCancelled{};
}

}  // namespace dravn
