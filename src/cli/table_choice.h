// The choice of tables of the backup commands (backup-copy, dump, copy-local): --all, or the tables
// named on the command line.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace dravn {

class CommandContext;

struct TableChoice {
    bool all = false;
    std::vector<std::string> names;

    // Adds --all and TABLE... to the command; one of them is required.
    void addOptions(CLI::App& command);
    // --all: every table and view of the database except the dated copies, in the server's order
    // (what "Merk / fjern merker på alle" marks). Otherwise the named tables, each as the server
    // spells it; a name the database lacks ends the command with exit code 2.
    std::vector<std::string> tables(CommandContext& context) const;
};

}  // namespace dravn
