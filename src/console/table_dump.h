// Dumps of tables to SQL files in a folder: one file per table, T + ".sql", a script that the
// stock command-line client loads into a database and that gives back every value unchanged.
//
// A file holds, in this order:
//  - comment lines naming the table, the database and the server;
//  - the session settings the rows need: character set utf8mb4, time zone '+00:00' (TIMESTAMP
//    values are written in UTC), a SQL mode that keeps zero and invalid dates and an id of 0,
//    takes the number 0 as an ENUM's error value and reads backslash escapes, no foreign key checks (the
//    earlier values are restored at the end);
//  - DROP TABLE IF EXISTS and DROP VIEW IF EXISTS, then the table's CREATE TABLE as the server
//    shows it, or the CREATE VIEW of a view;
//  - the rows as multi-row INSERTs that name their columns, each ending before a row that would
//    take it past 1 MB, with the literals of TableRowReader (console/table_rows.h): ENUM and SET
//    by their numbers, texts of character sets that Unicode does not cover one to one as
//    introduced hexadecimal literals, binary values as hexadecimal literals, FLOAT and DOUBLE
//    with enough digits to give back the same bits. A row whose statement alone is longer than
//    16 MiB (what the stock client and a default server take) is named in a note;
//  - a closing comment with the number of rows.
//
// Each file is written to a temporary file in the folder and renamed to its name only when it is
// complete and on disk, so a failed or stopped dump never leaves a file that looks complete (an
// earlier file of the same name stays as it was). Files are readable by their owner only, and
// with DumpSettings::compressed written as T.sql.zst through zstd.
//
// A large table with an integer key is read in ranges on two connections at once (table_split.h,
// dump_rows.h), its rows written in the order of the ranges.
//
// A run reads all its tables at one point in time (point_in_time.h) unless noLock is set, and
// ends by writing its manifest (dump_manifest.h) with each file's SHA-256, row count and row
// digest. A folder that holds a manifest already is refused, unless the run is dated: then it
// writes into a new subfolder DATABASE-yyyy-mm-ddThhmmss and may remove the oldest dated folders of
// the same server and database beyond `keep`, once its own manifest is in place.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/operation.h"
#include "console/table_split.h"

namespace dravn {

class UserInteraction;

// The file name of a table's dump inside the folder: the table name + ".sql", with every "/"
// written as "@002f" and every "@" as "@0040" (as the server names its own files), so that no
// table name can reach outside the folder and two tables never share a file.
std::string DumpFileName(std::string_view table);

// The SQL mode that a dump's session and the loading of its file run in.
// Not strict: an ENUM's number 0 loads as its error value. Invalid dates that the server holds
// (2001-02-29, stored under ALLOW_INVALID_DATES) load as they are.
inline constexpr const char* kDumpSqlMode =
    "NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION,ALLOW_INVALID_DATES";

struct ManifestTable;

struct DumpSettings {
    bool noLock = false;      // each table read at its own moment, without locks or snapshot
    bool compressed = false;  // T.sql.zst
    bool dated = false;       // into a new subfolder named after the database and the time
    int keep = 0;             // dated: keep this many dated dumps of the database (0: all)
    // Tables with at least this much data and an integer key are read in ranges of about
    // rangeBytes on two connections at once.
    std::uint64_t splitBytes = kSplitTableBytes;
    std::uint64_t rangeBytes = kSplitRangeBytes;
};

class DumpOperation : public Operation {
  public:
    DumpOperation(ConnectOptions options, std::vector<std::string> tables, std::string folder,
                  DumpSettings settings = {});
    const std::string& folder() const { return folder_; }
    // The folder the run wrote into (the dated subfolder when dated), after run().
    const std::string& runFolder() const { return runFolder_; }
    // The files written, in order, after run().
    const std::vector<std::string>& writtenFiles() const { return written_; }
    // The dated folders removed by `keep`.
    const std::vector<std::string>& removedFolders() const { return removed_; }
    // The file of each table, one per line: the folder + DumpFileName(table).
    std::vector<std::string> plannedSteps() const override;
    // One step per table, the rows as its items; a stop request is honoured after each batch of
    // rows. A failure or stop removes the current table's temporary file.
    void run(OperationContext& context) override;
    // "Ferdige tabellar: a, b (i mappa /x/)" (or that none was written).
    std::string summary() const override;
    // Called on the running thread with the path of each file as soon as it is in place.
    void setFileWritten(std::function<void(const std::string& path)> written) {
        fileWritten_ = std::move(written);
    }

  private:
    ManifestTable dumpTable(SqlConnection& db, SqlConnection* helper, const std::string& table,
                            OperationContext& context);

    ConnectOptions options_;
    std::vector<std::string> tables_;
    std::string folder_;
    DumpSettings settings_;
    std::string runFolder_;
    std::vector<std::string> finished_;
    std::vector<std::string> written_;
    std::vector<std::string> removed_;
    std::function<void(const std::string&)> fileWritten_;
    std::map<std::string, SplitKey> splits_;  // the tables read in ranges on two connections
};

// Plans dumps of the tables into an existing folder (ending in "/" or not).
Plan<DumpOperation> PlanDumpToFolder(const ConnectOptions& options, std::vector<std::string> tables,
                                     std::string folder, DumpSettings settings = {});

// Asks for the folder with the folder chooser opened at startFolder (the backup folder); a
// cancelled choice plans nothing (nullptr), so nothing is written.
Plan<DumpOperation> PlanDump(UserInteraction& ui, const ConnectOptions& options,
                             std::vector<std::string> tables, const std::string& startFolder);

}  // namespace dravn
