// remove-backups [--keep-days N]: drops every dated copy of the database (every table whose name
// contains "_backup_dv6_"), as "Fjern tabellar som er kopiert på server" does, or with --keep-days
// only those older than N days; no question is asked.
#include <CLI/App.hpp>
#include <CLI/Validators.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/backup.h"
#include "foundation/foundation.h"

namespace dravn {

namespace {

class RemoveBackupsCommand : public Command {
  public:
    std::string name() const override { return "remove-backups"; }
    std::string description() const override {
        return "Fjern alle dagsette kopiar (tabellar med «_backup_dv6_» i namnet) frå databasa";
    }
    void addOptions(CLI::App& command) override {
        command
            .add_option("--keep-days", keepDays_,
                        "Fjern berre dei dagsette kopiane som er eldre enn N dagar (datoen i namnet)")
            ->check(CLI::NonNegativeNumber);
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        std::vector<std::string> names = context.connection().tableNames();
        if (keepDays_ >= 0) {
            Foundation& f = context.foundation();
            names = DatedCopiesOlderThan(names, f.textDate().CompactDate(f.host().now()), keepDays_);
        }
        auto removal = PlanRemoveBackups(context.serverOptions(), names);
        return context.runOperation(*removal);
    }

  private:
    int keepDays_ = -1;
};

}  // namespace

std::unique_ptr<Command> MakeRemoveBackupsCommand() {
    return std::make_unique<RemoveBackupsCommand>();
}

}  // namespace dravn
