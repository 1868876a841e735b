// Restoring tables from a dump folder into a database, all of them from one point in time or none.
//
// Every table is loaded beside the existing one under a temporary name (the table's name, cut to
// fit, + "_dv6rn_" + the run's id), read back and checked: its row count and digest must equal the
// manifest's (a folder without manifest, written by an earlier version, is checked against each
// file's closing row count), and each file's SHA-256 the manifest's. Two tables load at once, each
// on a worker thread with connections of its own; the run's thread reports their progress and
// passes a stop on to them. Only when every table of the run has passed do they all take their
// places in one RENAME TABLE (the old tables first renamed to "_dv6ro_" + id, then dropped). A
// damaged file, a difference, a row larger than the server's max_allowed_packet, a stop, a
// failure or a lost server therefore leave the existing tables as they were.
//
// Each run holds the named lock "dv6r:" + id + ":" + database (GET_LOCK) while it runs. A run
// first drops the tables with the temporary suffixes whose run holds no lock any more (a run that
// was killed), and never those of a run still going, so two administrators may restore at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/dump_manifest.h"
#include "console/operation.h"
#include "console/row_digest.h"

namespace dravn {

class UserInteraction;

// A table of a dump folder and its file.
struct FolderTable {
    std::string table;
    std::string file;                       // the name inside the folder
    std::optional<ManifestTable> expected;  // from the manifest, when the folder has one
    bool operator==(const FolderTable&) const = default;
};

// The kind of digest to compute for the table's rows: its manifest's, else that of new dumps.
DigestKind ExpectedDigestKind(const FolderTable& table);

// What a dump folder holds: its manifest (when it has one) and its tables, in the manifest's
// order or, without manifest, by the names of its .sql and .sql.zst files.
struct DumpFolderContents {
    std::string folder;  // ends in "/"
    std::optional<DumpManifest> manifest;
    std::vector<FolderTable> tables;
};
// Raises std::runtime_error when the folder cannot be read or holds no dump.
DumpFolderContents ReadDumpFolder(const std::string& folder);

// The temporary names of a run: table cut to fit 64 characters + suffix + id.
std::string RestoreNewName(const std::string& table, const std::string& runId);
std::string RestoreOldName(const std::string& table, const std::string& runId);
std::string RestoreLockName(const std::string& database, const std::string& runId);

class RestoreOperation : public Operation {
  public:
    // target: the server with the database selected.
    RestoreOperation(ConnectOptions target, DumpFolderContents folder, std::vector<FolderTable> tables);
    const std::vector<FolderTable>& tables() const { return tables_; }
    // One line per table: its file.
    std::vector<std::string> plannedSteps() const override;
    // One step per table, the rows as its items; a stop is honoured between statements.
    void run(OperationContext& context) override;
    // "Lagde inn att i databasa X: a (10 rader), b (3 rader)" (or that nothing was replaced).
    std::string summary() const override;

  private:
    ConnectOptions target_;
    DumpFolderContents folder_;
    std::vector<FolderTable> tables_;
    std::vector<std::string> done_;
};

// Plans a restore of the chosen tables (all when empty) of the folder into the target's
// database. A chosen table the folder lacks is refused (std::runtime_error). Asks the question
// that names the database and the tables it will replace; a "no" declines the plan.
Plan<RestoreOperation> PlanRestore(UserInteraction& ui, const ConnectOptions& target,
                                   const DumpFolderContents& folder, const std::vector<std::string>& chosen);

// The question asked before a restore.
std::string RestoreQuestion(const std::string& database, const std::vector<FolderTable>& tables,
                            const std::optional<DumpManifest>& manifest);

// Drops the tables with a restore's temporary suffixes in the connection's current database
// whose run no longer holds its lock; returns their names.
std::vector<std::string> DropRestoreLeftovers(SqlConnection& db);

}  // namespace dravn
