/*
 * Test helper that runs the built command-line program as a child process inside a fresh temporary
 * tree, and collects its exit code and output. The constructor makes that tree and fills `env`
 * with defaults, which a test may change before starting a run. `exec` applies `env` in the child
 * only, moves into the work folder and replaces the child with the program. `start` and `finish`
 * split a run without a terminal, capturing output in files below `root()`. `runOnTerminal`
 * instead drives the child over a pseudo-terminal, answering prompts as they appear.
 */
#include "support/cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_servers.h"

namespace dravn::test {

namespace {

// Copies the whole file byte for byte. A file that cannot be opened gives an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Example: a child ended by SIGKILL (9) gives 137, and a normal exit gives its own code. A stopped
// child or any other status gives -1.
int ExitCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Signals the child; a pid below 1 would name a process group or every process the user may
// signal, so it is refused.
void SignalChild(pid_t pid, int signal) {
    if (pid > 0)
        ::kill(pid, signal);
}

}  // namespace

// Opens a pair only to learn whether the machine can give one, and closes both ends at once.
std::optional<std::string> PseudoTerminalMissing() {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return std::string("this machine gives no pseudo-terminal (openpty: ") + std::strerror(errno) +
               "; is /dev/pts mounted?)";
    ::close(master);
    ::close(slave);
    return std::nullopt;
}

CliRunner::CliRunner() {
    // mkdtemp replaces the six X in place, so afterwards pattern holds the new folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "dravn-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        root_ = pattern + "/";
    std::filesystem::create_directories(root_ + "home");
    std::filesystem::create_directories(root_ + "work");
    // Settings and the log are found through these, so the test's own home and configuration are
    // neither read nor written.
    env["HOME"] = root_ + "home";
    env["APPDATA"] = root_ + "appdata";
    // Unset rather than inherited, so a value in the test's own environment cannot change where
    // settings are sought or supply a workstation password.
    env["XDG_CONFIG_HOME"] = std::nullopt;
    env["DRAVN_PASSWORD"] = RootPassword();
    env["DRAVN_LOCAL_PASSWORD"] = std::nullopt;
}

CliRunner::~CliRunner() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!root_.empty())
        std::filesystem::remove_all(root_, ec);
}

// Called only in a forked child, so setenv, unsetenv and chdir change that child alone and never
// the test process.
void CliRunner::exec(const std::vector<std::string>& args) {
    for (const auto& [name, value] : env) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    if (::chdir((root_ + "work").c_str()) != 0)
        ::_exit(126);
    std::vector<char*> argv;
    // execv wants non-const char*, so the path and the arguments are copied into strings that live
    // until the call.
    std::string program = DRAVN_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

pid_t CliRunner::start(const std::vector<std::string>& args) {
    // Each start truncates both files, so finish reads only this run's output.
    const std::string out = root_ + "stdout", err = root_ + "stderr";
    pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << DRAVN_CLI_PATH << " (fork: " << std::strerror(errno) << ")";
        return -1;
    }
    if (pid == 0) {
        // No terminal: a new session without a controlling terminal, input from /dev/null.
        ::setsid();
        int in = ::open("/dev/null", O_RDONLY);
        // When standardOutput is set, standard output goes there and the stdout file below root is
        // not written.
        int o = ::open(standardOutput.value_or(out).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        exec(args);
    }
    return pid;
}

CliRun CliRunner::finish(pid_t pid) {
    // waitpid with a pid below 1 would wait for any child (or a process group): a start that
    // failed has nothing to wait for.
    if (pid < 1)
        return {-1, {}, "not started"};
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {ExitCode(status), ReadWhole(root_ + "stdout"), ReadWhole(root_ + "stderr")};
}

CliRun CliRunner::run(const std::vector<std::string>& args) {
    return finish(start(args));
}

CliRun CliRunner::runOnTerminal(const std::vector<std::string>& args,
                                const std::vector<std::pair<std::string, std::string>>& dialogue) {
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) {
        const int error = errno;
        ADD_FAILURE() << "cannot start " << DRAVN_CLI_PATH
                      << " on a pseudo-terminal (forkpty: " << std::strerror(error) << ")";
        return {-1, {}, std::string("forkpty: ") + std::strerror(error)};
    }
    if (pid == 0)
        exec(args);
    CliRun result;
    size_t next = 0;  // the next exchange of the dialogue
    size_t seen = 0;  // where the search for its prompt starts
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        if (next < dialogue.size()) {
            // The search starts at seen, so a prompt already answered is not matched again.
            // continue answers every prompt already on screen before polling again.
            size_t at = result.out.find(dialogue[next].first, seen);
            if (at != std::string::npos) {
                seen = at + dialogue[next].first.size();
                const std::string& typed = dialogue[next].second;
                // The text reaches the child as terminal input. When the program turns echo off,
                // it never shows up in out.
                [[maybe_unused]] ssize_t w = ::write(master, typed.data(), typed.size());
                ++next;
                continue;
            }
        }
        struct pollfd p {
            master, POLLIN, 0
        };
        // Polls in 200 ms steps, so the deadline is checked even while nothing arrives.
        if (::poll(&p, 1, 200) > 0) {
            char buffer[4096];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;  // the child has ended (EIO)
            // Standard output and standard error both arrive through the master, which is why err
            // stays empty.
            result.out.append(buffer, static_cast<size_t>(n));
            // The deadline restarts on each read, so the 60 s count silence, not the whole run.
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        } else if (std::chrono::steady_clock::now() > deadline) {
            SignalChild(pid, SIGKILL);
            ADD_FAILURE() << "no output for 60 s; the child was killed. The terminal showed:\n" << result.out;
            break;
        }
    }
    // Collects the child's status only after the loop has ended, whether the child ended or was
    // killed.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    result.code = ExitCode(status);
    return result;
}

std::vector<std::string> OnCompanyServer(std::vector<std::string> args) {
    // Example: {"databases"} becomes {"--server", CompanyServer(), "databases"}.
    args.insert(args.begin(), {"--server", CompanyServer()});
    return args;
}

std::vector<std::string> Lines(const std::string& text) {
    // Example: "a\nb\n" gives {"a", "b"}, with no empty last item. A last line without '\n' is
    // still kept, and a '\r' stays on its line.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace dravn::test
