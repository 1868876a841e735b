/*
 * Restores chosen tables of a dump folder into a database, all of them or none. ReadDumpFolder
 * lists the folder's tables from its manifest or, without one, from its file names. PlanRestore
 * picks the chosen ones and asks for confirmation, and RestoreOperation::run does the work. run
 * takes a named lock under a fresh run id and drops temporary tables left by runs whose lock is
 * free. It then loads each table on parallel workers under a temporary name, checks it through
 * LoadChecked, and swaps all loaded tables in with one RENAME TABLE before dropping the old ones.
 * The run id ties the temporary table names to the lock name, which is how an abandoned run's
 * tables are told from a live run's.
 */
#include "console/restore.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "console/dump_file_reader.h"
#include "console/dump_loader.h"
#include "console/row_copy.h"
#include "foundation/user_interaction.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace fs = std::filesystem;

namespace {

// The two suffixes must stay in step with the pattern DropRestoreLeftovers searches for: either
// suffix followed by eight hex digits at the end of the name.
constexpr const char* kNewSuffix = "_dv6rn_";
constexpr const char* kOldSuffix = "_dv6ro_";

// Keeps at most 64 - suffix.size() characters of the table name, so the result fits the
// 64-character limit on MySQL identifiers. With the new suffix plus an eight-digit id the suffix
// is 15 characters, so up to 49 characters of the name are kept.
std::string Beside(const std::string& table, const std::string& suffix) {
    // Cut by characters, not bytes, so that no UTF-8 character is split.
    std::string cut;
    std::size_t characters = 0;
    // The index i advances by the length of the UTF-8 sequence that the lead byte announces, while
    // the counter advances by one per character.
    for (std::size_t i = 0; i < table.size() && characters < 64 - suffix.size(); ++characters) {
        std::size_t n = 1;
        const unsigned char ch = static_cast<unsigned char>(table[i]);
        if (ch >= 0xf0)
            n = 4;
        else if (ch >= 0xe0)
            n = 3;
        else if (ch >= 0xc0)
            n = 2;
        // substr stops at the end of the string, so a sequence cut short at the end of the name is
        // copied as far as it goes.
        cut += table.substr(i, n);
        i += n;
    }
    return cut + suffix;
}

// The eight digits are the low four bits of each random_device draw. DropRestoreLeftovers relies
// on the id being exactly eight lowercase hex digits. A clash with a live run is caught by
// GET_LOCK in run, which then draws again.
std::string NewRunId() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 8; ++i)
        id += digits[random() & 15];
    return id;
}

std::string RowsText(std::uint64_t rows) {
    // Singular only for exactly one row: 1 gives "1 rad", 3 gives "3 rader".
    return std::to_string(rows) + (rows == 1 ? " rad" : " rader");
}

// One table of a run once its worker has ended.
struct TableLoad {
    std::string building;  // the temporary table, once it is being loaded
    // Set when the manifest or the loaded file says the entry is a view; such entries take no part
    // in the rename.
    bool isView = false;
    // The row count that passed the check; it is shown in the summary.
    std::uint64_t rows = 0;
};

// Loads one table's file into load.building and checks what arrived against the manifest (or the
// file's closing row count); raises DumpFileError for a difference.
void LoadChecked(TableLoadWork& work, const std::string& folder, const FolderTable& t, TableLoad& load) {
    // run has already stored the temporary name in load.building, so a load that fails halfway
    // still leaves a name for dropLoaded to drop.
    const LoadedFile file = work.loader.load(folder + t.file, t.table, load.building, ExpectedDigestKind(t),
                                             work.progress, work.checkStop);
    // A view file yields nothing to compare, so none of the checks apply.
    if (file.isView) {
        load.isView = true;
        return;
    }
    // The checks run in this order: the file's SHA-256 against the manifest, then the row count,
    // then the row digest. The first difference found is the one reported.
    if (t.expected && file.sha256 != t.expected->sha256)
        throw DumpFileError("fila " + t.file + " er endra eller skadd (SHA-256 er ikkje den i manifestet)");
    // Without a manifest, the only count available is the one the file records at its close.
    const std::uint64_t want = t.expected ? t.expected->rows : file.closingRows;
    if (file.rows != want)
        throw DumpFileError("tabellen fekk " + RowsText(file.rows) + ", men dumpen har " + RowsText(want));
    if (t.expected && file.digest != t.expected->digest)
        throw DumpFileError("radene som kom inn er ikkje dei same som i dumpen (digest er ulik)");
    load.rows = file.rows;
}

}  // namespace

