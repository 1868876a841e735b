// remove-backups: drops every dated copy of the database (every table whose name contains
// "_backup_dv6_"), as "Fjern tabellar som er kopiert på server" does; no question is asked.
#include "cli/command.h"
#include "cli/command_context.h"
#include "console/backup.h"

namespace dravn {

namespace {

class RemoveBackupsCommand : public Command {
  public:
    std::string name() const override { return "remove-backups"; }
    std::string description() const override {
        return "Fjern alle dagsette kopiar (tabellar med «_backup_dv6_» i namnet) frå databasa";
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        auto removal = PlanRemoveBackups(context.serverOptions(), context.connection().tableNames());
        return context.runOperation(*removal);
    }
};

}  // namespace

std::unique_ptr<Command> MakeRemoveBackupsCommand() {
    return std::make_unique<RemoveBackupsCommand>();
}

}  // namespace dravn
