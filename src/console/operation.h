// Long operations: the one way the console runs work that takes more than a moment (table
// upgrade, copies, dumps, replication, maintenance, document moves).
//
// An operation is planned first and run afterwards:
//  - Planning happens on the caller's thread. It asks its questions through UserInteraction,
//    checks the input and reads what it needs, and yields an Operation object that holds the
//    steps of the run as data (the statements, or the tables to copy), so that a test can check
//    them and a preview can show them. Each operation has its own plan function, since what it
//    needs to know differs.
//  - Running (Operation::run) may happen on another thread. It never touches UserInteraction:
//    it reports progress through its OperationContext, checks for a stop request between
//    batches, and opens its own server connections (ConnectOptions given at planning); it never
//    uses the window's connection. A SqlError ends it as failed, a stop request as cancelled.
//
// RunOperation runs an operation to its end on the calling thread and reports how it ended; the
// command line calls it directly, and the window layer's OperationRunner calls it on a worker
// thread while the window stays responsive.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/sql_runner.h"
#include "mysql/sql_connection.h"
#include "mysql/sql_error.h"

namespace dravn {

class ProgramLog;

// How far an operation has come, on two levels: step n of N (usually a table) and, inside the
// step, item k of M (usually rows). A count of 0 means the level is not in use.
struct OperationProgress {
    int step = 0;
    int steps = 0;
    std::string stepLabel;  // what the step works on, such as the table name
    std::int64_t item = 0;
    std::int64_t items = 0;
    std::string itemLabel;  // such as "ID: 1234"
    bool operator==(const OperationProgress&) const = default;
};

// Thrown by OperationContext::checkStop when a stop was requested; RunOperation turns it into
// the outcome "cancelled".
struct OperationCancelled {};

// A request to stop, set from any thread and read by the running operation.
class StopToken {
  public:
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }
    void reset() { stop_.store(false, std::memory_order_relaxed); }

  private:
    std::atomic<bool> stop_{false};
};

// What a running operation has: its progress, the stop request, notes for the end and the log.
// Used by the one thread that runs the operation; the progress sink is called on that thread.
class OperationContext {
  public:
    using ProgressSink = std::function<void(const OperationProgress&)>;

    // The sink and the log may be empty/null; the stop token must outlive the context.
    OperationContext(const StopToken& stop, ProgressSink sink = {}, ProgramLog* log = nullptr);

    // Starts step `number` (1-based) of `count` with its label; the item level is reset.
    void beginStep(int number, int count, std::string label);
    // The number of items of the current step (0: not counted).
    void setItems(std::int64_t count, std::string label = {});
    // The current item position and its label.
    void setItem(std::int64_t position, std::string label = {});
    const OperationProgress& progress() const { return progress_; }

    bool stopRequested() const { return stop_.stopRequested(); }
    // Throws OperationCancelled when a stop was requested. Called between batches.
    void checkStop() const;

    // A note for the person to read at the end (a skipped view, a table left out).
    void note(std::string text);
    const std::vector<std::string>& notes() const { return notes_; }

    // A line in the program log (safe from any thread); nothing when the context has no log.
    void LogLine(const std::string& text) const;

  private:
    void report();

    const StopToken& stop_;
    ProgressSink sink_;
    ProgramLog* log_;
    OperationProgress progress_;
    std::vector<std::string> notes_;
};

class Operation {
  public:
    virtual ~Operation() = default;
    // The steps of the run as the plan holds them, each as one line (for most operations the
    // exact statements, for copies the tables); what a preview shows.
    virtual std::vector<std::string> plannedSteps() const = 0;
    // Runs the plan. Raises SqlError on a server error; calls context.checkStop() between
    // batches. Must not touch UserInteraction.
    virtual void run(OperationContext& context) = 0;
    // What was done, as one text for the end message, written after run() returned or stopped
    // (also after a failure or a stop: then it says how far the run got). May be empty.
    virtual std::string summary() const { return {}; }
};

// What a plan function gives: the planned thing (an operation, or a part of one such as the local
// target), or nothing and why. Nothing is either declined (the person cancelled a question or said
// no: the command line ends with "cancelled") or refused (a check refused the input or an error
// was shown; the message has been given). Every plan function returns one.
template <class T>
class Plan {
  public:
    // Refused.
    Plan() = default;
    Plan(std::nullptr_t) {}
    template <class U>
    requires std::derived_from<U, T> Plan(std::unique_ptr<U> planned) : planned_(std::move(planned)) {}
    // A plan of a derived operation as a plan of its base.
    template <class U>
    requires std::derived_from<U, T> Plan(Plan<U>&& other)
        : planned_(other.take()), declined_(other.declined()) {}

    static Plan Declined() {
        Plan plan;
        plan.declined_ = true;
        return plan;
    }
    // Nothing, for the same reason as another plan that gave nothing.
    template <class U>
    static Plan NothingAs(const Plan<U>& other) {
        return other.declined() ? Declined() : Plan();
    }

    explicit operator bool() const { return planned_ != nullptr; }
    T* get() const { return planned_.get(); }
    T* operator->() const { return planned_.get(); }
    T& operator*() const { return *planned_; }
    // Hands the planned thing over (to a runner); the plan is empty afterwards.
    std::unique_ptr<T> take() { return std::move(planned_); }
    friend bool operator==(const Plan& plan, std::nullptr_t) { return plan.planned_ == nullptr; }
    bool declined() const { return !planned_ && declined_; }
    bool refused() const { return !planned_ && !declined_; }

  private:
    std::unique_ptr<T> planned_;
    bool declined_ = false;
};

enum class OperationOutcome { Done, Cancelled, Failed };

struct OperationResult {
    OperationOutcome outcome = OperationOutcome::Done;
    // The error that ended a failed run: the server's or the client's, or one of this program
    // (number 0) for anything else that went wrong, such as a file that could not be written.
    std::optional<SqlError> error;
    // Where the run was when it ended.
    OperationProgress reached;
    // The operation's summary and the context's notes at the end.
    std::string summary;
    std::vector<std::string> notes;

    bool done() const { return outcome == OperationOutcome::Done; }
    bool cancelled() const { return outcome == OperationOutcome::Cancelled; }
    bool failed() const { return outcome == OperationOutcome::Failed; }
};

// Runs the operation to its end on this thread. A SqlError ends it as failed, a stop request
// as cancelled; any other exception (std::exception) as failed with an error of number 0.
OperationResult RunOperation(Operation& operation, OperationContext& context);

// The text that tells the person how a run ended: the error (when failed), then the summary and
// the notes, one per line. Empty for a done run without summary or notes.
std::string OutcomeText(const OperationResult& result);

// Opens a connection of an operation's own. With forRowCopy the session runs in the time zone
// '+00:00' and a SQL mode that accepts zero dates (see SqlConnection::setSessionForRowCopy), so
// that values move unchanged between servers; the window's connection never gets these settings.
std::unique_ptr<SqlConnection> OpenOperationConnection(const ConnectOptions& options, bool forRowCopy);

// RunSQL on an operation's own connection: logs "RunSQL: " + the statement (passwords hidden)
// through the context and runs it; a server error reaches the caller.
RunSqlFn OperationRunSQL(SqlConnection& connection, const OperationContext& context);

}  // namespace dravn
