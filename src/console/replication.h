// Replication of the company database to the same-named database on the workstation's own server.
//
// The rule: rows are matched by `id`. A local row is overwritten with every remote value, `updated`
// included, only when the remote `updated` is strictly later; when the times are equal or the local
// row is newer it stays as it is. A NULL or zero `updated` counts as the earliest time. Rows only
// the local table has stay; nothing is ever deleted. The tables are those of the schema in
// DravnTables order; `document_blob` only when asked for, the numbered document_blob_N never.
//
// Only changed rows move. For each table the `id, updated` pairs of both sides are streamed in id
// order and merged; whole remote rows are then fetched only for the ids that are new or newer,
// streamed in batches into a temporary table on the local server, and written from there in a few
// statements per batch:
//  - UPDATE ... JOIN overwrites the local rows of those ids whose `updated` is, at that moment,
//    still earlier than the incoming one, so a local row changed after the comparison is never
//    overwritten by an older one;
//  - the ids that exist locally by then are taken out of the batch, the rest is inserted. A clash
//    with another unique key of the local table (a `productcode` that a row of another id holds)
//    ends the run with an error that names the table and the row; no other row is touched.
// The batch's statements run under a write lock of the local table. Values arrive exactly as in the
// copy (binary values, the columns' bytes); both servers' sessions run in the time zone '+00:00'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/local_server.h"
#include "console/operation.h"

namespace dravn {

class SchemaScript;
class UserInteraction;

// What the replication did to one table.
struct TableReplication {
    std::string table;
    std::uint64_t inserted = 0;     // new ids
    std::uint64_t overwritten = 0;  // local rows with an earlier `updated`
    std::uint64_t kept = 0;         // local rows as new as the remote row or newer
    std::uint64_t localOnly = 0;    // local ids the remote table lacks
    std::uint64_t fetched = 0;      // whole remote rows read (the new and newer ones)
    bool finished = false;
};

class ReplicationOperation : public Operation {
  public:
    // remote: the console's server with the database selected; tables in the order of the run.
    ReplicationOperation(ConnectOptions remote, LocalTarget target, std::vector<std::string> tables);
    const std::vector<std::string>& tables() const { return tables_; }
    // What is created on the local server first, then one line per table.
    std::vector<std::string> plannedSteps() const override;
    // One step per table; its items are first the rows compared, then the rows written. A stop
    // request is honoured between batches.
    void run(OperationContext& context) override;
    // The totals of the tables reached (the report has them table by table).
    std::string summary() const override;
    // The tables reached, in order; read when the run has ended (the runner's finish function
    // gets the operation).
    const std::vector<TableReplication>& report() const { return report_; }

    // Bytes of incoming rows gathered in the temporary table before they are written (the batch
    // of the write); tests make it small to get several batches.
    void setWriteBatchBytes(std::size_t bytes) { writeBatchBytes_ = bytes; }

  private:
    void replicateTable(SqlConnection& remote, SqlConnection& local, const std::string& table,
                        OperationContext& context, TableReplication& result);

    ConnectOptions remote_;
    LocalTarget target_;
    std::vector<std::string> tables_;
    std::vector<TableReplication> report_;
    std::size_t writeBatchBytes_ = 8u << 20;
};

// The tables a replication goes through: the schema's, sorted as DravnTables is, with
// `document_blob` only when documents is set.
std::vector<std::string> ReplicationTables(const SchemaScript& script, bool documents);

// Plans a replication of the console's database (db, remote: its options with the database
// selected) to the local server: PrepareLocalTarget asks for the local password, refuses the same
// server and offers to create a missing database or missing tables (createMissing: without
// asking); when it gives nothing, nothing is planned, declined or refused as PrepareLocalTarget
// says.
Plan<ReplicationOperation> PlanReplication(UserInteraction& ui, SqlConnection& db,
                                           const ConnectOptions& remote, const SchemaScript& script,
                                           bool documents, const LocalServerSettings& local,
                                           bool createMissing);

// The message of a schema table that the remote database lacks, which ends the run there.
std::string RemoteTableMissingMessage(const std::string& table, const std::string& database);

// The message shown when "Replikér dokument" is ticked.
inline constexpr const char* kReplBlobMessage =
    "Det kan ta lang tid å replikere dokumenta. Bruk heller gjennoppretting av dokument frå disk i "
    "dokumentlista (på menyen Systemadministrasjon/Gjenopprett/Hent inn backup med ID-nummer frå disk.";

}  // namespace dravn
