// verify --folder DIR: checks every file of a dump folder against its manifest and restores every
// table into a scratch database of its own on the workstation's server (or on --server, when that
// names another server than localhost), then drops it. Prints a line per table: the table and ok,
// differs, damaged or missing (and why); exit code 1 when any table is not ok.
#include <CLI/App.hpp>

#include <stdexcept>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/verify.h"

namespace dravn {

namespace {

class VerifyCommand : public Command {
  public:
    std::string name() const override { return "verify"; }
    std::string description() const override {
        return "Kontroller ein dump: filene mot manifestet, og kvar tabell lagd inn i ei mellombels database "
               "og samanlikna; éi linje per tabell (ok, differs, damaged, missing)";
    }
    CommandNeeds needs() const override { return CommandNeeds::Nothing; }
    void addOptions(CLI::App& command) override {
        command.add_option("--folder", folder_, "Mappa med dumpen")->required();
    }
    int run(CommandContext& context) override {
        const bool onCompanyServer = context.options().server != "localhost";
        ConnectOptions scratch = onCompanyServer ? context.serverOptions() : context.localServerOptions();
        Plan<VerifyOperation> verify;
        try {
            verify = PlanVerify(scratch, folder_);
        } catch (const std::runtime_error& e) {
            // A folder or a manifest that is not there: something missing on disk.
            throw CommandExit{kExitFailed, e.what()};
        }
        const int code = context.runOperation(*verify);
        for (const VerifiedTable& t : verify->results())
            context.printRow(t.why.empty() ? std::vector<std::string>{t.table, t.state}
                                           : std::vector<std::string>{t.table, t.state, t.why});
        if (code != kExitDone)
            return code;
        return verify->allOk() ? kExitDone : kExitFailed;
    }

  private:
    std::string folder_;
};

}  // namespace

std::unique_ptr<Command> MakeVerifyCommand() {
    return std::make_unique<VerifyCommand>();
}

}  // namespace dravn
