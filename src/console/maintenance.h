// Optimizing, checking and repairing the tables of the company database, with the server's report
// (one row per table and message: Table, Op, Msg_type, Msg_text) for a grid.
//
// Optimizing or checking a large database takes minutes, so each runs as an Operation with one
// statement per table: the report grows table by table with the same rows the server gives for
// one statement over the whole list, the progress counts the tables, and a stop request is
// honoured between tables. The statements are not logged. After a run the caller refreshes the
// table state, as after every maintenance statement.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/operation.h"
#include "mysql/sql_connection.h"

namespace dravn {

class UserInteraction;

// Widths in pixels of the report grid's first four columns.
inline constexpr int kReportColumnWidths[] = {300, 150, 150, 900};

// The tables of the list for optimize and check: every name of serverTables (the tables and views
// without the dated copies, checked or not) in list order; with noBlobOpt ("Ikkje sjekk
// document_blob-filer") every name that contains "_blob" is left out.
std::vector<std::string> MaintenanceTables(const std::vector<std::string>& serverTables, bool noBlobOpt);
// The same names joined with "," (what one statement over the whole list would name).
std::string ServerTableListStr(const std::vector<std::string>& serverTables, bool noBlobOpt);

// A table name as it stands in a statement: as it is when it is a plain identifier, else between
// backquotes (a name from the server may hold any character).
std::string TableInStatement(const std::string& table);

// Runs maintenance statements on a connection of its own, one step per statement, and gathers
// their report rows. The report can be read from any thread while the run goes on.
class MaintenanceOperation : public Operation {
  public:
    // One statement per table; tables[i] is the step label of statements[i]. options name the
    // database.
    MaintenanceOperation(ConnectOptions options, std::vector<std::string> statements,
                         std::vector<std::string> tables);

    std::vector<std::string> plannedSteps() const override { return statements_; }
    void run(OperationContext& context) override;
    // Empty when every table was handled; otherwise how many of them were.
    std::string summary() const override;

    // The report so far: the server's columns and the rows of every statement run, in order.
    SqlResult report() const;

  private:
    ConnectOptions options_;
    std::vector<std::string> statements_;
    std::vector<std::string> tables_;
    mutable std::mutex mutex_;
    SqlResult report_;
    std::size_t done_ = 0;
};

// The plans below run on a connection opened with options, which name the database.
// "Optimaliser tabeller": "OPTIMIZE TABLE " + table for every name of MaintenanceTables.
Plan<MaintenanceOperation> PlanOptimizeTables(const ConnectOptions& options,
                                              const std::vector<std::string>& serverTables, bool noBlobOpt);
// "Sjekk tabeller": "CHECK TABLE " + table for every name of MaintenanceTables.
Plan<MaintenanceOperation> PlanCheckTables(const ConnectOptions& options,
                                           const std::vector<std::string>& serverTables, bool noBlobOpt);

// The text typed for repair read as a table name and an optional option.
struct RepairText {
    std::string table;
    std::string option;  // "", "QUICK", "EXTENDED" or "USE_FRM"
    bool operator==(const RepairText&) const = default;
};
// Nothing unless the text is a plain table name (IsPlainIdentifier), optionally followed by one
// of QUICK, EXTENDED or USE_FRM (letter case ignored), separated by blanks.
std::optional<RepairText> ParseRepairText(std::string_view text);
// "REPAIR TABLE " + table, then " " + option when there is one.
std::string RepairStatement(const RepairText& repair);
// The message shown when the typed text is refused.
std::string InvalidRepairTextMessage(std::string_view text);

// "Reparer tabell": the statement for the typed text (NoBlobOpt plays no part). A text that
// ParseRepairText refuses is refused with InvalidRepairTextMessage and nothing is planned.
Plan<MaintenanceOperation> PlanRepairTable(UserInteraction& ui, const ConnectOptions& options,
                                           std::string_view typed);

// True when the report of a base table says error (Msg_type "error", letter case ignored) or
// corrupt (Msg_text contains "corrupt"). The rows of a table the report calls not a BASE TABLE
// (a view: optimize and repair refuse it) do not count.
bool ReportHasErrors(const SqlResult& report);

}  // namespace dravn
