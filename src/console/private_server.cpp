/*
 * Runs helper programs and offers to start the user's private MariaDB server when none answers.
 * RunProgram spawns a program and gathers its combined output and exit code. PrivateServerScript
 * finds the installed script next to the program's bin folder. OfferPrivateServer runs the
 * script's find and start commands through a RunProgramFn, which a test can replace, and shows the
 * password the script prints.
 */
#include "console/private_server.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "foundation/user_interaction.h"

extern char** environ;

namespace dravn {

namespace {

// Exit codes of `private-server.sh find`.
constexpr int kFindAnswers = 0;
constexpr int kFindNoServerInstalled = 3;

// The script's line that carries a new root password, and the text before the password.
constexpr const char* kPasswordMarker = "has the password: ";

// Empty lines are dropped, so every line passed on has at least one character; SocketOf relies on
// that when it reads front().
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The socket a run printed on its last line (an absolute path), or empty.
std::string SocketOf(const std::vector<std::string>& lines) {
    // Only an absolute path on the last line counts; any other last line gives no socket.
    return !lines.empty() && lines.back().front() == '/' ? lines.back() : std::string();
}

}  // namespace

ProgramOutput RunProgram(const std::vector<std::string>& argv) {
    ProgramOutput result;
    if (argv.empty())
        return result;
    int pipeEnds[2];
    // The pipe is close-on-exec so the child does not inherit the read end; dup2 gives the child
    // stdout and stderr copies without that flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned == 0) {
        char buffer[4096];
        // An interrupted read is retried; any other read error ends the loop with the output
        // gathered so far.
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0)
                result.output.append(buffer, static_cast<size_t>(n));
            else if (errno != EINTR)
                break;
        }
    }
    ::close(pipeEnds[0]);
    // When the spawn failed there is no child to wait for, and exitCode stays -1.
    if (spawned != 0)
        return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports -1, like one that could not run.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string PrivateServerScript(const std::string& programPath) {
    namespace fs = std::filesystem;
    // For example, "/opt/x/bin/prog" leads to "/opt/x/libexec/dravn6sqladm/private-server.sh", and
    // a program outside a bin folder gets no script.
    const fs::path bin = fs::path(programPath).parent_path();
    if (bin.filename() != "bin")
        return {};
    const fs::path script = bin.parent_path() / "libexec" / "dravn6sqladm" / "private-server.sh";
    // A script that exists but is not executable counts as missing.
    return ::access(script.c_str(), X_OK) == 0 ? script.string() : std::string();
}

std::string OfferPrivateServer(const std::string& script, UserInteraction& ui, const RunProgramFn& run) {
    if (script.empty())
        return {};
    const ProgramOutput found = run({script, "find"});
    // When find answers, its socket is used without asking; exit codes other than 0 and 3 go on to
    // the question.
    if (found.exitCode == kFindAnswers)
        return SocketOf(Lines(found.output));
    if (found.exitCode == kFindNoServerInstalled)
        return {};
    // The yes/no window sizes itself to one line of text: the question stays short.
    if (!ui.askYesNo("Ingen databaseserver svarar på localhost. Vil du starte din private MariaDB-server?",
                     true))
        return {};

    ProgramOutput started;
    {
        WaitCursor wait(ui);
        // The wait cursor is scoped so it is gone before any message window opens.
        started = run({script, "start"});
    }
    const std::vector<std::string> lines = Lines(started.output);
    const std::string socket = SocketOf(lines);
    if (started.exitCode != 0 || socket.empty()) {
        std::string why;
        // Lines with the password marker are left out of the failure text so that the password
        // never appears in the message.
        for (const std::string& line : lines)
            if (line.find(kPasswordMarker) == std::string::npos)
                why += "\n" + line;
        ui.showMessage("Den private MariaDB-serveren starta ikkje." + why);
        return {};
    }
    // Each marker line is shown on its own, with only the text after the marker as the copyable
    // password.
    for (const std::string& line : lines) {
        const size_t at = line.find(kPasswordMarker);
        if (at == std::string::npos)
            continue;
        ui.showCopyableText(
            "Den private MariaDB-serveren er starta. Logg på med server localhost, brukar root og "
            "passordet nedanfor.\n\nPassordet blir vist berre denne gongen og er ikkje lagra nokon "
            "stad: kopier det eller skriv det ned no.",
            line.substr(at + std::string(kPasswordMarker).size()), "Passordet til root");
    }
    return socket;
}

}  // namespace dravn
