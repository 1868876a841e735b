/*
 * Turns the --all flag or the TABLE arguments into the list of tables a backup command works on,
 * checked against the tables the connected database reports. addOptions must run before parsing so
 * that all and names are filled; tables then reads them against the live connection.
 */
#include "cli/table_choice.h"

#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/backup.h"
#include "console/table_upgrade.h"

namespace dravn {

void TableChoice::addOptions(CLI::App& command) {
    CLI::App* group = command.add_option_group("Tabellar", "--all eller namna på tabellane");
    group->add_flag("--all", all, "Alle tabellane og vyane i databasa utan dei dagsette kopiane");
    group->add_option("TABLE", names, "Tabellane");
    // require_option(1) makes the parser demand exactly one member of the group, so giving both
    // --all and names, or neither, is a usage error.
    group->require_option(1);
}

std::vector<std::string> TableChoice::tables(CommandContext& context) const {
    SqlConnection& db = context.connection();
    const std::vector<std::string> present = db.tableNames();
    if (all)
        return AllExceptDatedCopies(present);
    const ServerTableNames rule = ServerTableNames::Of(db);
    std::vector<std::string> chosen;
    for (const std::string& name : names) {
        // Each name is compared through the server's name rule, and the value pushed is the entry
        // from present, not the typed name, so later statements use the server's spelling; the
        // order follows the command line, and a name given twice is kept twice.
        auto found = std::find_if(present.begin(), present.end(),
                                  [&](const std::string& table) { return rule.same(table, name); });
        if (found == present.end())
            throw CommandExit{kExitFailed, "Tabellen " + name + " finst ikkje i databasa " +
                                               context.options().database + "."};
        chosen.push_back(*found);
    }
    return chosen;
}

}  // namespace dravn
