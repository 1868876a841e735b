#include "console/local_copy.h"

#include <stdexcept>

#include "console/row_copy.h"
#include "foundation/text_date.h"
#include "mysql/bulk_writer.h"
#include "mysql/row_pipe.h"
#include "mysql/row_writer.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"

namespace dravn {

namespace {

// The name of a table of ours beside `table`: the table's name (shortened where needed to stay
// within the 64 characters of a name) and the suffix.
std::string BesideName(const std::string& table, const std::string& suffix) {
    return table.substr(0, 64 - suffix.size()) + suffix;
}

// Streams the query's rows from the source in batches and hands each to `write`, with progress
// and a stop check after each batch. Returns the number of rows.
template <typename Batch, typename Write>
std::uint64_t Pump(SqlConnection& source, const std::string& sql, OperationContext& context, Write&& write) {
    BatchPipe<Batch> pipe(source, sql, kRowBatchBytes);
    std::uint64_t rows = 0;
    Batch batch;
    while (pipe.next(batch)) {
        write(pipe.columns(), batch);
        rows = pipe.rowsHandedOver();
        context.setItem(static_cast<std::int64_t>(rows));
        context.checkStop();
    }
    return rows;
}

}  // namespace

std::string OutsideSchemaNote(const std::string& name) {
    return name + " er ikkje ein tabell i skjemaet og vart ikkje kopiert.";
}

LocalCopyOperation::LocalCopyOperation(ConnectOptions remote, LocalTarget target,
                                       std::vector<std::string> tables, std::vector<std::string> skipped)
    : remote_(std::move(remote)),
      target_(std::move(target)),
      tables_(std::move(tables)),
      skipped_(std::move(skipped)) {}

std::vector<std::string> LocalCopyOperation::plannedSteps() const {
    std::vector<std::string> lines = target_.plannedSteps();
    for (const std::string& table : tables_)
        lines.push_back(table);
    return lines;
}

void LocalCopyOperation::run(OperationContext& context) {
    finished_.clear();
    for (const std::string& name : skipped_)
        context.note(OutsideSchemaNote(name));
    if (tables_.empty())
        return;
    auto remote = OpenOperationConnection(remote_, true);
    auto local = OpenLocalTarget(target_, context);
    const int count = static_cast<int>(tables_.size());
    for (int i = 0; i < count; ++i) {
        context.checkStop();
        context.beginStep(i + 1, count, tables_[i]);
        ForTable(tables_[i], [&] { copyTable(*remote, *local, tables_[i], context); });
        finished_.push_back(tables_[i]);
    }
}

void LocalCopyOperation::copyTable(SqlConnection& remote, SqlConnection& local, const std::string& table,
                                   OperationContext& context) {
    RunSqlFn RunSQL = OperationRunSQL(local, context);
    // The columns both tables have: read under the remote name, written under the local one.
    const ColumnMatch match = MatchColumns(ReadTableColumns(remote, table), ReadTableColumns(local, table));
    const std::vector<std::string>& readNames = match.readNames;
    const std::vector<std::string>& writeNames = match.writeNames;
    // Texts travel as the bytes their columns hold when both sides hold them in the same character
    // set; otherwise as utf8mb4, which the servers convert from and to the columns' own sets.
    const bool sameCharsets = match.sameCharsets;
    if (readNames.empty())
        throw std::runtime_error("den lokale tabellen har ingen av kolonnane til tabellen på serveren");
    context.setItems(EstimatedRows(remote, table));

    const std::string name = QuoteIdentifier(table);
    const std::string building = QuoteIdentifier(BesideName(table, "_dv6copy"));
    const std::string old = QuoteIdentifier(BesideName(table, "_dv6old"));
    RunSQL("DROP TABLE IF EXISTS " + building);
    RunSQL("CREATE TABLE " + building + " LIKE " + name);
    try {
        const std::string select = SelectColumnsSql(table, readNames);
        const std::string target = BesideName(table, "_dv6copy");
        const std::string characterSet = sameCharsets ? "binary" : "utf8mb4";
        remote.setCharacterSet(characterSet);
        local.setCharacterSet(characterSet);
        auto named = [&writeNames](std::vector<SqlColumn> columns) {
            for (std::size_t c = 0; c < columns.size(); ++c)
                columns[c].name = writeNames[c];
            return columns;
        };
        if (BulkWriter::supported(local)) {
            // Binary values from the source's result straight into the arrays of a bulk insert.
            std::unique_ptr<BulkWriter> writer;
            Pump<ColumnBatch>(remote, select, context,
                              [&](const std::vector<SqlColumn>& columns, ColumnBatch& batch) {
                                  if (!writer)
                                      writer = std::make_unique<BulkWriter>(local, target, named(columns));
                                  writer->write(batch);
                              });
        } else {
            std::unique_ptr<RowWriter> writer;
            Pump<RowBatch>(remote, select, context,
                           [&](const std::vector<SqlColumn>& columns, RowBatch& batch) {
                               if (!writer)
                                   writer = std::make_unique<RowWriter>(local, target, named(columns));
                               for (const SqlRow& row : batch.rows)
                                   writer->append(row);
                               writer->flush();
                           });
        }
        // The complete copy takes the local table's place in one step.
        RunSQL("DROP TABLE IF EXISTS " + old);
        RunSQL("RENAME TABLE " + name + " TO " + old + ", " + building + " TO " + name);
        RunSQL("DROP TABLE " + old);
    } catch (...) {
        try {
            local.execute("DROP TABLE IF EXISTS " + building);
        } catch (...) {
            // The local connection is gone; the next copy of the table drops it first.
        }
        throw;
    }
}

std::string LocalCopyOperation::summary() const {
    if (finished_.empty())
        return "Ingen tabellar vart kopierte til den lokale serveren.";
    return "Kopierte tabellar til den lokale serveren: " + JoinNames(finished_);
}

Plan<LocalCopyOperation> PlanLocalCopy(UserInteraction& ui, SqlConnection& db, const ConnectOptions& remote,
                                       const SchemaScript& script, const std::vector<std::string>& chosen,
                                       const LocalServerSettings& local, bool createMissing) {
    const std::vector<std::string> dravnTables = script.tableNames();
    std::vector<std::string> tables;
    std::vector<std::string> skipped;
    for (const std::string& name : chosen)
        (ListContainsIgnoringCase(dravnTables, name) ? tables : skipped).push_back(name);
    LocalTarget target;
    if (!tables.empty()) {
        Plan<LocalTarget> prepared =
            PrepareLocalTarget(ui, db, script, remote.database, tables, local, createMissing);
        if (!prepared)
            return Plan<LocalCopyOperation>::NothingAs(prepared);
        target = std::move(*prepared);
    }
    return std::make_unique<LocalCopyOperation>(remote, std::move(target), std::move(tables),
                                                std::move(skipped));
}

}  // namespace dravn
