// restore --folder DIR --all | TABLE... [--to-database NAME] [--local]: loads the tables of a dump
// folder into the company database (or NAME, or the same database on the workstation's server),
// all of them swapped in at once after each was loaded beside its table and checked.
#include <CLI/App.hpp>

#include <stdexcept>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/restore.h"

namespace dravn {

namespace {

class RestoreCommand : public Command {
  public:
    std::string name() const override { return "restore"; }
    std::string description() const override {
        return "Legg tabellane i ei dumpmappe inn att i databasa; alle blir bytte ut på éin gong, først når "
               "kvar av dei er lasta og kontrollert";
    }
    CommandNeeds needs() const override { return CommandNeeds::Nothing; }
    void addOptions(CLI::App& command) override {
        command.add_option("--folder", folder_, "Mappa med dumpen")->required();
        command.add_option("--to-database", toDatabase_,
                           "Databasa tabellane blir lagde inn i (utan: --database, elles den i manifestet)");
        command.add_flag("--local", local_, "Legg inn på den lokale tenaren (--local-server) i staden");
        CLI::App* group = command.add_option_group("Tabellar", "--all eller namna på tabellane");
        group->add_flag("--all", all_, "Alle tabellane i dumpen");
        group->add_option("TABLE", names_, "Tabellane");
        group->require_option(1);
    }
    int run(CommandContext& context) override {
        DumpFolderContents folder;
        try {
            folder = ReadDumpFolder(folder_);
        } catch (const std::runtime_error& e) {
            throw CommandExit{kExitFailed, e.what()};
        }
        std::string database = toDatabase_;
        if (database.empty())
            database = context.options().database;
        if (database.empty() && folder.manifest)
            database = folder.manifest->database;
        if (database.empty())
            throw CommandExit{kExitUsage, "Kva for database? Gi --to-database eller --database."};
        ConnectOptions target = local_ ? context.localServerOptions() : context.serverOptions();
        target.database = database;
        Plan<RestoreOperation> restore;
        try {
            restore = PlanRestore(context.ui(), target, folder, all_ ? std::vector<std::string>{} : names_);
        } catch (const std::runtime_error& e) {
            // A table the folder lacks: something missing on disk.
            throw CommandExit{kExitFailed, e.what()};
        }
        if (!restore)
            context.say("Ingenting vart lagt inn att.");
        return context.runPlan(restore);
    }

  private:
    std::string folder_;
    std::string toDatabase_;
    bool local_ = false;
    bool all_ = false;
    std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<Command> MakeRestoreCommand() {
    return std::make_unique<RestoreCommand>();
}

}  // namespace dravn
