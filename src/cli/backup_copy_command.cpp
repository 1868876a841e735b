// backup-copy --all | TABLE...: dated copies of the tables on the server (T_backup_dv6_yyyymmdd),
// as "Kopier valde tabellar på server" makes them; views are skipped with a note.
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "cli/table_choice.h"
#include "console/backup.h"
#include "foundation/foundation.h"

namespace dravn {

namespace {

class BackupCopyCommand : public Command {
  public:
    std::string name() const override { return "backup-copy"; }
    std::string description() const override {
        return "Kopier tabellane til dagsette kopiar på tenaren (tabell_backup_dv6_ååååmmdd); ein ny kopi "
               "same "
               "dag erstattar den førre først når han er heil";
    }
    void addOptions(CLI::App& command) override { choice_.addOptions(command); }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        Foundation& f = context.foundation();
        auto copies = PlanDatedCopies(context.connection(), context.serverOptions(), choice_.tables(context),
                                      f.textDate().CompactDate(f.host().now()));
        return context.runOperation(*copies);
    }

  private:
    TableChoice choice_;
};

}  // namespace

std::unique_ptr<Command> MakeBackupCopyCommand() {
    return std::make_unique<BackupCopyCommand>();
}

}  // namespace dravn
