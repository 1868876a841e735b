// tables: each table and view of the database with its state, then the schema's tables the
// database lacks.
#include "cli/command.h"
#include "cli/command_context.h"
#include "console/table_upgrade.h"

namespace dravn {

namespace {

class TablesCommand : public Command {
  public:
    std::string name() const override { return "tables"; }
    std::string description() const override {
        return "List tabellane og vyane i databasa med tilstanden schema (høyrer til skjemaet), extra (ikkje "
               "i "
               "skjemaet) eller backup (dagsett kopi), og skjematabellane som manglar (missing)";
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        SqlConnection& db = context.connection();
        const ServerTableNames names = ServerTableNames::Of(db);
        const std::vector<std::string> schema = context.script().tableNames();
        const std::vector<std::string> tables = db.tableNames();
        // Compares through the server's name rule rather than ==, so a schema name and a server
        // name that the rule treats as equal count as the same table.
        auto inSchema = [&](const std::string& table) {
            return std::any_of(schema.begin(), schema.end(),
                               [&](const std::string& s) { return names.same(s, table); });
        };
        for (const std::string& table : tables) {
            // As the console's lists: backup copies apart, the numbered document tables belong.
            const char* state = table.find("_backup_dv6_") != std::string::npos ? "backup"
                                : inSchema(table) || table.find("document_blob_") != std::string::npos
                                    ? "schema"
                                    : "extra";
            context.printRow({table, state});
        }
        // A second pass prints each schema table that has no match among the server's tables,
        // after all the server's rows, so the output is in server order first and then in schema
        // order.
        for (const std::string& table : schema)
            if (std::none_of(tables.begin(), tables.end(),
                             [&](const std::string& t) { return names.same(t, table); }))
                context.printRow({table, "missing"});
        // Always the success code: extra and missing tables are reported only in the rows, not in
        // the exit code.
        return kExitDone;
    }
};

}  // namespace

std::unique_ptr<Command> MakeTablesCommand() {
    return std::make_unique<TablesCommand>();
}

}  // namespace dravn
