// The commands of dravn6sqladm. Each command is one class in its own file (name_command.cpp)
// with a factory function declared here, and AllCommands() in commands.cpp lists them all: adding
// a command is one new file, one declaration and one line in that list.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace dravn {

class CommandContext;

// The exit codes of dravn6sqladm.
enum ExitCode : int {
    kExitDone = 0,
    kExitFailed = 1,     // failed, or something missing on the server or disk; the message is on
                         // standard error
    kExitUsage = 2,      // wrong usage (arguments, a name that cannot be one), or a question
                         // nobody could answer
    kExitCancelled = 3,  // stopped (Ctrl-C, SIGTERM) or declined
};

// Thrown to end the command at once with an exit code and a message for standard error (one line,
// without the program's name; empty for none). Deliberately not a std::exception, so that no
// handler of the layers below takes it for an error of theirs.
struct CommandExit {
    int code = kExitFailed;
    std::string message;
};

// What a command needs before it runs; the command line checks it and connects.
enum class CommandNeeds {
    Server,    // the company server (a database, when --database is given)
    Database,  // the company server with the database of --database selected
    Nothing,   // no connection first: the command opens what it needs (restore, verify)
};

class Command {
  public:
    virtual ~Command() = default;
    // The subcommand's name, such as "databases".
    virtual std::string name() const = 0;
    // One line for --help.
    virtual std::string description() const = 0;
    // Adds the command's own options and arguments to its subcommand.
    virtual void addOptions(CLI::App& command) { (void)command; }
    virtual CommandNeeds needs() const { return CommandNeeds::Server; }
    // Runs the command; returns an ExitCode. Server errors (SqlError) and CommandExit may pass.
    virtual int run(CommandContext& context) = 0;
};

using CommandList = std::vector<std::unique_ptr<Command>>;

// Every command, in the order --help lists them.
CommandList AllCommands();

std::unique_ptr<Command> MakeDatabasesCommand();
std::unique_ptr<Command> MakeCreateCommand();
std::unique_ptr<Command> MakeDropCommand();
std::unique_ptr<Command> MakeTablesCommand();
std::unique_ptr<Command> MakeUpgradeCommand();
// The commands of the tabs "Brukarar", "Vedlikehald" and the document storage of "Tabellar", one
// file per tab (user_commands.cpp, maintenance_commands.cpp, document_commands.cpp).
std::unique_ptr<Command> MakeUsersCommand();
std::unique_ptr<Command> MakeUserAddCommand();
std::unique_ptr<Command> MakeUserDeactivateCommand();
std::unique_ptr<Command> MakeUserActivateCommand();
std::unique_ptr<Command> MakeOptimizeCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeRepairCommand();
std::unique_ptr<Command> MakeMoveDocumentsCommand();
std::unique_ptr<Command> MakeSplitDocumentsCommand();
std::unique_ptr<Command> MakeSelectCommand();
// The commands of the tab "Sikkerheitskopiering", one file each.
std::unique_ptr<Command> MakeBackupCopyCommand();
std::unique_ptr<Command> MakeRemoveBackupsCommand();
std::unique_ptr<Command> MakeDumpCommand();
std::unique_ptr<Command> MakeCopyLocalCommand();
std::unique_ptr<Command> MakeRestoreCommand();
std::unique_ptr<Command> MakeVerifyCommand();
// The command of the tab "Replikering".
std::unique_ptr<Command> MakeReplicateCommand();

}  // namespace dravn
