/*
 * Writes each chosen table or view to its own SQL file in a folder, or in a new dated folder, and
 * records a manifest of files, hashes, row counts and digests. run() opens a main connection with
 * the dump's sql_mode and takes one point in time for all tables, either a snapshot or read locks.
 * Under locks, large tables with an integer key can be split, and a helper connection must then
 * take the same locks. dumpTable writes a header, the CREATE statement, the rows through DumpRows,
 * and a footer that restores the session. finished_, written_ and removed_ are reset on each run
 * and feed summary().
 */
#include "console/table_dump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "console/dump_file.h"
#include "console/dump_manifest.h"
#include "console/dump_retention.h"
#include "console/dump_rows.h"
#include "console/point_in_time.h"
#include "console/row_copy.h"
#include "console/row_digest.h"
#include "console/table_rows.h"
#include "console/table_split.h"
#include "foundation/user_interaction.h"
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

// Text for a comment line: a line break in a name would end the comment and make the rest of the
// name a statement, so each becomes a space.
std::string CommentText(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char ch) { return ch == '\n' || ch == '\r'; }, ' ');
    return text;
}

// The session settings are saved into @dv6_ variables before they change, so the footer can
// restore them. UTC time_zone makes TIMESTAMP values load the same in any session, and
// foreign_key_checks=0 lets the files load in any order.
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

// The singular word is used only for exactly one row, including the count 0 in the plural.
std::string Footer(std::uint64_t rows) {
    return "SET character_set_client=@dv6_character_set_client, "
           "character_set_results=@dv6_character_set_results, "
           "collation_connection=@dv6_collation_connection, time_zone=@dv6_time_zone, "
           "sql_mode=@dv6_sql_mode, foreign_key_checks=@dv6_foreign_key_checks;\n\n"
           "-- Dump fullført: " +
           std::to_string(rows) + (rows == 1 ? " rad\n" : " rader\n");
}

// Tries of taking the helper's locks beside the first connection's.
constexpr int kLockAttempts = 3;

// An empty folder stays empty, so run() can reject it.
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
    // The planned dated folder shows the placeholder "<tid>", since its real name is taken from
    // the time at run.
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
    // Checked before any connection or folder is made.
    if (folder_.empty())
        throw std::runtime_error("Inga mappe er vald for dumpen");
    const std::string started = UtcTimestamp();
    runFolder_ = folder_;
    if (settings_.dated) {
        runFolder_ = folder_ + DatedFolderName(options_.database, LocalFolderTime()) + "/";
        // The folder is created without its trailing slash; a false result is reported as the
        // folder already existing.
        if (!MakeOwnerFolder(runFolder_.substr(0, runFolder_.size() - 1)))
            throw std::runtime_error("Mappa " + runFolder_ + " finst alt");
    } else if (HasManifest(folder_)) {
        throw std::runtime_error("Mappa " + folder_ + " har alt ein dump med manifest (" + kManifestName +
                                 "); vel ei anna mappe, eller bruk --dated");
    }
    const std::string sqlMode = "SET SESSION sql_mode='" + std::string(kDumpSqlMode) + "'";
    auto db = OpenOperationConnection(options_, true);
    db->execute(sqlMode);
    DumpManifest manifest = ManifestOfRun(*db, options_, started);
    const std::vector<PointInTimeTable> described =
        settings_.noLock ? std::vector<PointInTimeTable>{} : DescribeForPointInTime(*db, tables_);
    // Large tables with an integer key are read in ranges on two connections at once. Both then
    // hold plain read locks on every table of the run, so that they read the same moment; a
    // snapshot cannot be shared between connections, and without locks a row whose key changes
    // could be read twice or not at all.
    splits_.clear();
    std::unique_ptr<SqlConnection> helper;
    // Tables are split only when the plan uses locks.
    if (PlanPointInTime(described, settings_.noLock).mode == PointInTimeMode::Locks)
        splits_ = SplitKeys(*db, tables_, settings_.splitBytes);
    if (!splits_.empty()) {
        helper = OpenOperationConnection(options_, true);
        helper->execute(sqlMode);
        // lock_wait_timeout=0 makes the helper's lock attempt fail at once with a lock wait
        // timeout instead of queueing behind writers.
        helper->execute("SET SESSION lock_wait_timeout=0");
    }
    const PointInTimeReaders readers = helper ? PointInTimeReaders::Several : PointInTimeReaders::One;
    // Every table of the run is read at the same moment: one snapshot or one set of read locks.
    PointInTime moment(*db, described, settings_.noLock, readers);
    std::optional<PointInTime> helperMoment;
    // The helper takes the same locks at once or not at all: a writer that waits for the first
    // connection's locks also keeps every later reader of its tables waiting, until the end of
    // the dump. Then the first connection lets the writers through and locks again; after a few
    // tries the tables are read on one connection.
    for (int attempt = 1; helper && !helperMoment; ++attempt) {
        // A lock timeout before the last try restarts the main moment and loops. After the third
        // try the helper is dropped and splits cleared, which ends the loop with one reader. Other
        // errors propagate.
        try {
            helperMoment.emplace(*helper, described, settings_.noLock, readers);
        } catch (const SqlError& e) {
            if (e.number() != sqlerr::LockWaitTimeout)
                throw;
            if (attempt == kLockAttempts) {
                helper.reset();
                splits_.clear();
            } else {
                moment.restart();
            }
        }
    }
    manifest.pointInTime = PointInTimeName(moment.mode());
    const int count = static_cast<int>(tables_.size());
    for (int i = 0; i < count; ++i) {
        // A stop request is honoured between tables here, as well as inside DumpRows.
        context.checkStop();
        context.beginStep(i + 1, count, tables_[i]);
        ForTable(tables_[i],
                 [&] { manifest.tables.push_back(dumpTable(*db, helper.get(), tables_[i], context)); });
        finished_.push_back(tables_[i]);
        // The manifest's file name already carries .zst when compressed.
        written_.push_back(runFolder_ + manifest.tables.back().file);
        if (fileWritten_)
            fileWritten_(written_.back());
    }
    // The helper's locks end before the main connection's.
    if (helperMoment)
        helperMoment->end();
    moment.end();
    // The manifest is written only after every table; any exception in the loop leaves the folder
    // without one.
    WriteManifest(runFolder_, manifest);
    if (settings_.dated && settings_.keep > 0)
        removed_ = RemoveOldDatedDumps(folder_, manifest, runFolder_, settings_.keep);
}

