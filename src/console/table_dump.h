// Dumps of tables to SQL files in a folder: one file per table, T + ".sql", a script that the
// stock command-line client loads into a database and that gives back every value unchanged.
//
// A file holds, in this order:
//  - comment lines naming the table, the database and the server;
//  - the session settings the rows need: character set utf8mb4, time zone '+00:00' (TIMESTAMP
//    values are written in UTC), a SQL mode that keeps zero dates and an id of 0 and reads
//    backslash escapes, no foreign key checks (the earlier values are restored at the end);
//  - DROP TABLE IF EXISTS and DROP VIEW IF EXISTS, then the table's CREATE TABLE as the server
//    shows it, or the CREATE VIEW of a view;
//  - the rows as multi-row INSERTs that name their columns, about 1 MB each: binary strings, BIT
//    and spatial values as hexadecimal literals, FLOAT and DOUBLE values with enough digits to
//    give back the same bits, texts escaped between single quotes;
//  - a closing comment with the number of rows.
//
// Each file is written to a temporary file in the folder and renamed to its name only when it is
// complete and on disk, so a failed or stopped dump never leaves a file that looks complete (an
// earlier file of the same name stays as it was).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/operation.h"

namespace dravn {

class UserInteraction;

// The file name of a table's dump inside the folder: the table name + ".sql", with every "/"
// written as "@002f" and every "@" as "@0040" (as the server names its own files), so that no
// table name can reach outside the folder and two tables never share a file.
std::string DumpFileName(std::string_view table);

// The SQL mode that a dump's session and the loading of its file run in.
inline constexpr const char* kDumpSqlMode = "NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION";

class DumpOperation : public Operation {
  public:
    DumpOperation(ConnectOptions options, std::vector<std::string> tables, std::string folder);
    const std::string& folder() const { return folder_; }
    // The file of each table, one per line: the folder + DumpFileName(table).
    std::vector<std::string> plannedSteps() const override;
    // One step per table, the rows as its items; a stop request is honoured after each batch of
    // rows. A failure or stop removes the current table's temporary file.
    void run(OperationContext& context) override;
    // "Ferdige tabellar: a, b (i mappa /x/)" (or that none was written).
    std::string summary() const override;

  private:
    void dumpTable(SqlConnection& db, const std::string& table, OperationContext& context);

    ConnectOptions options_;
    std::vector<std::string> tables_;
    std::string folder_;
    std::vector<std::string> finished_;
};

// Plans dumps of the tables into an existing folder (ending in "/" or not).
Plan<DumpOperation> PlanDumpToFolder(const ConnectOptions& options, std::vector<std::string> tables,
                                     std::string folder);

// Asks for the folder with the folder chooser opened at startFolder (the backup folder); a
// cancelled choice plans nothing (nullptr), so nothing is written.
Plan<DumpOperation> PlanDump(UserInteraction& ui, const ConnectOptions& options,
                             std::vector<std::string> tables, const std::string& startFolder);

}  // namespace dravn
