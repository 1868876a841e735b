// The command line dravn6sqladm: parses the options, reads the settings (never writes them),
// connects as the command needs, runs the command and turns the way it ended into the exit code.
#pragma once

namespace dravn {

// The whole run of dravn6sqladm; returns the exit code (ExitCode).
int RunCommandLine(int argc, const char* const* argv);

}  // namespace dravn