std::string RestoreNewName(const std::string& table, const std::string& runId) {
    // For example, table "orders" with run id "1a2b3c4d" becomes "orders" + kNewSuffix +
    // "1a2b3c4d".
    return Beside(table, kNewSuffix + runId);
}
std::string RestoreOldName(const std::string& table, const std::string& runId) {
    return Beside(table, kOldSuffix + runId);
}
std::string RestoreLockName(const std::string& database, const std::string& runId) {
    // The database name is cut to 50 bytes, so the lock name is at most 5 + 8 + 1 + 50 = 64
    // characters, the limit MySQL puts on user lock names.
    return "dv6r:" + runId + ":" + database.substr(0, 50);
}

DigestKind ExpectedDigestKind(const FolderTable& table) {
    // Also falls back to Xxh3Sum when DigestKindOf does not recognise the manifest's digest.
    if (table.expected)
        return DigestKindOf(table.expected->digest).value_or(DigestKind::Xxh3Sum);
    return DigestKind::Xxh3Sum;
}

DumpFolderContents ReadDumpFolder(const std::string& folderIn) {
    DumpFolderContents contents;
    // Adds the trailing slash so that folder + file forms a path; an empty input is left as it is.
    contents.folder = folderIn.empty() || folderIn.back() == '/' ? folderIn : folderIn + "/";
    std::error_code error;
    // Uses the error_code overload, so an unreadable path is reported as missing instead of
    // raising filesystem_error.
    if (!fs::is_directory(contents.folder, error))
        throw std::runtime_error("Mappa " + contents.folder + " finst ikkje");
    contents.manifest = ReadManifest(contents.folder);
    if (contents.manifest) {
        // With a manifest, its order and its expectations are kept for every table.
        for (const ManifestTable& t : contents.manifest->tables)
            contents.tables.push_back({t.table, t.file, t});
    } else {
        for (const fs::directory_entry& entry : fs::directory_iterator(contents.folder, error)) {
            const std::string name = entry.path().filename().string();
            const std::string table = TableOfDumpFile(name);
            // Skips names that TableOfDumpFile gives no table for, hidden files, and entries that
            // are not regular files.
            if (!table.empty() && name[0] != '.' && entry.is_regular_file(error))
                contents.tables.push_back({table, name, std::nullopt});
        }
        // Directory iteration order is unspecified, so the tables are sorted by name to get the
        // same order every time.
        std::sort(contents.tables.begin(), contents.tables.end(),
                  [](const FolderTable& a, const FolderTable& b) { return a.table < b.table; });
    }
    if (contents.tables.empty())
        throw std::runtime_error("Mappa " + contents.folder +
                                 " har ingen dump (ingen .sql-filer og inkje manifest)");
    return contents;
}

RestoreOperation::RestoreOperation(ConnectOptions target, DumpFolderContents folder,
                                   std::vector<FolderTable> tables)
    : target_(std::move(target)), folder_(std::move(folder)), tables_(std::move(tables)) {}

std::vector<std::string> RestoreOperation::plannedSteps() const {
    std::vector<std::string> lines;
    for (const FolderTable& t : tables_)
        lines.push_back(folder_.folder + t.file);
    return lines;
}

