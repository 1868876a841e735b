// What a command of dravn6sqladm works with: the parsed options, the foundation and the session,
// the terminal, the company server's connection (opened on first use), the workstation server's
// options, standard output for lists, and the way long operations run on the command line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/server_options.h"
#include "cli/terminal_interaction.h"
#include "console/operation.h"
#include "console/sql_runner.h"
#include "schema/catalogue.h"

namespace dravn {

class Foundation;
class Session;

class CommandContext {
  public:
    // session: prepared (PrepareDatabaseConnection) and with ConnectionSettings filled from the
    // options; out: standard output.
    CommandContext(const GlobalOptions& options, Foundation& foundation, Session& session,
                   TerminalInteraction& ui, std::ostream& out);
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    const GlobalOptions& options() const { return options_; }
    Foundation& foundation() { return foundation_; }
    Session& session() { return session_; }
    TerminalInteraction& ui() { return ui_; }
    const SchemaScript& script() const { return script_; }

    // The company server's connection (the session's DatabaseConnection), opened on first use
    // with serverOptions(). A refused or failed connection ends the command with exit code 1.
    SqlConnection& connection();
    // The options of the company server, as connection() uses them (the password is read on first
    // use); an operation opens its own connections with them.
    ConnectOptions serverOptions();
    // The options of the workstation's own server (its password is read on first use).
    ConnectOptions localServerOptions();
    // The session's RunSQL: each statement logged as "RunSQL: " + statement, passwords hidden.
    RunSqlFn RunSQL();
    // The passwords read so far: they never appear in a message.
    std::vector<std::string> secrets() const;

    // One line of a list on standard output, the fields separated by a tab.
    void printRow(const std::vector<std::string>& fields);
    // A line of plain output on standard output.
    void print(const std::string& line);
    // Standard output itself, for output that is not lines of a list (rows streamed in bulk).
    std::ostream& out() { return out_; }
    // A message on standard error.
    void say(const std::string& text);

    // Runs a planned operation to its end on this thread. Its progress is drawn on standard error
    // when that is a terminal; Ctrl-C or SIGTERM request a stop, which the operation honours at its
    // next batch (a second Ctrl-C ends the program at once). Says on standard error how it ended
    // and what was done. Returns kExitDone, kExitFailed or kExitCancelled.
    int runOperation(Operation& operation);
    // Runs what the plan gives as runOperation does; a plan that gave nothing ends with
    // kExitCancelled when the person declined, else kExitFailed (the refusal was shown).
    template <class Op>
    int runPlan(Plan<Op>& plan) {
        if (plan)
            return runOperation(*plan);
        return plan.declined() ? kExitCancelled : kExitFailed;
    }

  private:
    const GlobalOptions& options_;
    Foundation& foundation_;
    Session& session_;
    TerminalInteraction& ui_;
    std::ostream& out_;
    SchemaScript script_;
    std::optional<std::string> password_;
    std::optional<std::string> localPassword_;
};

// The text as one line of an error message: line breaks become spaces and the secrets "***".
std::string MessageLine(const std::string& text, const std::vector<std::string>& secrets);

}  // namespace dravn
