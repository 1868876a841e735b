/*
 * Plans and runs the upgrade of the current database to the schema script. PlanTableUpgrade reads
 * every table and its columns in one query and compares them with the script's tables under the
 * server's name rule. It builds one TableUpgradeStep per missing table, or per existing table with
 * missing columns, and puts all creates before all alters. TableUpgrade::run executes the steps in
 * order through a RunSQL, either the one given by runThrough or one on a connection it opens
 * itself, and counts created tables, added columns and finished steps for summary. UpgradeTables
 * drives this whole chain on the caller's connection, with progress, a refresh and error
 * reporting.
 */
#include "console/table_upgrade.h"

#include <algorithm>
#include <map>

#include "foundation/text_date.h"
#include "foundation/user_interaction.h"
#include "schema/catalogue.h"

namespace dravn {

// The name is trimmed before the lookup, so " contact " finds the script's `contact`; an empty
// statement means the script has no such table.
bool CreateTableFromScript(const SchemaScript& script, const RunSqlFn& RunSQL, const std::string& table) {
    std::string statement = script.tableStatement(TrimBlanks(table));
    if (statement.empty())
        return false;
    RunSQL(statement);
    return true;
}

namespace {

// The script's primary key line of the table without its comma, such as "PRIMARY KEY (`id`)";
// empty when the statement has none.
std::string PrimaryKeyLine(const SchemaScript& script, const std::string& table) {
    const std::string statement = script.tableStatement(table);
    size_t start = statement.find("PRIMARY KEY");
    if (start == std::string::npos)
        return {};
    // The key line ends at the next carriage return, so the script's lines are expected to end in
    // CR; with none, the rest of the statement is kept.
    size_t end = statement.find('\r', start);
    std::string line = statement.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The comma that separates the key line from the lines after it is dropped, so that the text
    // can follow ", ADD ".
    if (!line.empty() && line.back() == ',')
        line.pop_back();
    return line;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> MissingColumnStatements(const SchemaScript& script, const std::string& table,
                                                 const std::vector<std::string>& existingColumns) {
    std::vector<std::string> statements;
    // previous is the last script column seen, whether or not the table has it, so missing columns
    // chain: with script id, name, email and a table holding only id, the statements are ADD name
    // AFTER id, then ADD email AFTER name, which works because they run in that order.
    std::string previous;
    for (const ColumnLine& column : script.columnLines(table)) {
        if (!ListContainsIgnoringCase(existingColumns, column.name)) {
            std::string statement = "ALTER TABLE " + table + " ADD COLUMN " + column.definition +
                                    (previous.empty() ? " FIRST" : " AFTER " + previous);
            const std::string key = PrimaryKeyLine(script, table);
            // Only an AUTO_INCREMENT column that forms the whole key line gets the key, such as id
            // with "PRIMARY KEY (`id`)"; a composite key leaves it out.
            if (Contains(column.definition, "AUTO_INCREMENT") && key == "PRIMARY KEY (`" + column.name + "`)")
                statement += ", ADD " + key;
            statements.push_back(std::move(statement));
        }
        previous = column.name;
    }
    return statements;
}

std::vector<std::string> AddMissingColumns(SqlConnection& db, const SchemaScript& script,
                                           const RunSqlFn& RunSQL, const std::string& table) {
    for (const std::string& statement : MissingColumnStatements(script, table, db.fieldNames(table)))
        RunSQL(statement);
    // The column names are read again, so the caller sees the columns just added.
    return db.fieldNames(table);
}

// ---- The operation ---------------------------------------------------------------------------

TableUpgrade::TableUpgrade(ConnectOptions options, std::vector<TableUpgradeStep> steps)
    : options_(std::move(options)), steps_(std::move(steps)) {}

std::vector<std::string> TableUpgrade::plannedSteps() const {
    std::vector<std::string> statements;
    // Step order and statement order are kept, which is exactly the order in which run executes
    // them.
    for (const TableUpgradeStep& step : steps_)
        statements.insert(statements.end(), step.statements.begin(), step.statements.end());
    return statements;
}

void TableUpgrade::run(OperationContext& context) {
    std::unique_ptr<SqlConnection> own;
    RunSqlFn RunSQL = runSql_;
    if (!RunSQL && !steps_.empty()) {
        // A connection is opened only when there is work and no RunSQL was given; own holds it
        // until run returns.
        own = OpenOperationConnection(options_, false);
        RunSQL = OperationRunSQL(*own, context);
    }
    const int count = static_cast<int>(steps_.size());
    for (int i = 0; i < count; ++i) {
        // The stop check comes before each table, never between the statements of one table.
        context.checkStop();
        const TableUpgradeStep& step = steps_[i];
        context.beginStep(i + 1, count, step.table);
        for (const std::string& statement : step.statements) {
            RunSQL(statement);
            // A statement is recorded and counted only after RunSQL returns; if it throws, the
            // statement is left out and stepsDone_ keeps only the tables that finished. A create
            // step holds one statement, so it counts one table.
            executed_.push_back(statement);
            if (step.createsTable)
                ++tablesCreated_;
            else
                ++columnsAdded_;
        }
        ++stepsDone_;
    }
}

namespace {

std::string Counted(int n, const char* one, const char* many) {
    // Counted(2, "tabell", "tabellar") gives "2 tabellar"; Counted(1, ...) gives "1 tabell".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string TableUpgrade::summary() const {
    if (steps_.empty())
        return "Ingen tabellar eller felt manglar: ingenting vart endra.";
    std::string text = "Oppretta " + Counted(tablesCreated_, "tabell", "tabellar") + " og la til " +
                       Counted(columnsAdded_, "felt", "felt") + ".";
    // The step that failed counts as left: with 5 steps and a failure in the third, stepsDone_ is
    // 2 and left is 3. The suffix "e." makes the plural "ferdige".
    const int left = static_cast<int>(steps_.size()) - stepsDone_;
    if (left > 0)
        text += " Oppgraderinga stoppa før " + Counted(left, "tabell", "tabellar") + " var ferdig" +
                (left == 1 ? "." : "e.");
    return text;
}

// ---- Planning --------------------------------------------------------------------------------

ServerTableNames ServerTableNames::Of(SqlConnection& db) {
    // lower_case_table_names 0: names are stored and compared as written.
    return {db.queryValue("SELECT @@lower_case_table_names").value_or("0") == "0"};
}

bool ServerTableNames::same(std::string_view a, std::string_view b) const {
    return exact ? a == b : SameTextIgnoringCase(a, b);
}

Plan<TableUpgrade> PlanTableUpgrade(SqlConnection& db, const SchemaScript& script, UserInteraction& ui,
                                    ConnectOptions runOptions) {
    const std::string database = db.currentDatabase();
    if (database.empty()) {
        ui.showMessage(kUpgradeNeedsDatabase);
        return nullptr;
    }
    runOptions.database = database;

    const ServerTableNames names = ServerTableNames::Of(db);

    // The tables and all their columns in one read.
    std::map<std::string, std::vector<std::string>> columns;
    // Each table gets an entry, even an empty one, so a table for which COLUMNS reports nothing
    // still counts as existing and is not created again.
    for (const std::string& table : db.tableNames())
        columns[table];
    SqlCursor rows = db.query(
        "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "ORDER BY TABLE_NAME, ORDINAL_POSITION");
    while (rows.next())
        columns[rows.row()[0].value_or("")].push_back(rows.row()[1].value_or(""));

    std::vector<TableUpgradeStep> creates;
    std::vector<TableUpgradeStep> alters;
    for (const std::string& table : script.tableNames()) {
        // A linear search is needed because map lookup compares keys exactly, while names.same may
        // ignore case; if several keys match, the first in map order is used.
        auto found = std::find_if(columns.begin(), columns.end(),
                                  [&](const auto& entry) { return names.same(entry.first, table); });
        if (found == columns.end()) {
            // A missing table gets the script's full statement, so no ALTER is planned for it.
            creates.push_back({table, true, {script.tableStatement(table)}});
            continue;
        }
        std::vector<std::string> statements = MissingColumnStatements(script, table, found->second);
        if (!statements.empty())
            alters.push_back({table, false, std::move(statements)});
    }
    // Each group stays in the script's table order.
    creates.insert(creates.end(), std::make_move_iterator(alters.begin()),
                   std::make_move_iterator(alters.end()));
    return std::make_unique<TableUpgrade>(std::move(runOptions), std::move(creates));
}

std::string StatementOnOneLine(const std::string& statement) {
    std::string line;
    line.reserve(statement.size() + 1);
    for (char c : statement) {
        // CR is dropped and LF becomes a space, so CR LF yields one space; "SELECT 1\r\n" becomes
        // "SELECT 1;", and a statement already ending in ";" gets no second one.
        if (c == '\r')
            continue;
        line += c == '\n' ? ' ' : c;
    }
    line = TrimBlanks(line);
    if (line.empty() || line.back() != ';')
        line += ';';
    return line;
}

// ---- The main window's upgrade ---------------------------------------------------------------

std::vector<std::string> UpgradeTables(SqlConnection& db, const SchemaScript& script, const RunSqlFn& RunSQL,
                                       UserInteraction& ui, const std::vector<std::string>& dravnTables,
                                       const std::vector<std::string>& /*serverTables*/,
                                       const std::function<void()>& refreshTableState) {
    // The wait cursor stays on until the function returns or throws.
    WaitCursor wait(ui);
    Plan<TableUpgrade> upgrade = PlanTableUpgrade(db, script, ui);
    if (!upgrade)
        return {};
    // runThrough is called before the run, so the run uses the caller's RunSQL and opens no
    // connection of its own.
    upgrade->runThrough(RunSQL);

    StopToken stop;
    OperationContext context(stop, [&ui](const OperationProgress& p) { ui.showProgress(p.step, p.steps); });
    // The bar starts at 0 of the step count and is hidden with 0, 0 once the run ends.
    ui.showProgress(0, static_cast<int>(upgrade->steps().size()));
    OperationResult result = RunOperation(*upgrade, context);
    ui.showProgress(0, 0);
    // The refresh comes before the failure check, so the lists show the tables created before a
    // failure.
    refreshTableState();
    // A failure reaches the window's error report with what was done before it.
    if (result.failed())
        throw SqlError(result.error->number(), result.error->sqlState(), OutcomeText(result));
    ui.showMessage(OutcomeText(result));
    // With no schema tables, the result is an empty list.
    return dravnTables.empty() ? std::vector<std::string>{} : db.fieldNames(dravnTables.back());
}

}  // namespace dravn
