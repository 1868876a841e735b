#include "console/replication.h"

#include <algorithm>
#include <cctype>
#include <compare>
#include <future>
#include <stdexcept>

#include "console/row_copy.h"
#include "console/user_accounts.h"
#include "foundation/text_date.h"
#include "mysql/bulk_writer.h"
#include "mysql/row_pipe.h"
#include "mysql/row_writer.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"

namespace dravn {

namespace {

// The temporary table on the local server that holds a batch of incoming rows.
constexpr const char* kIncoming = "dv6_incoming";
// Rows compared between two progress reports (and stop checks).
constexpr std::uint64_t kCompareStride = 8192;
// Conditions (single ids and id ranges) in one query for remote rows.
constexpr std::size_t kConditionsPerQuery = 2000;

// A point in time as `updated` holds it, in an order that compares: NULL and the zero date are
// both the earliest.
struct Moment {
    std::int64_t whole = 0;     // yyyymmddhhmmss
    std::int32_t fraction = 0;  // microseconds
    auto operator<=>(const Moment&) const = default;
};

// "yyyy-mm-dd hh:mm:ss[.ffffff]" (or a DATE) as a Moment. The session's time zone is '+00:00',
// so TIMESTAMPs of both servers read in one and the same zone.
Moment MomentOf(const SqlValue& value) {
    Moment m;
    if (!value)
        return m;
    const std::string& text = *value;
    std::size_t i = 0;
    int digits = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) && digits < 14) {
            m.whole = m.whole * 10 + (text[i] - '0');
            ++digits;
        }
    }
    for (; digits < 14; ++digits)
        m.whole *= 10;
    int fractionDigits = 0;
    for (++i; i < text.size() && fractionDigits < 6; ++i, ++fractionDigits)
        m.fraction = m.fraction * 10 + (text[i] - '0');
    for (; fractionDigits < 6; ++fractionDigits)
        m.fraction *= 10;
    return m;
}

std::int64_t IdOf(const SqlValue& value) {
    if (!value)
        throw std::runtime_error("ei rad har ingen id");
    return std::stoll(*value);
}

