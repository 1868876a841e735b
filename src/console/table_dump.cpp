#include "console/table_dump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/dump_file.h"
#include "console/dump_manifest.h"
#include "console/dump_retention.h"
#include "console/point_in_time.h"
#include "console/row_copy.h"
#include "console/row_digest.h"
#include "console/table_rows.h"
#include "foundation/user_interaction.h"
#include "mysql/row_pipe.h"
#include "mysql/sql_text.h"

namespace dravn {

std::string DumpFileName(std::string_view table) {
    std::string name;
    for (char ch : table) {
        if (ch == '/')
            name += "@002f";
        else if (ch == '@')
            name += "@0040";
        else
            name += ch;
    }
    return name + ".sql";
}

namespace {

// A statement of rows takes no further row that would make it longer than this.
constexpr std::size_t kStatementBytes = 1u << 20;
// The longest statement that the stock client and a server with default settings take
// (max_allowed_packet); a row whose statement is longer needs both set higher when loading.
constexpr std::size_t kDefaultPacketBytes = 16u << 20;

// Text for a comment line: a line break in a name would end the comment and make the rest of the
// name a statement, so each becomes a space.
std::string CommentText(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char ch) { return ch == '\n' || ch == '\r'; }, ' ');
    return text;
}

std::string Header(const std::string& table, const std::string& database, const std::string& server) {
    return "-- Dravn6SQLAdm: tabellen " + CommentText(table) + " frå databasen " + CommentText(database) +
           " (server " + CommentText(server) +
           ")\n"
           "SET @dv6_character_set_client=@@character_set_client, "
           "@dv6_character_set_results=@@character_set_results, "
           "@dv6_collation_connection=@@collation_connection, @dv6_time_zone=@@time_zone, "
           "@dv6_sql_mode=@@sql_mode, @dv6_foreign_key_checks=@@foreign_key_checks;\n"
           "SET NAMES utf8mb4;\n"
           "SET time_zone='+00:00';\n"
           "SET sql_mode='" +
           std::string(kDumpSqlMode) +
           "';\n"
           "SET foreign_key_checks=0;\n\n";
}

std::string Footer(std::uint64_t rows) {
    return "SET character_set_client=@dv6_character_set_client, "
           "character_set_results=@dv6_character_set_results, "
           "collation_connection=@dv6_collation_connection, time_zone=@dv6_time_zone, "
           "sql_mode=@dv6_sql_mode, foreign_key_checks=@dv6_foreign_key_checks;\n\n"
           "-- Dump fullført: " +
           std::to_string(rows) + (rows == 1 ? " rad\n" : " rader\n");
}