ManifestTable DumpOperation::dumpTable(SqlConnection& db, SqlConnection* helper, const std::string& table,
                                       OperationContext& context) {
    const std::string name = QuoteIdentifier(table);
    SqlResult create = db.queryAll("SHOW CREATE TABLE " + name);
    // The CREATE text must be in a non-NULL second column of the first row.
    if (create.rows.empty() || create.rows[0].size() < 2 || !create.rows[0][1])
        throw std::runtime_error("tenaren viste ingen CREATE-setning");
    // A view's result has a Create View column. Views get no rows and the digest of an empty
    // RowDigest.
    const bool isView = create.columnIndex("Create View") >= 0;

    const std::string fileName = DumpFileName(table) + (settings_.compressed ? ".zst" : "");
    DumpFile file(runFolder_, fileName, settings_.compressed);
    std::string out = Header(table, options_.database, db.serverVersion());
    // Both DROPs clear the name, whichever kind of object holds it at load time.
    out += "DROP TABLE IF EXISTS " + name + ";\nDROP VIEW IF EXISTS " + name + ";\n" + *create.rows[0][1] +
           ";\n\n";
    DumpedRows rows;
    if (!isView) {
        TableRowReader reader(db, table);
        context.setItems(EstimatedRows(db, table));
        out += "ALTER TABLE " + name + " DISABLE KEYS;\n";
        // The header and CREATE are flushed before the rows, so out is empty again for the closing
        // statements.
        file.write(out);
        out.clear();
        // One empty range means the whole table on the main connection. With a split and a live
        // helper, key ranges are read on both connections.
        std::vector<std::string> ranges{""};
        std::vector<SqlConnection*> connections{&db};
        if (auto split = splits_.find(table); helper && split != splits_.end()) {
            ranges = ReadKeyRanges(db, table, split->second, settings_.rangeBytes);
            connections.push_back(helper);
        }
        rows = DumpRows(reader, ranges, connections,
                        {[&](std::string_view statements) { file.write(statements); },
                         [&](std::uint64_t written) { context.setItem(static_cast<std::int64_t>(written)); },
                         [&](const std::string& text) { context.note(text); }, [&] { context.checkStop(); }});
        out += "ALTER TABLE " + name + " ENABLE KEYS;\n";
    } else {
        rows.digest = RowDigest().hex();
    }
    out += Footer(rows.rows);
    file.write(out);
    // The file is committed after its last write; its sha256 is read afterwards for the manifest.
    file.commit();
    return {table, fileName, file.sha256(), rows.rows, rows.digest, isView};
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
    // An empty choice means the user declined, and no operation is planned.
    if (folder.empty())
        return Plan<DumpOperation>::Declined();
    return PlanDumpToFolder(options, std::move(tables), std::move(folder));
}

}  // namespace dravn