// Consecutive remote rows (in id order) that all move: ids first to last.
struct IdRun {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// The names of a table's `id` and `updated` columns on both sides and the other columns both
// sides have, as the write needs them.
struct ReplicatedColumns {
    ColumnMatch match;
    std::size_t id = 0;       // index into match
    std::size_t updated = 0;  // index into match
};

// The index of a column both sides must have; when one side lacks it, says which.
std::size_t RequiredColumn(const ColumnMatch& match, const std::vector<TableColumn>& remote,
                           const std::string& name) {
    for (std::size_t i = 0; i < match.writeNames.size(); ++i)
        if (SameTextIgnoringCase(match.writeNames[i], name))
            return i;
    auto has = [&name](const std::vector<TableColumn>& columns) {
        return std::any_of(columns.begin(), columns.end(),
                           [&name](const TableColumn& c) { return SameTextIgnoringCase(c.name, name); });
    };
    if (!has(remote))
        throw std::runtime_error("kolonnen " + name +
                                 " manglar i databasen på serveren. Oppgrader databasen først (fana "
                                 "Tabellar: «Sjekk og oppgrader tabellar»).");
    throw std::runtime_error("kolonnen " + name +
                             " manglar i databasen på den lokale serveren. Oppgrader den lokale databasen "
                             "først.");
}

ReplicatedColumns ReadReplicatedColumns(SqlConnection& remote, SqlConnection& local,
                                        const std::string& table) {
    const std::vector<TableColumn> remoteColumns = ReadTableColumns(remote, table);
    const std::vector<TableColumn> localColumns = ReadTableColumns(local, table);
    ReplicatedColumns columns;
    columns.match = MatchColumns(remoteColumns, localColumns);
    columns.id = RequiredColumn(columns.match, remoteColumns, "id");
    columns.updated = RequiredColumn(columns.match, remoteColumns, "updated");
    return columns;
}

// The id of the last row of a batch, for the progress label.
std::string LastId(const ColumnBatch& batch, std::size_t id) {
    const ColumnValues& values = batch.values[id];
    if (batch.rows == 0 || values.nulls[batch.rows - 1])
        return {};
    if (values.form == ValueForm::Integer)
        return std::to_string(values.integers[batch.rows - 1]);
    std::size_t offset = 0;
    for (std::size_t r = 0; r + 1 < batch.rows; ++r)
        offset += values.lengths[r];
    return values.bytes.substr(offset, values.lengths[batch.rows - 1]);
}
std::string LastId(const RowBatch& batch, std::size_t id) {
    return batch.rows.empty() ? std::string() : batch.rows.back().at(id).value_or(std::string());
}

// The lowest and the highest id of a batch.
std::pair<std::int64_t, std::int64_t> IdRange(const ColumnBatch& batch, std::size_t id) {
    const ColumnValues& values = batch.values[id];
    if (values.form != ValueForm::Integer)
        throw std::runtime_error("id er ikkje eit heiltal");
    const auto [low, high] =
        std::minmax_element(values.integers.begin(), values.integers.begin() + batch.rows);
    return {*low, *high};
}
std::pair<std::int64_t, std::int64_t> IdRange(const RowBatch& batch, std::size_t id) {
    std::int64_t low = IdOf(batch.rows.at(0).at(id));
    std::int64_t high = low;
    for (const SqlRow& row : batch.rows) {
        low = std::min(low, IdOf(row.at(id)));
        high = std::max(high, IdOf(row.at(id)));
    }
    return {low, high};
}

std::size_t RowsOf(const ColumnBatch& batch) {
    return batch.rows;
}
std::size_t RowsOf(const RowBatch& batch) {
    return batch.rows.size();
}

// Writes batches of rows into a table of the local server: by bulk execution where the server
// has it, else by multi-row INSERTs.
class BatchWriter {
  public:
    BatchWriter(SqlConnection& target, std::string table, std::vector<SqlColumn> columns,
                const ColumnMatch& match)
        : target_(target), table_(std::move(table)), columns_(std::move(columns)), match_(match) {}
    void write(const ColumnBatch& batch) {
        if (!bulk_) {
            bulk_ = std::make_unique<BulkWriter>(target_, table_, columns_, match_.placeholders);
            bulk_->setErrorValueColumns(match_.enumNumbers);
        }
        bulk_->write(batch);
    }
    void write(const RowBatch& batch) {
        if (!rows_) {
            rows_ = std::make_unique<RowWriter>(target_, table_, columns_);
            rows_->setPlaceholders(match_.placeholders);
        }
        for (const SqlRow& row : batch.rows)
            rows_->append(row);
        rows_->flush();
    }

  private:
    SqlConnection& target_;
    std::string table_;
    std::vector<SqlColumn> columns_;
    const ColumnMatch& match_;
    std::unique_ptr<BulkWriter> bulk_;
    std::unique_ptr<RowWriter> rows_;
};

// The write of one table: incoming rows gathered in the temporary table and written from there in
// batches under the rule.
class TableWrite {
  public:
    TableWrite(SqlConnection& local, const std::string& table, const ReplicatedColumns& columns,
               OperationContext& context, TableReplication& result)
        : local_(local), table_(table), columns_(columns), context_(context), result_(result) {}

    // Creates the temporary table: the local columns both sides have, each nullable (so NULL stays
    // NULL on the way, whatever the column's default), keyed by id.
    void createIncoming() {
        const ColumnMatch& match = columns_.match;
        std::string definition;
        for (std::size_t i = 0; i < match.targetColumns.size(); ++i) {
            const TableColumn& column = match.targetColumns[i];
            definition += QuoteIdentifier(column.name) + " " + column.type;
            if (!column.collation.empty())
                definition += " CHARACTER SET " + column.charset + " COLLATE " + column.collation;
            definition += i == columns_.id ? " NOT NULL, " : " NULL, ";
        }
        run("DROP TEMPORARY TABLE IF EXISTS " + QuoteIdentifier(kIncoming));
        run("CREATE TEMPORARY TABLE " + QuoteIdentifier(kIncoming) + " (" + definition + "PRIMARY KEY (" +
            QuoteIdentifier(match.writeNames[columns_.id]) + ")) ENGINE=MyISAM");
    }

    void dropIncoming() { run("DROP TEMPORARY TABLE IF EXISTS " + QuoteIdentifier(kIncoming)); }

