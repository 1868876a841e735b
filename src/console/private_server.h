// The private MariaDB server of the installed console. A console started from the menu has no
// terminal and no ./run before it: when no server answers on localhost, it offers to start the
// user's private server (the script private-server.sh, installed in libexec/dravn6sqladm/ beside
// the program's bin/) and shows the new root password once, in a window it can be copied from.
// The password is stored nowhere and written to no log.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dravn {

class UserInteraction;

// What a program run gave: its exit code (-1 when it could not run) and its standard output and
// standard error together.
struct ProgramOutput {
    int exitCode = -1;
    std::string output;
};

// Runs a program with the arguments (argv[0] is its path), standard input from /dev/null, and
// waits for it.
using RunProgramFn = std::function<ProgramOutput(const std::vector<std::string>& argv)>;
ProgramOutput RunProgram(const std::vector<std::string>& argv);

// The installed private-server script for a program at programPath (PREFIX/bin/NAME gives
// PREFIX/libexec/dravn6sqladm/private-server.sh), or empty when there is none: a program run from
// its build folder, where ./run starts the server before the console.
std::string PrivateServerScript(const std::string& programPath);

// With the script: finds a server that answers on localhost (its socket is returned, for
// MYSQL_UNIX_PORT); when none does and a MariaDB server is installed, asks whether to start the
// private server, starts it and shows its new root password once. Returns the socket to use, or
// empty to leave the connection settings as they are (no script, no server installed, declined,
// or the start failed, which is shown).
std::string OfferPrivateServer(const std::string& script, UserInteraction& ui, const RunProgramFn& run);

}  // namespace dravn
