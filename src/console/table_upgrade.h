// Bringing a database up to the company schema: creating missing tables from their statements
// in the script and adding missing columns at their place in the column order. Nothing is ever
// removed, and existing columns are never changed.
//
// The upgrade is a long operation (console/operation.h). PlanTableUpgrade reads the tables and
// columns fresh from the server and yields every statement the run will execute, in order: first
// the CREATE TABLE statements of the missing tables, then the ALTER TABLE statements that add the
// missing columns of the existing tables. A preview or a dry run shows plannedSteps(); the run
// executes exactly those statements, one table per step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/operation.h"
#include "console/sql_runner.h"
#include "mysql/sql_connection.h"

namespace dravn {

class SchemaScript;
class UserInteraction;

// Runs the table's statement cut from the script (see SchemaScript::tableStatement) through
// RunSQL. Returns false, running nothing, when the script has no statement for the table.
bool CreateTableFromScript(const SchemaScript& script, const RunSqlFn& RunSQL, const std::string& table);

// The statements that add the columns of the table's script statement which existingColumns lacks
// (names compared without regard to letter case), in script order: "ALTER TABLE " + table +
// " ADD COLUMN " + column line + " AFTER " + the column before it in the script, or " FIRST" for
// the script's first column. A missing AUTO_INCREMENT column that is the script's whole primary
// key gets its key in the same statement (", ADD PRIMARY KEY (`id`)"): the server accepts such a
// column only as a key. The table name must match the script exactly.
std::vector<std::string> MissingColumnStatements(const SchemaScript& script, const std::string& table,
                                                 const std::vector<std::string>& existingColumns);

// Runs MissingColumnStatements for the table's columns as the server reports them, through
// RunSQL. Returns the table's column names as the server reports them afterwards.
std::vector<std::string> AddMissingColumns(SqlConnection& db, const SchemaScript& script,
                                           const RunSqlFn& RunSQL, const std::string& table);

// How the server compares table names: exactly, letter case included, when its
// lower_case_table_names is 0; otherwise without regard to letter case.
struct ServerTableNames {
    bool exact = true;
    static ServerTableNames Of(SqlConnection& db);
    bool same(std::string_view a, std::string_view b) const;
};

// One table's share of the upgrade: the statement that creates it, or the statements that add its
// missing columns.
struct TableUpgradeStep {
    std::string table;
    bool createsTable = false;
    std::vector<std::string> statements;
    bool operator==(const TableUpgradeStep&) const = default;
};

// The message shown when the upgrade is asked for while the connection has no current database.
inline constexpr const char* kUpgradeNeedsDatabase =
    "Ingen database er vald. Vel databasa som skal oppgraderast, og prøv igjen.";

class TableUpgrade : public Operation {
  public:
    // options: the connection the run opens for itself (the database to upgrade selected).
    TableUpgrade(ConnectOptions options, std::vector<TableUpgradeStep> steps);

    const std::vector<TableUpgradeStep>& steps() const { return steps_; }
    // True when no table and no column is missing: the run executes nothing.
    bool nothingMissing() const { return steps_.empty(); }
    // Every statement of the run, in order.
    std::vector<std::string> plannedSteps() const override;
    // One step per table (label: the table name), a stop request honoured between tables; each
    // statement is logged as "RunSQL: " + statement. Runs on a connection of its own unless
    // runThrough() gave a RunSQL.
    void run(OperationContext& context) override;
    // Tables created and columns added, or that nothing was missing; after a stop or a failure,
    // also how many tables were left.
    std::string summary() const override;
    // The statements that ran to their end, in order.
    const std::vector<std::string>& executed() const { return executed_; }

    // Makes the run execute its statements through RunSQL (on the caller's connection and thread)
    // instead of a connection of its own.
    void runThrough(RunSqlFn RunSQL) { runSql_ = std::move(RunSQL); }

  private:
    ConnectOptions options_;
    std::vector<TableUpgradeStep> steps_;
    RunSqlFn runSql_;
    std::vector<std::string> executed_;
    int stepsDone_ = 0;
    int tablesCreated_ = 0;
    int columnsAdded_ = 0;
};

// Plans the upgrade of the connection's current database from a fresh read of its tables and
// columns. Table names are compared as the server compares them (ServerTableNames): on a server
// that keeps letter case, a table `Contact` is not the schema's `contact`, which is then missing. runOptions
// are the options of the run's own connection; their database is set to the current database. With no current
// database the person is told to choose one (kUpgradeNeedsDatabase) and the result is empty.
Plan<TableUpgrade> PlanTableUpgrade(SqlConnection& db, const SchemaScript& script, UserInteraction& ui,
                                    ConnectOptions runOptions = {});

// The statement on one line, as a dry run prints it: line breaks become spaces, and it ends in ";".
std::string StatementOnOneLine(const std::string& statement);

// The upgrade run to its end on the caller's connection and thread, for the main window: plan
// (dravnTables and serverTables are no longer consulted for it: the plan reads the server afresh),
// run through RunSQL with the progress on ui (step n of the steps, hidden at the end) and the wait
// cursor on, then refreshTableState(), also after a failure. A refused statement ends the run
// there and reaches the caller as SqlError, whose text also says what was done before (which
// stays). When the run ends, its summary is shown. Returns the column names of the last table of dravnTables
// (what the field list shows afterwards).
std::vector<std::string> UpgradeTables(SqlConnection& db, const SchemaScript& script, const RunSqlFn& RunSQL,
                                       UserInteraction& ui, const std::vector<std::string>& dravnTables,
                                       const std::vector<std::string>& serverTables,
                                       const std::function<void()>& refreshTableState);

}  // namespace dravn
