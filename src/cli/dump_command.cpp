// dump --folder DIR --all | TABLE...: one SQL file T.sql a table in the folder, which the stock
// client loads back; prints the path of each file written.
#include <sys/stat.h>

#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "cli/table_choice.h"
#include "console/table_dump.h"

namespace dravn {

namespace {

class DumpCommand : public Command {
  public:
    std::string name() const override { return "dump"; }
    std::string description() const override {
        return "Skriv tabellane til SQL-filer, éi fil tabell.sql for kvar tabell i mappa; ei fil kjem under "
               "namnet sitt først når ho er heil";
    }
    void addOptions(CLI::App& command) override {
        command.add_option("--folder", folder_, "Mappa filene blir skrivne i (ho må finnast)")->required();
        choice_.addOptions(command);
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        struct stat info {};
        if (::stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw CommandExit{kExitFailed, "Mappa " + folder_ + " finst ikkje."};
        auto dump = PlanDumpToFolder(context.serverOptions(), choice_.tables(context), folder_);
        const int code = context.runOperation(*dump);
        if (code == kExitDone) {
            for (const std::string& file : dump->plannedSteps())
                context.print(file);
        }
        return code;
    }

  private:
    std::string folder_;
    TableChoice choice_;
};

}  // namespace

std::unique_ptr<Command> MakeDumpCommand() {
    return std::make_unique<DumpCommand>();
}

}  // namespace dravn
