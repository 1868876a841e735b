// Dated copies of tables on the company server itself, and their removal.
//
// The dated copy of table T made on a day is T + "_backup_dv6_" + the day as yyyymmdd; any table
// whose name contains "_backup_dv6_" counts as a dated copy. Each copy is one INSERT ... SELECT
// inside the server, so it is a consistent snapshot of its table.
//
// A copy is built under a temporary name (the copy's name + "_tmp") and only renamed to the
// copy's name when it is complete. A second copy on the same day replaces the earlier one in one
// RENAME of both tables, so a copy that fails part-way never costs the day's earlier copy and
// never leaves a table under a copy's name that is not a complete copy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/operation.h"
#include "console/table_state.h"

namespace dravn {

inline constexpr std::string_view kBackupMarker = "_backup_dv6_";

// True when the name contains "_backup_dv6_".
bool IsDatedCopy(std::string_view name);
// table + "_backup_dv6_" + compactDate (yyyymmdd).
std::string DatedCopyName(const std::string& table, const std::string& compactDate);

// The marking button of the backup list: all items are unchecked when the first item that is not a
// dated copy is checked, else all are checked; dated copies are never left checked.
void ToggleBackupMarks(std::vector<CheckedName>& items);
// What "all" means for the copies and the dumps: every table and view except the dated copies.
std::vector<std::string> AllExceptDatedCopies(const std::vector<std::string>& backupTables);

// One table's dated copy as planned.
struct DatedCopyStep {
    std::string table;
    std::string copy;
    std::string building;                 // the copy's name while it is built
    bool isView = false;                  // views are skipped with a note
    std::vector<std::string> statements;  // run in this order; empty for a view
};

class DatedCopyOperation : public Operation {
  public:
    DatedCopyOperation(ConnectOptions options, std::vector<DatedCopyStep> steps);
    const std::vector<DatedCopyStep>& steps() const { return steps_; }
    // Each table's statements, one per line, and a line for each skipped view.
    std::vector<std::string> plannedSteps() const override;
    // One step per table; a stop request is honoured between tables.
    void run(OperationContext& context) override;
    // "Kopierte tabellar: a, b" (or that none was copied).
    std::string summary() const override;

  private:
    ConnectOptions options_;
    std::vector<DatedCopyStep> steps_;
    std::vector<std::string> finished_;
};

// Plans dated copies of the tables (the checked items, in list order) for the day compactDate.
// Reads the tables and views of db's current database to know the views and the copies that
// exist already. The run uses its own connection made from options (the database selected).
Plan<DatedCopyOperation> PlanDatedCopies(SqlConnection& db, const ConnectOptions& options,
                                         const std::vector<std::string>& tables,
                                         const std::string& compactDate);

class RemoveBackupsOperation : public Operation {
  public:
    RemoveBackupsOperation(ConnectOptions options, std::vector<std::string> copies);
    // "DROP TABLE `copy`" for each dated copy.
    std::vector<std::string> plannedSteps() const override;
    void run(OperationContext& context) override;
    // "Fjerna tabellar: a, b" (or that there was none).
    std::string summary() const override;

  private:
    ConnectOptions options_;
    std::vector<std::string> copies_;
    std::vector<std::string> removed_;
};

// The dated copies among the names that are older than `days` days on the day todayCompact
// (yyyymmdd): the date after the last "_backup_dv6_" is before today minus `days`. A copy whose
// date cannot be read is kept.
std::vector<std::string> DatedCopiesOlderThan(const std::vector<std::string>& names,
                                              const std::string& todayCompact, int days);

// Plans the removal of every dated copy among backupTables (all tables and views of the
// database), checked or not; no question is asked.
Plan<RemoveBackupsOperation> PlanRemoveBackups(const ConnectOptions& options,
                                               const std::vector<std::string>& backupTables);

}  // namespace dravn
