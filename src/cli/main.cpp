#include "cli/command_line.h"
#include "foundation/host.h"

int main(int argc, char** argv) {
    // Before anything reads a password.
    dravn::DisableCoreDumps();
    return dravn::RunCommandLine(argc, argv);
}
