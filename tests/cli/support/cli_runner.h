// Runs the built dravn6sqladm as a child process, the way cron or a person at a terminal would:
// with its own home folder (settings, log), environment variables of the test's choosing, and
// either no terminal (standard input from /dev/null, output captured) or a terminal (a
// pseudo-terminal on which the test answers the prompts it sees).
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dravn::test {

struct CliRun {
    int code = -1;    // exit code; 128 + signal number when a signal ended it
    std::string out;  // standard output (on a terminal: everything the terminal showed)
    std::string err;  // standard error (empty on a terminal)
};

class CliRunner {
  public:
    // A fresh home: HOME, APPDATA and the working directory lie below root(); the company
    // server's root password is in DRAVN_PASSWORD.
    CliRunner();
    ~CliRunner();
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;

    // The temporary folder of this runner, ending in "/".
    const std::string& root() const { return root_; }
    // APPDATA/Brenmoto/: the settings file lies in its etc/, the log in its log/.
    std::string brenmotoFolder() const { return root_ + "appdata/Brenmoto/"; }

    // Variables set for the child (nothing: the variable is unset).
    std::map<std::string, std::optional<std::string>> env;
    // Where standard output goes instead of being captured (such as /dev/full); run without a
    // terminal only.
    std::optional<std::string> standardOutput;

    // Runs to the end without a terminal. A child that cannot be started fails the test with the
    // reason and gives code -1.
    CliRun run(const std::vector<std::string>& args);
    // Starts without a terminal; finish() waits for the end.
    pid_t start(const std::vector<std::string>& args);
    CliRun finish(pid_t pid);

    // Runs on a pseudo-terminal: for each pair, waits until the terminal shows the first text and
    // then types the second. Gives up (and kills the child, failing the test) after 60 s without
    // progress. When the child cannot be started (forkpty fails), the test fails with the reason
    // and the run has code -1; a test that needs a terminal checks PseudoTerminalMissing() first.
    CliRun runOnTerminal(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& dialogue);

  private:
    [[noreturn]] void exec(const std::vector<std::string>& args);

    std::string root_;
};

// Why this machine cannot give a pseudo-terminal (a minimal chroot without /dev/pts), or nothing
// when it can. Tests that need a terminal skip with this text:
//     if (auto missing = PseudoTerminalMissing()) GTEST_SKIP() << *missing;
std::optional<std::string> PseudoTerminalMissing();

// The arguments that reach the company server as root: --server HOST:PORT, then the rest.
std::vector<std::string> OnCompanyServer(std::vector<std::string> args);

// The lines of a text (without their line ends).
std::vector<std::string> Lines(const std::string& text);

// True when the text contains the part.
inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace dravn::test
