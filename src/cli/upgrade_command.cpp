// upgrade [--dry-run]: creates the database's missing tables and columns, as "Sjekk og oppgrader
// tabellar" does. Both the dry run and the run print the statements one a line, ending in ";":
// the dry run those it would run, the run those it ran.
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/table_upgrade.h"

namespace dravn {

namespace {

class UpgradeCommand : public Command {
  public:
    std::string name() const override { return "upgrade"; }
    std::string description() const override {
        return "Lag tabellane og felta som manglar i databasa; skriv ut kvar SQL-setning som blir køyrd";
    }
    void addOptions(CLI::App& command) override {
        command.add_flag("--dry-run", dryRun_,
                         "Skriv ut setningane som oppgraderinga ville køyre, og endra ingenting");
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        Plan<TableUpgrade> upgrade =
            PlanTableUpgrade(context.connection(), context.script(), context.ui(), context.serverOptions());
        if (!upgrade)
            return kExitUsage;
        if (dryRun_) {
            for (const std::string& statement : upgrade->plannedSteps())
                context.print(StatementOnOneLine(statement));
            if (upgrade->nothingMissing())
                context.say(upgrade->summary());
            return kExitDone;
        }
        const int code = context.runOperation(*upgrade);
        for (const std::string& statement : upgrade->executed())
            context.print(StatementOnOneLine(statement));
        return code;
    }

  private:
    bool dryRun_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeUpgradeCommand() {
    return std::make_unique<UpgradeCommand>();
}

}  // namespace dravn