    // Streams the remote rows of the query to the local table. A batch whose ids the local table has
    // none of (checked under the write lock) is inserted straight away; the others gather in the
    // temporary table, which is written under the rule whenever `batchBytes` have gathered and at
    // the end.
    template <typename Batch>
    void take(SqlConnection& remote, const std::string& select, std::size_t batchBytes) {
        BatchPipe<Batch> pipe(remote, select, kRowBatchBytes);
        Batch batch;
        while (pipe.next(batch)) {
            if (!incomingWriter_) {
                std::vector<SqlColumn> named = pipe.columns();
                for (std::size_t c = 0; c < named.size(); ++c)
                    named[c].name = columns_.match.writeNames[c];
                incomingWriter_ = std::make_unique<BatchWriter>(local_, kIncoming, named, columns_.match);
                tableWriter_ =
                    std::make_unique<BatchWriter>(local_, table_, std::move(named), columns_.match);
            }
            const std::size_t rows = RowsOf(batch);
            result_.fetched += rows;
            lastId_ = LastId(batch, columns_.id);
            if (insertNew(batch)) {
                written_ += rows;
                progress();
                continue;
            }
            incomingWriter_->write(batch);
            pendingRows_ += rows;
            pendingBytes_ += batch.bytes;
            if (pendingBytes_ >= batchBytes)
                writeBatch();
        }
        writeBatch();
    }

  private:
    std::uint64_t run(const std::string& sql) {
        context_.LogLine("RunSQL: " + sql);
        return local_.execute(sql);
    }

    // Runs `work` with the local table locked for writing (also under the alias l).
    template <typename Work>
    void locked(Work&& work) {
        const std::string t = QuoteIdentifier(table_);
        local_.execute("LOCK TABLES " + t + " WRITE, " + t + " AS l WRITE");
        try {
            work();
            local_.execute("UNLOCK TABLES");
        } catch (...) {
            try {
                local_.execute("UNLOCK TABLES");
            } catch (...) {
                // The connection is gone; its locks went with it.
            }
            throw;
        }
    }

    void progress() {
        context_.setItem(static_cast<std::int64_t>(written_), "Skriv, ID: " + lastId_);
        context_.checkStop();
    }

    // Inserts the batch straight into the local table when none of its ids is there (so none can be
    // a local row to decide about), under the lock, so none can come meanwhile. False when the
    // batch must take the way through the temporary table. When a row clashes with another unique
    // key, the batch is handed on to that way, which names the row.
    template <typename Batch>
    bool insertNew(const Batch& batch) {
        const auto [low, high] = IdRange(batch, columns_.id);
        const std::string t = QuoteIdentifier(table_);
        const std::string inRange = " FROM " + t + " WHERE " +
                                    QuoteIdentifier(columns_.match.writeNames[columns_.id]) + " BETWEEN " +
                                    std::to_string(low) + " AND " + std::to_string(high);
        bool inserted = false;
        locked([&] {
            if (local_.queryValue("SELECT 1" + inRange + " LIMIT 1"))
                return;
            try {
                tableWriter_->write(batch);
                inserted = true;
            } catch (const SqlError& e) {
                if (e.number() != 1062)
                    throw;
                // The rows written before the clash are the batch's own (the range was empty).
                insertedBeforeClash_ =
                    std::stoull(local_.queryValue("SELECT COUNT(*)" + inRange).value_or("0"));
            }
        });
        if (inserted)
            result_.inserted += RowsOf(batch);
        return inserted;
    }

