/*
 * Runs planned operations and turns each run into a result the console can show. An Operation's
 * run receives an OperationContext, which holds the two-level progress, the stop token, the notes
 * and an optional log. The context passes each progress change to its sink. RunOperation turns a
 * normal return, a cancellation or an exception into an OperationResult, and OutcomeText flattens
 * that result into the end message. OpenOperationConnection and OperationRunSQL give a run its own
 * connection and a logging statement runner.
 */
#include "console/operation.h"

#include "foundation/program_log.h"
#include "mysql/sql_text.h"

namespace dravn {

OperationContext::OperationContext(const StopToken& stop, ProgressSink sink, ProgramLog* log)
    : stop_(stop), sink_(std::move(sink)), log_(log) {}

// A new step clears the item level, so no item count from the previous table shows against the new
// one.
void OperationContext::beginStep(int number, int count, std::string label) {
    progress_.step = number;
    progress_.steps = count;
    progress_.stepLabel = std::move(label);
    progress_.item = 0;
    progress_.items = 0;
    progress_.itemLabel.clear();
    // Every setter reports right away, so the sink sees each change in the order it was made.
    report();
}

void OperationContext::setItems(std::int64_t count, std::string label) {
    progress_.items = count;
    progress_.item = 0;
    progress_.itemLabel = std::move(label);
    report();
}

void OperationContext::setItem(std::int64_t position, std::string label) {
    progress_.item = position;
    progress_.itemLabel = std::move(label);
    report();
}

void OperationContext::checkStop() const {
    if (stopRequested())
        throw OperationCancelled{};
}

void OperationContext::note(std::string text) {
    notes_.push_back(std::move(text));
}

void OperationContext::LogLine(const std::string& text) const {
    if (log_)
        log_->LogLine(text);
}

void OperationContext::report() {
    if (sink_)
        sink_(progress_);
}

OperationResult RunOperation(Operation& operation, OperationContext& context) {
    OperationResult result;
    // The SqlError handler comes before the general one so that a SqlError keeps its own number
    // and state instead of being rebuilt with number 0; exceptions of other types leave this
    // function.
    try {
        operation.run(context);
        result.outcome = OperationOutcome::Done;
    } catch (const OperationCancelled&) {
        result.outcome = OperationOutcome::Cancelled;
    } catch (const SqlError& e) {
        result.outcome = OperationOutcome::Failed;
        result.error = e;
    } catch (const std::exception& e) {
        result.outcome = OperationOutcome::Failed;
        result.error = SqlError(0, "HY000", e.what());
    }
    // Progress, summary and notes are collected for every outcome, so a stopped or failed run
    // still tells how far it got.
    result.reached = context.progress();
    result.summary = operation.summary();
    result.notes = context.notes();
    // Only failures are logged here; a cancelled run leaves no line.
    if (result.failed())
        context.LogLine("SQLERROR: " + std::string(result.error->what()));
    return result;
}

std::string OutcomeText(const OperationResult& result) {
    std::string text;
    // Empty parts are skipped and the others are joined with newlines: a failed run with error
    // "E", no summary and one note "N" gives "E\nN".
    auto add = [&text](const std::string& line) {
        if (line.empty())
            return;
        if (!text.empty())
            text += "\n";
        text += line;
    };
    if (result.failed())
        add(result.error->what());
    add(result.summary);
    for (const std::string& note : result.notes)
        add(note);
    return text;
}

std::unique_ptr<SqlConnection> OpenOperationConnection(const ConnectOptions& options, bool forRowCopy) {
    auto connection = std::make_unique<SqlConnection>();
    // If opening throws, the unique_ptr frees the connection and no session settings are applied.
    connection->open(options);
    if (forRowCopy)
        connection->setSessionForRowCopy();
    return connection;
}

RunSqlFn OperationRunSQL(SqlConnection& connection, const OperationContext& context) {
    // The lambda holds references, so both the connection and the context must outlive the
    // returned function.
    return [&connection, &context](const std::string& statement) {
        // The statement is logged before it runs, so a statement that fails still appears in the
        // log.
        context.LogLine("RunSQL: " + HidePasswords(statement));
        connection.execute(statement);
        return true;
    };
}

}  // namespace dravn