std::vector<std::string> DropRestoreLeftovers(SqlConnection& db) {
    const std::string database = db.currentDatabase();
    // REGEXP BINARY makes the match case-sensitive; only names ending in either temporary suffix
    // plus eight hex digits are found.
    SqlResult found = db.queryAll(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"
        " AND TABLE_NAME REGEXP BINARY '_dv6r[no]_[0-9a-f]{8}$'");
    std::vector<std::string> dropped;
    for (const SqlRow& row : found.rows) {
        const std::string name = row.at(0).value_or("");
        // The pattern guarantees the name ends in the run id, so the last eight characters are it.
        const std::string id = name.substr(name.size() - 8);
        // IS_FREE_LOCK gives "1" only when no session holds the lock, so tables of a run that
        // still holds its lock, including the caller's own, are skipped.
        if (db.queryValue("SELECT IS_FREE_LOCK(" + db.quote(RestoreLockName(database, id)) + ")") != "1")
            continue;
        db.execute("DROP TABLE IF EXISTS " + QuoteIdentifier(name));
        dropped.push_back(name);
    }
    return dropped;
}

void RestoreOperation::run(OperationContext& context) {
    // Cleared so that summary describes only this run.
    done_.clear();
    auto control = OpenOperationConnection(target_, true);
    const std::string database = target_.database;
    std::string runId;
    // Tries up to 21 fresh ids. GET_LOCK with timeout 0 fails at once when another session holds
    // that name, and the 21st failure raises.
    for (int attempt = 0; runId.empty(); ++attempt) {
        runId = NewRunId();
        if (control->queryValue("SELECT GET_LOCK(" + control->quote(RestoreLockName(database, runId)) +
                                ", 0)") != "1") {
            if (attempt == 20)
                throw std::runtime_error("Fekk ikkje låsen for innlegginga i databasa " + database);
            runId.clear();
        }
    }
    RunSqlFn RunSQL = OperationRunSQL(*control, context);
    // Done after this run holds its own lock, so the cleanup can never drop this run's own tables.
    for (const std::string& name : DropRestoreLeftovers(*control))
        context.LogLine("Fjerna att-liggjande tabell frå ei avbroten innlegging: " + name);

    // Every file is there before anything is loaded.
    for (const FolderTable& t : tables_) {
        // Checks every file before any table is created, so a missing file fails with nothing to
        // undo.
        std::error_code error;
        if (!fs::is_regular_file(folder_.folder + t.file, error))
            throw std::runtime_error("Tabellen " + t.table + ": fila " + folder_.folder + t.file +
                                     " manglar");
    }

    // Two tables load at once, each on a worker of its own. A table is named before it is created,
    // so that a failed run drops what it created (once the workers have ended).
    const std::size_t count = tables_.size();
    // loads is indexed like tables_, and each worker writes only its own element.
    std::vector<TableLoad> loads(count);
    std::vector<TableLoadStep> steps;
    for (const FolderTable& t : tables_)
        steps.push_back({t.table, t.expected ? static_cast<std::int64_t>(t.expected->rows) : 0});
    // Drops every temporary name that was set. IF EXISTS covers a table named but never created,
    // and a name already renamed into place.
    auto dropLoaded = [&] {
        for (const TableLoad& load : loads) {
            if (load.building.empty())
                continue;
            try {
                control->execute("DROP TABLE IF EXISTS " + QuoteIdentifier(load.building));
            } catch (...) {
                // The server is gone: the next run drops what this one left, as its lock is free.
            }
        }
    };
    try {
        // Honours a stop before any table is created.
        context.checkStop();
        LoadTablesInParallel(context, target_, steps, [&](std::size_t i, TableLoadWork& work) {
            const FolderTable& t = tables_[i];
            TableLoad& load = loads[i];
            // A view in the manifest is skipped without reading its file; building stays empty, so
            // dropLoaded skips it too.
            if (t.expected && t.expected->isView) {
                load.isView = true;
                return;
            }
            // Named before loading so that a failure inside the load still leaves the name for
            // dropLoaded.
            load.building = RestoreNewName(t.table, runId);
            ForTable(t.table, [&] { LoadChecked(work, folder_.folder, t, load); });
        });
        std::vector<std::pair<std::string, std::string>> loaded;  // table, its temporary name
        // rowCounts runs parallel to loaded, one count per table that is not a view.
        std::vector<std::uint64_t> rowCounts;
        for (std::size_t i = 0; i < count; ++i) {
            if (loads[i].isView) {
                context.note(tables_[i].table + " er ein vy og vart ikkje lagd inn att.");
                continue;
            }
            loaded.emplace_back(tables_[i].table, loads[i].building);
            rowCounts.push_back(loads[i].rows);
        }
        // This is the last chance to stop; after the rename the existing tables are already
        // replaced.
        context.checkStop();
        if (!loaded.empty()) {
            // Every table takes its place in one statement: all from the dump's moment, or none.
            const std::vector<std::string> present = control->tableNames();
            std::string rename = "RENAME TABLE ";
            std::vector<std::string> olds;
            for (const auto& [table, building] : loaded) {
                if (std::find(present.begin(), present.end(), table) != present.end()) {
                    olds.push_back(RestoreOldName(table, runId));
                    rename += QuoteIdentifier(table) + " TO " + QuoteIdentifier(olds.back()) + ", ";
                }
                rename += QuoteIdentifier(building) + " TO " + QuoteIdentifier(table) + ", ";
            }
            // Strips the trailing ", ". For table a that exists and table b that does not, this
            // gives RENAME TABLE `a` TO `a`+old suffix+id, `a`+new suffix+id TO `a`, `b`+new
            // suffix+id TO `b`.
            rename.resize(rename.size() - 2);
            // MySQL carries out a RENAME TABLE with several pairs atomically, which is what makes
            // the restore all or nothing.
            RunSQL(rename);
            // done_ is filled only after the rename has succeeded.
            for (std::size_t k = 0; k < loaded.size(); ++k)
                done_.push_back(loaded[k].first + " (" + RowsText(rowCounts[k]) + ")");
            // If dropping an old table raises here, the restored tables stay in place: their
            // temporary names no longer exist, so dropLoaded finds nothing under them.
            for (const std::string& old : olds)
                RunSQL("DROP TABLE IF EXISTS " + QuoteIdentifier(old));
        }
    } catch (...) {
        dropLoaded();
        throw;
    }
    // With the lock free, a later run's DropRestoreLeftovers treats any table still carrying this
    // id as abandoned.
    control->queryValue("SELECT RELEASE_LOCK(" + control->quote(RestoreLockName(database, runId)) + ")");
}

