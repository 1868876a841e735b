// Runs the backup tab's copy to the workstation's server and its dump to a folder as the console
// runs them (planned, then run as long operations), for bench/backup_bench.sh to time against the
// stock tools:
//   dravn_backup copy-local DATABASE TABLE...
//   dravn_backup dump DATABASE FOLDER TABLE...
// The company server and the workstation server come from the DRAVN_TEST_* variables of
// scripts/test-servers.sh; the workstation's password is the one the company server has there.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/local_copy.h"
#include "console/table_dump.h"
#include "foundation/user_interaction.h"
#include "schema/catalogue.h"

using namespace dravn;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Answers the one question the copy asks: the local password.
class BenchInteraction : public UserInteraction {
  public:
    void showMessage(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    bool askYesNo(const std::string& question, bool) override {
        std::fprintf(stderr, "%s\n", question.c_str());
        return false;
    }
    std::string askInput(const std::string&, const std::string&) override { return {}; }
    std::string chooseFolder(const std::string&) override { return {}; }
    std::optional<std::string> askLocalServerPassword(const std::string&, const std::string&) override {
        return Env("DRAVN_TEST_ROOT_PASSWORD");
    }
    void setWaitCursor(bool) override {}
    void showProgress(int, int) override {}
    void shellOpen(const std::string&) override {}
    void requestQuit() override {}
    [[noreturn]] void terminateProgram(int code) override { std::exit(code); }
};

int Finish(Operation* op) {
    if (!op)
        return 1;
    StopToken stop;
    OperationContext context(stop);
    OperationResult result = RunOperation(*op, context);
    std::string text = OutcomeText(result);
    if (!text.empty())
        std::fprintf(result.done() ? stdout : stderr, "%s\n", text.c_str());
    return result.done() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool copy = args.size() >= 3 && args[0] == "copy-local";
    const bool dump = args.size() >= 4 && args[0] == "dump";
    if (!copy && !dump) {
        std::fprintf(stderr,
                     "usage: dravn_backup copy-local DATABASE TABLE...\n"
                     "       dravn_backup dump DATABASE FOLDER TABLE...\n");
        return 2;
    }
    ConnectOptions company;
    company.server = Env("DRAVN_TEST_COMPANY_HOST") + ":" + Env("DRAVN_TEST_COMPANY_PORT");
    company.user = "root";
    company.password = Env("DRAVN_TEST_ROOT_PASSWORD");
    company.database = args[1];
    try {
        if (dump)
            return Finish(PlanDumpToFolder(company, {args.begin() + 3, args.end()}, args[2]).get());
        SqlConnection console;
        console.open(company);
        BenchInteraction ui;
        LocalServerSettings local;
        local.unixSocket = Env("DRAVN_TEST_WORKSTATION_SOCKET");
        return Finish(
            PlanLocalCopy(ui, console, company, SchemaScript(), {args.begin() + 2, args.end()}, local, false)
                .get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dravn_backup: %s\n", e.what());
        return 1;
    }
}
