// Copies of tables to the same-named database on the workstation's own server.
//
// Only tables of the company schema are copied; others (views among them) are skipped with a note.
// Each table is copied whole: the remote rows are streamed and written in batches into a new
// table built beside the local one with the local table's own definition (SHOW CREATE TABLE, so
// foreign keys, hash keys and every option stay), which then takes the local table's place in one
// RENAME. A table with foreign keys, whose names cannot be used twice in a database, has its rows
// replaced within one transaction instead. A copy that fails or is stopped part-way therefore
// leaves the local table exactly as it was. Values move as ColumnMatch describes (row_copy.h). The remote
// tables are read at one point in time (point_in_time.h). Columns that only the local table has keep their
// defaults; columns that only the remote table has are not copied.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/local_server.h"
#include "console/operation.h"
#include "console/row_copy.h"

namespace dravn {

class SchemaScript;
class UserInteraction;

class LocalCopyOperation : public Operation {
  public:
    // remote: the console's server with the database selected; skipped: the chosen names that are
    // not tables of the schema, in list order.
    LocalCopyOperation(ConnectOptions remote, LocalTarget target, std::vector<std::string> tables,
                       std::vector<std::string> skipped);
    const std::vector<std::string>& tables() const { return tables_; }
    const std::vector<std::string>& skipped() const { return skipped_; }
    // Reads each remote table at its own moment instead of all at one point in time.
    void setNoLock(bool noLock) { noLock_ = noLock; }
    // What is created on the local server first, then one line per table.
    std::vector<std::string> plannedSteps() const override;
    // One step per table, the rows as its items; a stop request is honoured after each batch.
    void run(OperationContext& context) override;
    // "Kopierte tabellar til den lokale serveren: a, b" (or that none was copied).
    std::string summary() const override;

  private:
    void copyTable(SqlConnection& remote, SqlConnection& local, const std::string& table,
                   OperationContext& context);
    // Streams the remote table's rows into the local table `target`.
    void pump(SqlConnection& remote, SqlConnection& local, const std::string& table,
              const std::string& target, const ColumnMatch& match, OperationContext& context);

    ConnectOptions remote_;
    LocalTarget target_;
    std::vector<std::string> tables_;
    std::vector<std::string> skipped_;
    std::vector<std::string> finished_;
    bool noLock_ = false;
};

// "t er ikkje ein tabell i skjemaet og vart ikkje kopiert."
std::string OutsideSchemaNote(const std::string& name);

// Plans copies of the chosen tables (in list order) to the local server:
//  - names that are not tables of the schema are set aside to be skipped with a note;
//  - when there is anything to copy, PrepareLocalTarget asks for the local password, refuses the
//    same server and offers to create what is missing (createMissing: without asking); when it
//    gives nothing, nothing is planned (nullptr).
// db is the console's connection (for the same-server check), remote its options with the
// database selected. Nothing planned is declined or refused as PrepareLocalTarget says.
Plan<LocalCopyOperation> PlanLocalCopy(UserInteraction& ui, SqlConnection& db, const ConnectOptions& remote,
                                       const SchemaScript& script, const std::vector<std::string>& chosen,
                                       const LocalServerSettings& local, bool createMissing);

}  // namespace dravn