// The warning for a row whose INSERT statement is longer than the stock client and a default
// server take: the row named by its primary key (else by its number in the file).
std::string OversizedRowNote(const std::string& table, std::uint64_t number,
                             const std::vector<std::size_t>& key, const TableRowReader& reader,
                             const SqlRow& row, std::size_t bytes) {
    std::string which;
    for (std::size_t c : key) {
        which += which.empty() ? "" : ", ";
        which += reader.columns()[c].name + "=";
        reader.appendLiteral(which, c, row[c]);
    }
    if (which.empty())
        which = "nr. " + std::to_string(number);
    const std::size_t mib = (bytes + (1u << 20) - 1) >> 20;
    return "Tabellen " + table + ": rada " + which + " gir ei INSERT-setning på " + std::to_string(mib) +
           " MiB, over 16 MiB. Fila må lastast med større max_allowed_packet på klienten og tenaren.";
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

DumpOperation::DumpOperation(ConnectOptions options, std::vector<std::string> tables, std::string folder,
                             DumpSettings settings)
    : options_(std::move(options)),
      tables_(std::move(tables)),
      folder_(WithSlash(std::move(folder))),
      settings_(settings) {}

std::vector<std::string> DumpOperation::plannedSteps() const {
    std::vector<std::string> lines;
    const std::string into =
        settings_.dated ? folder_ + DatedFolderName(options_.database, "<tid>") + "/" : folder_;
    for (const std::string& table : tables_)
        lines.push_back(into + DumpFileName(table) + (settings_.compressed ? ".zst" : ""));
    return lines;
}

void DumpOperation::run(OperationContext& context) {
    finished_.clear();
    written_.clear();
    removed_.clear();
    if (folder_.empty())
        throw std::runtime_error("Inga mappe er vald for dumpen");
    const std::string started = UtcTimestamp();
    runFolder_ = folder_;
    if (settings_.dated) {
        runFolder_ = folder_ + DatedFolderName(options_.database, LocalFolderTime()) + "/";
        if (!MakeOwnerFolder(runFolder_.substr(0, runFolder_.size() - 1)))
            throw std::runtime_error("Mappa " + runFolder_ + " finst alt");
    } else if (HasManifest(folder_)) {
        throw std::runtime_error("Mappa " + folder_ + " har alt ein dump med manifest (" + kManifestName +
                                 "); vel ei anna mappe, eller bruk --dated");
    }
    auto db = OpenOperationConnection(options_, true);
    db->execute("SET SESSION sql_mode='" + std::string(kDumpSqlMode) + "'");
    DumpManifest manifest = ManifestOfRun(*db, options_, started);
    // Every table of the run is read at the same moment: one snapshot or one set of read locks.
    PointInTime moment(*db, tables_, settings_.noLock);
    manifest.pointInTime = PointInTimeName(moment.mode());
    const int count = static_cast<int>(tables_.size());
    for (int i = 0; i < count; ++i) {
        context.checkStop();
        context.beginStep(i + 1, count, tables_[i]);
        ForTable(tables_[i], [&] { manifest.tables.push_back(dumpTable(*db, tables_[i], context)); });
        finished_.push_back(tables_[i]);
        written_.push_back(runFolder_ + manifest.tables.back().file);
        if (fileWritten_)
            fileWritten_(written_.back());
    }
    moment.end();
    WriteManifest(runFolder_, manifest);
    if (settings_.dated && settings_.keep > 0)
        removed_ = RemoveOldDatedDumps(folder_, manifest, runFolder_, settings_.keep);
}

ManifestTable DumpOperation::dumpTable(SqlConnection& db, const std::string& table,
                                       OperationContext& context) {
    const std::string name = QuoteIdentifier(table);
    SqlResult create = db.queryAll("SHOW CREATE TABLE " + name);
    if (create.rows.empty() || create.rows[0].size() < 2 || !create.rows[0][1])
        throw std::runtime_error("tenaren viste ingen CREATE-setning");
    const bool isView = create.columnIndex("Create View") >= 0;

    const std::string fileName = DumpFileName(table) + (settings_.compressed ? ".zst" : "");
    DumpFile file(runFolder_, fileName, settings_.compressed);
    RowDigest digest;
    std::string out = Header(table, options_.database, db.serverVersion());
    out += "DROP TABLE IF EXISTS " + name + ";\nDROP VIEW IF EXISTS " + name + ";\n" + *create.rows[0][1] +
           ";\n\n";
    std::uint64_t rows = 0;
    if (!isView) {
        TableRowReader reader(db, table);
        const std::vector<RowColumn>& columns = reader.columns();
        context.setItems(EstimatedRows(db, table));
        out += "ALTER TABLE " + name + " DISABLE KEYS;\n";
        file.write(out);
        out.clear();

        std::string insert = "INSERT INTO " + name + " (";
        for (std::size_t c = 0; c < columns.size(); ++c)
            insert += (c ? "," : "") + QuoteIdentifier(columns[c].name);
        insert += ") VALUES\n";
        // The primary key's columns name a row in a warning.
        std::vector<std::size_t> key;
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c].primaryKey)
                key.push_back(c);

        RowPipe pipe(db, reader.selectSql(), kRowBatchBytes);
        std::string statement;
        statement.reserve(kStatementBytes + (64u << 10));
        std::string values;
        auto flush = [&] {
            if (statement.empty())
                return;
            statement += ";\n";
            file.write(statement);
            statement.clear();
        };
        RowBatch batch;
        while (pipe.next(batch)) {
            for (const SqlRow& row : batch.rows) {
                ++rows;
                values = "(";
                for (std::size_t c = 0; c < row.size(); ++c) {
                    if (c)
                        values += ',';
                    reader.appendLiteral(values, c, row[c]);
                }
                values += ')';
                // A row that would take the statement past the limit starts a new one, so a large
                // row never drags the rows before it past what the loading side takes.
                if (!statement.empty() && statement.size() + 2 + values.size() + 2 > kStatementBytes)
                    flush();
                if (insert.size() + values.size() + 2 > kDefaultPacketBytes)
                    context.note(
                        OversizedRowNote(table, rows, key, reader, row, insert.size() + values.size() + 2));
                statement += statement.empty() ? insert : ",\n";
                statement += values;
            }
            digest.add(batch.rows);
            context.setItem(static_cast<std::int64_t>(rows));
            context.checkStop();
        }
        flush();
        out += "ALTER TABLE " + name + " ENABLE KEYS;\n";
    }
    out += Footer(rows);
    file.write(out);
    file.commit();
    return {table, fileName, file.sha256(), rows, digest.hex(), isView};
}

std::string DumpOperation::summary() const {
    if (finished_.empty())
        return "Ingen tabellar vart skrivne til " + runFolder_ + ".";
    std::string text = "Ferdige tabellar: " + JoinNames(finished_) + " (i mappa " + runFolder_ + ")";
    if (!removed_.empty())
        text += "\nFjerna eldre dumpar: " + JoinNames(removed_);
    return text;
}

Plan<DumpOperation> PlanDumpToFolder(const ConnectOptions& options, std::vector<std::string> tables,
                                     std::string folder, DumpSettings settings) {
    return std::make_unique<DumpOperation>(options, std::move(tables), std::move(folder), settings);
}

Plan<DumpOperation> PlanDump(UserInteraction& ui, const ConnectOptions& options,
                             std::vector<std::string> tables, const std::string& startFolder) {
    std::string folder = ui.chooseFolder(startFolder);
    if (folder.empty())
        return Plan<DumpOperation>::Declined();
    return PlanDumpToFolder(options, std::move(tables), std::move(folder));
}

}  // namespace dravn
