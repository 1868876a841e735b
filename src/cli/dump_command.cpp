// dump --folder DIR [--zstd] [--dated [--keep N]] [--no-lock] --all | TABLE...: one SQL file T.sql
// (or T.sql.zst) a table in the folder, which the stock client loads back, all read at one point in
// time, and the folder's manifest; prints the path of each file written.
#include <sys/stat.h>

#include <CLI/App.hpp>
#include <CLI/Validators.hpp>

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
        command.add_flag("--zstd", settings_.compressed, "Skriv filene komprimerte med zstd (T.sql.zst)");
        command.add_flag(
            "--dated", settings_.dated,
            "Skriv i ei ny undermappe med namnet til databasa og tida (firma-2026-12-13T023000)");
        command
            .add_option("--keep", settings_.keep,
                        "Med --dated: behald berre dei N nyaste dumpane av databasa (etter manifestet)")
            ->check(CLI::PositiveNumber);
        command.add_flag("--no-lock", settings_.noLock,
                         "Les kvar tabell for seg, utan lås eller felles augneblink (raskare for andre "
                         "skrivarar, men tabellane kan vere frå ulike tidspunkt)");
        choice_.addOptions(command);
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        struct stat info {};
        if (::stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw CommandExit{kExitFailed, "Mappa " + folder_ + " finst ikkje."};
        if (settings_.keep > 0 && !settings_.dated)
            throw CommandExit{kExitUsage, "--keep gjeld berre saman med --dated."};
        auto dump = PlanDumpToFolder(context.serverOptions(), choice_.tables(context), folder_, settings_);
        // Each path as soon as its file is in place, so a run that fails or is stopped later still
        // names the files that are complete; a path is a list item, one line whatever it holds.
        dump->setFileWritten([&context](const std::string& path) {
            context.printRow({path});
            context.out().flush();
        });
        return context.runOperation(*dump);
    }

  private:
    std::string folder_;
    DumpSettings settings_;
    TableChoice choice_;
};

}  // namespace

std::unique_ptr<Command> MakeDumpCommand() {
    return std::make_unique<DumpCommand>();
}

}  // namespace dravn
