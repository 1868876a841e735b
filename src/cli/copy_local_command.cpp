// copy-local [--create] --all | TABLE...: copies the tables to the same-named database on the
// workstation's own server (--local-server, --local-user; its password from DRAVN_LOCAL_PASSWORD,
// --local-password-file or the terminal). Tables outside the schema are skipped with a note; a
// missing local database or table is created from the schema with --create (or --yes).
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "cli/table_choice.h"
#include "console/local_copy.h"
#include "foundation/foundation.h"

namespace dravn {

namespace {

class CopyLocalCommand : public Command {
  public:
    std::string name() const override { return "copy-local"; }
    std::string description() const override {
        return "Kopier tabellane til databasa med same namn på den lokale tenaren; ein lokal tabell blir "
               "bytt ut først når kopien er heil";
    }
    void addOptions(CLI::App& command) override {
        command.add_flag("--create", create_,
                         "Lag databasa eller tabellane som manglar lokalt frå skjemaet, og kopier vidare");
        command.add_flag("--no-lock", noLock_, "Les kvar tabell for seg, utan lås eller felles augneblink");
        choice_.addOptions(command);
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        const LocalServerSettings local = LocalServerSettingsOf(context.localServerOptions());
        auto copy = PlanLocalCopy(context.ui(), context.connection(), context.serverOptions(),
                                  context.script(), choice_.tables(context), local, create_);
        if (!copy)
            context.say("Ingenting vart kopiert.");
        else
            copy->setNoLock(noLock_);
        return context.runPlan(copy);
    }

  private:
    bool create_ = false;
    bool noLock_ = false;
    TableChoice choice_;
};

}  // namespace

std::unique_ptr<Command> MakeCopyLocalCommand() {
    return std::make_unique<CopyLocalCommand>();
}

}  // namespace dravn