    // Writes the gathered rows under the rule, then empties the temporary table; reports the rows
    // written and honours a stop request.
    void writeBatch() {
        if (pendingRows_ == 0)
            return;
        const ColumnMatch& match = columns_.match;
        const std::string t = QuoteIdentifier(table_);
        const std::string incoming = QuoteIdentifier(kIncoming);
        const std::string id = QuoteIdentifier(match.writeNames[columns_.id]);
        const std::string updated = QuoteIdentifier(match.writeNames[columns_.updated]);
        std::string assignments;
        std::string names;
        for (std::size_t i = 0; i < match.writeNames.size(); ++i) {
            names += (i ? "," : "") + QuoteIdentifier(match.writeNames[i]);
            if (i != columns_.id && i != columns_.updated)
                assignments += "l." + QuoteIdentifier(match.writeNames[i]) + "=i." +
                               QuoteIdentifier(match.writeNames[i]) + ",";
        }
        // `updated` is set explicitly (else the column would take the time of the write) and last.
        assignments += "l." + updated + "=i." + updated;

        locked([&] {
            // A local row is overwritten only while its `updated` (NULL and zero the earliest) is
            // earlier than the incoming one, checked now rather than at the comparison.
            const std::uint64_t overwritten =
                run("UPDATE " + t + " AS l JOIN " + incoming + " AS i ON l." + id + "=i." + id + " SET " +
                    assignments + " WHERE i." + updated + " IS NOT NULL AND i." + updated + ">0 AND (l." +
                    updated + " IS NULL OR l." + updated + "<i." + updated + ")");
            // What exists locally now has been dealt with; the rest is new. Rows a clashing batch
            // inserted before the clash count as inserted, not as kept.
            const std::uint64_t present =
                run("DELETE i FROM " + incoming + " AS i JOIN " + t + " AS l ON l." + id + "=i." + id);
            const std::uint64_t own = std::min(insertedBeforeClash_, present - overwritten);
            insertedBeforeClash_ = 0;
            result_.overwritten += overwritten;
            result_.kept += present - overwritten - own;
            result_.inserted += own;
            insertRest(t, incoming, id, names);
        });
        run("DELETE FROM " + incoming);
        written_ += pendingRows_;
        pendingRows_ = 0;
        pendingBytes_ = 0;
        progress();
    }

    // Inserts the rows left in the temporary table. When one of them clashes with another unique
    // key of the local table, they are inserted one by one to name the row that clashes.
    void insertRest(const std::string& t, const std::string& incoming, const std::string& id,
                    const std::string& names) {
        try {
            result_.inserted +=
                run("INSERT INTO " + t + " (" + names + ") SELECT " + names + " FROM " + incoming);
            return;
        } catch (const SqlError& e) {
            if (e.number() != 1062)
                throw;
        }
        // Rows inserted before the clash (a table without transactions keeps them) are left out.
        SqlResult left =
            local_.queryAll("SELECT i." + id + " FROM " + incoming + " AS i LEFT JOIN " + t + " AS l ON l." +
                            id + "=i." + id + " WHERE l." + id + " IS NULL ORDER BY i." + id);
        for (const SqlRow& row : left.rows) {
            const std::string value = row.at(0).value_or(std::string());
            try {
                result_.inserted += run("INSERT INTO " + t + " (" + names + ") SELECT " + names + " FROM " +
                                        incoming + " WHERE " + id + "=" + value);
            } catch (const SqlError& e) {
                if (e.number() != 1062)
                    throw;
                throw SqlError(e.number(), e.sqlState(),
                               "rada med id " + value + " kan ikkje leggjast inn: " + e.what());
            }
        }
    }

