// The offer of the private server at the console's start: what is asked, run and shown for each
// answer of the private-server script, where the installed script is found, and the program runner.
#include "console/private_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/scripted_interaction.h"

namespace dravn {
namespace {

namespace fs = std::filesystem;

// The runner must receive this path as argv[0] and the command ("find" or "start") as argv[1].
constexpr const char* kScript = "/usr/libexec/dravn6sqladm/private-server.sh";
// The text lines come first, and the socket path is the last line.
constexpr const char* kFreshStart =
    "Creating a private MariaDB server in /home/kari/.local/share/Dravn6SQLAdm/mariadb\n"
    "The private MariaDB server's user root has the password: Xy7qPz2LmN4r\n"
    "(shown only this once; sign on with server localhost, user root and this password)\n"
    "/home/kari/.local/share/Dravn6SQLAdm/mariadb/mysqld.sock\n";

// find and start are the runner's canned results for the two commands.
struct OfferCase {
    const char* name;
    ProgramOutput find;
    bool answer;  // to the question, when asked
    ProgramOutput start;
    // Expected:
    std::string socket;
    bool asked;
    bool started;
    std::string message;   // the message shown (exactly), or none
    std::string password;  // the password shown below its text, or none
};

TEST(PrivateServerTest, OfferFollowsTheScriptAndTheAnswer) {
    const std::string sock = "/home/kari/.local/share/Dravn6SQLAdm/mariadb/mysqld.sock";
    // find exit 0 returns its socket without a question, and exit 3 ends silently. Exit 1 or -1
    // leads to the question. A failed start shows a fixed line, then the script's output without
    // its final newline. A start whose output is only the socket shows nothing.
    const std::vector<OfferCase> cases = {
        {"a server answers: its socket, no question",
         {0, "/run/mysqld/mysqld.sock\n"},
         true,
         {},
         "/run/mysqld/mysqld.sock",
         false,
         false,
         "",
         ""},
        {"no server installed: nothing offered", {3, ""}, true, {}, "", false, false, "", ""},
        {"declined: nothing started", {1, ""}, false, {}, "", true, false, "", ""},
        {"first start: the password shown once",
         {1, ""},
         true,
         {0, kFreshStart},
         sock,
         true,
         true,
         "",
         "Xy7qPz2LmN4r"},
        {"a later start: no password", {1, ""}, true, {0, sock + "\n"}, sock, true, true, "", ""},
        {"the start fails: its reason shown",
         {1, ""},
         true,
         {1, "The private MariaDB server did not start; see /x/error.log\n"},
         "",
         true,
         true,
         "Den private MariaDB-serveren starta ikkje.\nThe private MariaDB server did not start; see "
         "/x/error.log",
         ""},
        {"the script cannot run",
         {-1, ""},
         true,
         {-1, ""},
         "",
         true,
         true,
         "Den private MariaDB-serveren starta ikkje.",
         ""},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedInteraction ui;
        ui.yesNoAnswers.push_back(c.answer);
        std::vector<std::string> runs;
        // The fake runner checks the script path, records each command, and checks that a wait is
        // shown during start and only then.
        auto run = [&](const std::vector<std::string>& argv) {
            EXPECT_EQ(argv.at(0), kScript);
            runs.push_back(argv.at(1));
            EXPECT_EQ(ui.waitDepth, argv.at(1) == "start" ? 1 : 0);
            return argv.at(1) == "find" ? c.find : c.start;
        };
        EXPECT_EQ(OfferPrivateServer(kScript, ui, run), c.socket);
        EXPECT_EQ(ui.questions.size(), c.asked ? 1u : 0u);
        const std::vector<std::string> expectedRuns =
            c.started ? std::vector<std::string>{"find", "start"} : std::vector<std::string>{"find"};
        EXPECT_EQ(runs, expectedRuns);
        // A case shows at most one message: either the failure text or the password text.
        ASSERT_EQ(ui.messages.size(), c.message.empty() && c.password.empty() ? 0u : 1u);
        if (!c.password.empty()) {  // once, below the text that says it is shown only now
            EXPECT_TRUE(ui.messages[0].ends_with("\n\n" + c.password)) << ui.messages[0];
        } else if (!c.message.empty()) {
            EXPECT_EQ(ui.messages[0], c.message);
        }
        // The wait is ended in every case, a failed start included.
        EXPECT_EQ(ui.waitDepth, 0);
    }
}

TEST(PrivateServerTest, NoScriptNoOffer) {
    // With an empty script path, the runner is never called and no question is asked.
    test::ScriptedInteraction ui;
    bool ran = false;
    EXPECT_EQ(OfferPrivateServer("", ui,
                                 [&](const std::vector<std::string>&) {
                                     ran = true;
                                     return ProgramOutput{};
                                 }),
              "");
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ui.questions.empty());
}

class TempTree : public ::testing::Test {
  protected:
    // The folder name includes the process id, so concurrent test processes do not share a tree.
    // Each test removes its tree afterwards.
    fs::path root = fs::temp_directory_path() / ("dravn-private-server-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(root); }
    void TearDown() override { fs::remove_all(root); }
    // Mode 0755 or 0644 decides whether the file can be run, which PrivateServerScript checks.
    fs::path Write(const fs::path& relative, const std::string& text, bool executable) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the mode changes.
        std::ofstream(path) << text;
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }
};

TEST_F(TempTree, InstalledScriptIsFoundBesideTheProgramsBin) {
    const fs::path script = Write("usr/libexec/dravn6sqladm/private-server.sh", "#!/bin/sh\n", true);
    // From root/usr/bin, the script is looked for in root/usr/libexec/dravn6sqladm.
    EXPECT_EQ(PrivateServerScript((root / "usr/bin/Dravn6SQLAdm").string()), script.string());
    // A program in a build folder has no installed script beside it.
    EXPECT_EQ(PrivateServerScript((root / "usr/src/app/Dravn6SQLAdm").string()), "");
    // A script that cannot be run is not offered.
    Write("opt/libexec/dravn6sqladm/private-server.sh", "#!/bin/sh\n", false);
    EXPECT_EQ(PrivateServerScript((root / "opt/bin/Dravn6SQLAdm").string()), "");
}

TEST_F(TempTree, RunProgramGivesExitCodeAndBothOutputsAndNoInput) {
    const fs::path script = Write("tell.sh",
                                  "#!/bin/sh\necho \"out $1\"\necho err >&2\n"
                                  "if read line; then echo \"read $line\"; fi\nexit 4\n",
                                  true);
    // The script echoes its argument, writes to stderr, tries to read a line, and exits 4.
    const ProgramOutput out = RunProgram({script.string(), "start"});
    EXPECT_EQ(out.exitCode, 4);
    // stderr lines join stdout in output. No "read" line appears because the program gets no
    // input.
    EXPECT_EQ(out.output, "out start\nerr\n");
    // A program that cannot be started gives exit code -1.
    EXPECT_EQ(RunProgram({(root / "missing.sh").string()}).exitCode, -1);
}

}  // namespace
}  // namespace dravn
