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

// Writes batches of rows into a table: by bulk execution where the server has it, else in
// multi-row INSERTs.
class BatchWriter {
  public:
    BatchWriter(SqlConnection& target, const std::string& table, const std::vector<SqlColumn>& columns) {
        if (BulkWriter::supported(target))
            bulk_ = std::make_unique<BulkWriter>(target, table, columns);
        else
            text_ = std::make_unique<RowWriter>(target, table, columns);
    }
    void write(const std::vector<SqlRow>& rows) {
        if (bulk_) {
            bulk_->write(rows);
            return;
        }
        for (const SqlRow& row : rows)
            text_->append(row);
        text_->flush();
    }

  private:
    std::unique_ptr<BulkWriter> bulk_;
    std::unique_ptr<RowWriter> text_;
};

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
    // The columns both tables have, matched by name without regard to letter case: read under the
    // remote name, written under the local one. Generated local columns compute their own values.
    const std::vector<TableColumn> localColumns = ReadTableColumns(local, table);
    std::vector<std::string> readNames;
    std::vector<std::string> writeNames;
    for (const TableColumn& column : ReadTableColumns(remote, table)) {
        for (const TableColumn& target : localColumns) {
            if (!target.generated && SameTextIgnoringCase(target.name, column.name)) {
                readNames.push_back(column.name);
                writeNames.push_back(target.name);
                break;
            }
        }
    }
    if (readNames.empty())
        throw std::runtime_error("den lokale tabellen har ingen av kolonnane til tabellen på serveren");
    context.setItems(EstimatedRows(remote, table));

    const std::string name = QuoteIdentifier(table);
    const std::string building = QuoteIdentifier(BesideName(table, "_dv6copy"));
    const std::string old = QuoteIdentifier(BesideName(table, "_dv6old"));
    RunSQL("DROP TABLE IF EXISTS " + building);
    RunSQL("CREATE TABLE " + building + " LIKE " + name);
    try {
        RowPipe pipe(remote, SelectColumnsSql(table, readNames), kRowBatchBytes);
        std::vector<SqlColumn> columns = pipe.columns();
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c].name = writeNames[c];
        BatchWriter writer(local, BesideName(table, "_dv6copy"), columns);
        std::uint64_t rows = 0;
        RowBatch batch;
        while (pipe.next(batch)) {
            writer.write(batch.rows);
            rows += batch.rows.size();
            context.setItem(static_cast<std::int64_t>(rows));
            context.checkStop();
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

std::unique_ptr<LocalCopyOperation> PlanLocalCopy(UserInteraction& ui, SqlConnection& db,
                                                  const ConnectOptions& remote, const SchemaScript& script,
                                                  const std::vector<std::string>& chosen,
                                                  const LocalServerSettings& local, bool createMissing) {
    const std::vector<std::string> dravnTables = script.tableNames();
    std::vector<std::string> tables;
    std::vector<std::string> skipped;
    for (const std::string& name : chosen)
        (ListContainsIgnoringCase(dravnTables, name) ? tables : skipped).push_back(name);
    LocalTarget target;
    if (!tables.empty()) {
        std::optional<LocalTarget> prepared =
            PrepareLocalTarget(ui, db, script, remote.database, tables, local, createMissing);
        if (!prepared)
            return nullptr;
        target = std::move(*prepared);
    }
    return std::make_unique<LocalCopyOperation>(remote, std::move(target), std::move(tables),
                                                std::move(skipped));
}

}  // namespace dravn