std::string RestoreOperation::summary() const {
    // This is also the message when every chosen entry was a view.
    if (done_.empty())
        return "Ingen tabellar vart bytte ut i databasa " + target_.database + ".";
    return "Lagde inn att i databasa " + target_.database + ": " + JoinNames(done_);
}

std::string RestoreQuestion(const std::string& database, const std::vector<FolderTable>& tables,
                            const std::optional<DumpManifest>& manifest) {
    std::vector<std::string> names;
    for (const FolderTable& t : tables)
        names.push_back(t.table);
    // Line breaks keep the question narrow enough for the yes/no window.
    std::string text = "Vil du byte ut tabellane " + JoinNames(names) + " i databasa " + database +
                       "\nmed innhaldet i dumpen";
    // The dump's start time is added only when the manifest records one.
    if (manifest && !manifest->started.empty())
        text += " frå " + manifest->started;
    return text + "?\nDet som står i desse tabellane no, blir borte.";
}

Plan<RestoreOperation> PlanRestore(UserInteraction& ui, const ConnectOptions& target,
                                   const DumpFolderContents& folder, const std::vector<std::string>& chosen) {
    std::vector<FolderTable> tables;
    if (chosen.empty()) {
        // Uses all tables in folder order; otherwise the tables follow the order of chosen.
        tables = folder.tables;
    } else {
        for (const std::string& name : chosen) {
            auto found = std::find_if(folder.tables.begin(), folder.tables.end(),
                                      [&](const FolderTable& t) { return t.table == name; });
            if (found == folder.tables.end())
                throw std::runtime_error("Dumpen i " + folder.folder + " har ikkje tabellen " + name);
            tables.push_back(*found);
        }
    }
    // Nothing touches the database before this answer; a no returns a declined plan.
    if (!ui.askYesNo(RestoreQuestion(target.database, tables, folder.manifest), false))
        return Plan<RestoreOperation>::Declined();
    return std::make_unique<RestoreOperation>(target, folder, std::move(tables));
}

}  // namespace dravn
