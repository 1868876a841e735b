#include "console/local_copy.h"

#include <stdexcept>

#include "console/point_in_time.h"
#include "console/row_copy.h"
#include "foundation/text_date.h"
#include "mysql/bulk_writer.h"
#include "mysql/row_pipe.h"
#include "mysql/row_writer.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"

namespace dravn {

namespace {

// The suffix of the table a copy builds beside the local one.
constexpr const char* kCopySuffix = "_dv6copy";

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

// The CREATE TABLE statement of a table of the connection's database as the server shows it.
std::string CreateStatementOf(SqlConnection& db, const std::string& table) {
    SqlResult create = db.queryAll("SHOW CREATE TABLE " + QuoteIdentifier(table));
    if (create.rows.empty() || create.rows[0].size() < 2 || !create.rows[0][1])
        throw std::runtime_error("tenaren viste ingen CREATE-setning");
    return *create.rows[0][1];
}

// The table's statement for a table of another name: the name after "CREATE TABLE " replaced.
std::string RenamedDefinition(const std::string& definition, const std::string& table,
                              const std::string& name) {
    const std::string head = "CREATE TABLE " + QuoteIdentifier(table);
    if (!definition.starts_with(head))
        throw std::runtime_error("uventa CREATE-setning for tabellen");
    return "CREATE TABLE " + QuoteIdentifier(name) + definition.substr(head.size());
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
    // The remote tables are all read at one moment, as a dump reads them.
    PointInTime moment(*remote, tables_, noLock_);
    const int count = static_cast<int>(tables_.size());
    for (int i = 0; i < count; ++i) {
        context.checkStop();
        context.beginStep(i + 1, count, tables_[i]);
        ForTable(tables_[i], [&] { copyTable(*remote, *local, tables_[i], context); });
        finished_.push_back(tables_[i]);
    }
    moment.end();
}

void LocalCopyOperation::copyTable(SqlConnection& remote, SqlConnection& local, const std::string& table,
                                   OperationContext& context) {
    RunSqlFn RunSQL = OperationRunSQL(local, context);
    // The columns both tables have: read under the remote name, written under the local one, each
    // in the form the local server takes back exactly. Definitions are read (and the new table
    // created) in utf8mb4; the rows travel in the character set binary, texts as their bytes.
    remote.setCharacterSet("utf8mb4");
    local.setCharacterSet("utf8mb4");
    const ColumnMatch match = MatchColumns(ReadTableColumns(remote, table), ReadTableColumns(local, table));
    if (match.readNames.empty())
        throw std::runtime_error("den lokale tabellen har ingen av kolonnane til tabellen på serveren");
    RefuseErrorValuesByText(remote, table, match);
    context.setItems(EstimatedRows(remote, table));

    const std::string name = QuoteIdentifier(table);
    const std::string definition = CreateStatementOf(local, table);
    // Names of foreign keys must be unique in a database, so a table that has them cannot be
    // built beside itself, and the foreign keys of other tables would follow a table referenced
    // by them to its old name: the rows of such a table are replaced within one transaction
    // instead (foreign keys exist only in tables that have transactions), without checking or
    // cascading to other tables.
    const bool referenced = local
                                .queryValue(
                                    "SELECT 1 FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                                    "CONSTRAINT_SCHEMA=DATABASE() AND REFERENCED_TABLE_NAME=" +
                                    local.quote(table) + " LIMIT 1")
                                .has_value();
    if (referenced || definition.find("FOREIGN KEY") != std::string::npos) {
        RunSQL("SET SESSION foreign_key_checks=0");
        RunSQL("START TRANSACTION");
        try {
            RunSQL("DELETE FROM " + name);
            pump(remote, local, table, table, match, context);
            RunSQL("COMMIT");
        } catch (...) {
            try {
                local.execute("ROLLBACK");
                local.execute("SET SESSION foreign_key_checks=1");
            } catch (...) {
            }
            throw;
        }
        RunSQL("SET SESSION foreign_key_checks=1");
        return;
    }

    // Otherwise the copy is built beside the local table, with the local table's own definition.
    const std::string besideName = BesideName(table, kCopySuffix);
    const std::string building = QuoteIdentifier(besideName);
    const std::string old = QuoteIdentifier(BesideName(table, "_dv6old"));
    RunSQL("DROP TABLE IF EXISTS " + building);
    RunSQL(RenamedDefinition(definition, table, besideName));
    try {
        pump(remote, local, table, besideName, match, context);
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

void LocalCopyOperation::pump(SqlConnection& remote, SqlConnection& local, const std::string& table,
                              const std::string& target, const ColumnMatch& match,
                              OperationContext& context) {
    remote.setCharacterSet("binary");
    local.setCharacterSet("binary");
    const std::string select = SelectMatchSql(table, match);
    auto named = [&match](std::vector<SqlColumn> columns) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c].name = match.writeNames[c];
        return columns;
    };
    if (BulkWriter::supported(local)) {
        // Binary values from the source's result straight into the arrays of a bulk insert.
        std::unique_ptr<BulkWriter> writer;
        Pump<ColumnBatch>(
            remote, select, context, [&](const std::vector<SqlColumn>& columns, ColumnBatch& batch) {
                if (!writer) {
                    writer = std::make_unique<BulkWriter>(local, target, named(columns), match.placeholders);
                    writer->setErrorValueColumns(match.enumNumbers);
                }
                writer->write(batch);
            });
    } else {
        std::unique_ptr<RowWriter> writer;
        Pump<RowBatch>(remote, select, context, [&](const std::vector<SqlColumn>& columns, RowBatch& batch) {
            if (!writer) {
                writer = std::make_unique<RowWriter>(local, target, named(columns));
                writer->setPlaceholders(match.placeholders);
            }
            for (const SqlRow& row : batch.rows)
                writer->append(row);
            writer->flush();
        });
    }
    // Names in the statements that follow are text again.
    remote.setCharacterSet("utf8mb4");
    local.setCharacterSet("utf8mb4");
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