    SqlConnection& local_;
    const std::string& table_;
    const ReplicatedColumns& columns_;
    OperationContext& context_;
    TableReplication& result_;
    std::unique_ptr<BatchWriter> incomingWriter_;
    std::unique_ptr<BatchWriter> tableWriter_;
    std::uint64_t pendingRows_ = 0;
    std::size_t pendingBytes_ = 0;
    std::uint64_t insertedBeforeClash_ = 0;
    std::uint64_t written_ = 0;
    std::string lastId_;
};

// "SELECT cols FROM t WHERE id IN (...) OR id BETWEEN a AND b OR ...", one per group of runs.
std::vector<std::string> RemoteRowQueries(const std::string& table, const ColumnMatch& match,
                                          const std::string& idName, const std::vector<IdRun>& runs) {
    std::vector<std::string> queries;
    const std::string select = SelectMatchSql(table, match) + " WHERE ";
    const std::string id = QuoteIdentifier(idName);
    for (std::size_t begin = 0; begin < runs.size(); begin += kConditionsPerQuery) {
        const std::size_t end = std::min(runs.size(), begin + kConditionsPerQuery);
        std::string singles;
        std::string ranges;
        for (std::size_t r = begin; r < end; ++r) {
            if (runs[r].first == runs[r].last)
                singles += (singles.empty() ? "" : ",") + std::to_string(runs[r].first);
            else
                ranges += " OR " + id + " BETWEEN " + std::to_string(runs[r].first) + " AND " +
                          std::to_string(runs[r].last);
        }
        std::string where = singles.empty() ? "0" : id + " IN (" + singles + ")";
        queries.push_back(select + where + ranges);
    }
    return queries;
}

// The result of the comparison: the runs of remote rows that are new or newer, and how many rows
// they hold.
struct Comparison {
    std::vector<IdRun> runs;
    std::uint64_t changed = 0;
};

// Both sides' ids and times in id order, merged: counts the rows kept and the local-only ones, and
// gathers the runs of rows that move. Progress and a stop check every few thousand rows.
Comparison Compare(SqlConnection& remote, SqlConnection& local, const std::string& table,
                   const ReplicatedColumns& columns, OperationContext& context, TableReplication& result) {
    context.setItems(EstimatedRows(remote, table), "Samanliknar");
    auto idsAndTimes = [&table](const std::string& id, const std::string& updated) {
        return "SELECT " + QuoteIdentifier(id) + "," + QuoteIdentifier(updated) + " FROM " +
               QuoteIdentifier(table) + " ORDER BY " + QuoteIdentifier(id);
    };
    const ColumnMatch& match = columns.match;
    // Each server sorts its whole table before the first row comes, so both queries start at once:
    // the remote one on a thread of its own while this one waits for the local one.
    const std::string remoteSql = idsAndTimes(match.readNames[columns.id], match.readNames[columns.updated]);
    std::future<SqlCursor> remoteCursor = std::async(
        std::launch::async, [&remote, &remoteSql] { return remote.query(remoteSql, Fetch::Streamed); });
    SqlCursor l = local.query(idsAndTimes(match.writeNames[columns.id], match.writeNames[columns.updated]),
                              Fetch::Streamed);
    SqlCursor r = remoteCursor.get();
    Comparison comparison;
    bool inRun = false;
    auto moves = [&](std::int64_t id) {
        if (inRun)
            comparison.runs.back().last = id;
        else
            comparison.runs.push_back({id, id});
        inRun = true;
        ++comparison.changed;
    };
    bool haveRemote = r.next();
    bool haveLocal = l.next();
    std::uint64_t compared = 0;
    while (haveRemote || haveLocal) {
        const std::int64_t remoteId = haveRemote ? IdOf(r.row()[0]) : 0;
        const std::int64_t localId = haveLocal ? IdOf(l.row()[0]) : 0;
        if (!haveRemote || (haveLocal && localId < remoteId)) {
            // A local-only row neither moves nor ends a run of remote rows.
            ++result.localOnly;
            haveLocal = l.next();
            continue;
        }
        if (!haveLocal || remoteId < localId) {
            moves(remoteId);
        } else {
            if (MomentOf(r.row()[1]) > MomentOf(l.row()[1])) {
                moves(remoteId);
            } else {
                ++result.kept;
                inRun = false;
            }
            haveLocal = l.next();
        }
        haveRemote = r.next();
        if (++compared % kCompareStride == 0) {
            context.setItem(static_cast<std::int64_t>(compared),
                            "Samanliknar, ID: " + std::to_string(remoteId));
            context.checkStop();
        }
    }
    context.setItem(static_cast<std::int64_t>(compared), "Samanlikna");
    return comparison;
}

}  // namespace

ReplicationOperation::ReplicationOperation(ConnectOptions remote, LocalTarget target,
                                           std::vector<std::string> tables)
    : remote_(std::move(remote)), target_(std::move(target)), tables_(std::move(tables)) {}

std::vector<std::string> ReplicationOperation::plannedSteps() const {
    std::vector<std::string> lines = target_.plannedSteps();
    lines.insert(lines.end(), tables_.begin(), tables_.end());
    return lines;
}

void ReplicationOperation::run(OperationContext& context) {
    report_.clear();
    auto remote = OpenOperationConnection(remote_, true);
    auto local = OpenLocalTarget(target_, context);
    const int count = static_cast<int>(tables_.size());
    for (int i = 0; i < count; ++i) {
        const std::string& table = tables_[i];
        context.checkStop();
        context.beginStep(i + 1, count, table);
        remote->setCharacterSet("utf8mb4");
        if (!remote->queryValue("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                "TABLE_SCHEMA=DATABASE() AND TABLE_NAME=" +
                                remote->quote(table)))
            throw SqlError(0, "HY000", RemoteTableMissingMessage(table, remote_.database));
        TableReplication& result = report_.emplace_back();
        result.table = table;
        ForTable(table, [&] { replicateTable(*remote, *local, table, context, result); });
        result.finished = true;
    }
}

void ReplicationOperation::replicateTable(SqlConnection& remote, SqlConnection& local,
                                          const std::string& table, OperationContext& context,
                                          TableReplication& result) {
    local.setCharacterSet("utf8mb4");
    const ReplicatedColumns columns = ReadReplicatedColumns(remote, local, table);
    const ColumnMatch& match = columns.match;
    RefuseErrorValuesByText(remote, table, match);

    // What moves: every remote row when the local table is empty, else the new and newer rows the
    // comparison finds.
    std::vector<std::string> selects;
    std::int64_t moving = 0;
    const std::string t = QuoteIdentifier(table);
    if (!local.queryValue("SELECT 1 FROM " + t + " LIMIT 1")) {
        if (!remote.queryValue("SELECT 1 FROM " + t + " LIMIT 1"))
            return;
        selects.push_back(SelectMatchSql(table, match));
        moving = EstimatedRows(remote, table);
    } else {
        const Comparison comparison = Compare(remote, local, table, columns, context, result);
        if (comparison.runs.empty())
            return;
        selects = RemoteRowQueries(table, match, match.readNames[columns.id], comparison.runs);
        moving = static_cast<std::int64_t>(comparison.changed);
    }

    // The write: the rows fetched in a few queries and written in batches.
    context.setItems(moving, "Skriv");
    TableWrite write(local, table, columns, context, result);
    write.createIncoming();
    // Texts travel as their columns' bytes (see ColumnMatch).
    remote.setCharacterSet("binary");
    local.setCharacterSet("binary");
    const bool bulk = BulkWriter::supported(local);
    for (const std::string& select : selects) {
        if (bulk)
            write.take<ColumnBatch>(remote, select, writeBatchBytes_);
        else
            write.take<RowBatch>(remote, select, writeBatchBytes_);
    }
    write.dropIncoming();
}

std::string ReplicationOperation::summary() const {
    if (report_.empty())
        return "Ingen tabellar vart replikerte.";
    TableReplication total;
    std::size_t finished = 0;
    for (const TableReplication& r : report_) {
        total.inserted += r.inserted;
        total.overwritten += r.overwritten;
        total.kept += r.kept;
        total.localOnly += r.localOnly;
        finished += r.finished ? 1 : 0;
    }
    return "Replikerte " + std::to_string(finished) + " av " + std::to_string(tables_.size()) +
           " tabellar til den lokale serveren: " + std::to_string(total.inserted) + " nye rader, " +
           std::to_string(total.overwritten) + " overskrivne, " + std::to_string(total.kept) +
           " der den lokale rada var nyare eller lik, " + std::to_string(total.localOnly) + " berre lokale.";
}

std::vector<std::string> ReplicationTables(const SchemaScript& script, bool documents) {
    std::vector<std::string> tables;
    for (const std::string& name : DravnTableNames(script))
        if (documents || name != "document_blob")
            tables.push_back(name);
    return tables;
}

Plan<ReplicationOperation> PlanReplication(UserInteraction& ui, SqlConnection& db,
                                           const ConnectOptions& remote, const SchemaScript& script,
                                           bool documents, const LocalServerSettings& local,
                                           bool createMissing) {
    std::vector<std::string> tables = ReplicationTables(script, documents);
    Plan<LocalTarget> target = PrepareLocalTarget(ui, db, script, remote.database, tables, local,
                                                  createMissing, LocalTargetUse::Replication);
    if (!target)
        return Plan<ReplicationOperation>::NothingAs(target);
    return std::make_unique<ReplicationOperation>(remote, std::move(*target), std::move(tables));
}

std::string RemoteTableMissingMessage(const std::string& table, const std::string& database) {
    return "Tabellen " + table + " finst ikkje i databasen " + database +
           " på serveren. Oppgrader databasen først (fana Tabellar: «Sjekk og oppgrader tabellar») og "
           "replikér så på nytt.";
}

}  // namespace dravn
