// Reading several tables at one point in time on one connection, so that a dump or a copy of
// several tables never holds `orders` from one moment and `items` from another.
//
// When every base table of the run is transactional the connection opens one transaction WITH
// CONSISTENT SNAPSHOT and takes no locks: writers go on, and every read sees the same moment.
// Otherwise it holds LOCK TABLES ... READ LOCAL on all of them (views included, which lock what
// they read) from the first row to the last; inserts at the end of a MyISAM table go on meanwhile
// and stay invisible to the reader. Other connections would see those inserts, so when other
// connections read parts of the tables too (PointInTimeReaders::Several) the locks are plain
// READ locks, which stop the inserts as well. The two are never mixed on one connection: START
// TRANSACTION would release the table locks.
#pragma once

#include <string>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

enum class PointInTimeMode {
    Snapshot,  // one transaction WITH CONSISTENT SNAPSHOT
    Locks,     // LOCK TABLES ... READ LOCAL
    None,      // each table read at its own moment (--no-lock)
};

// "snapshot", "locks" or "none", as the manifest names the mode.
std::string PointInTimeName(PointInTimeMode mode);

// A table or view of the run and whether its engine has transactions.
struct PointInTimeTable {
    std::string name;
    bool isView = false;
    bool transactional = false;
};

// The mode and the statements that begin it on the connection, for the tables of a run; pure, so
// that the choice can be checked without a server. noLock gives None and no statements.
struct PointInTimePlan {
    PointInTimeMode mode = PointInTimeMode::None;
    std::vector<std::string> begin;
    std::vector<std::string> end;
};
enum class PointInTimeReaders {
    One,      // only the connection that holds the point in time reads
    Several,  // other connections read under its locks as well
};
PointInTimePlan PlanPointInTime(const std::vector<PointInTimeTable>& tables, bool noLock,
                                PointInTimeReaders readers = PointInTimeReaders::One);

// The tables of the run as the connection's current database describes them (names the database
// lacks are left out: reading them fails later with the server's own error).
std::vector<PointInTimeTable> DescribeForPointInTime(SqlConnection& db,
                                                     const std::vector<std::string>& tables);

// Holds one point in time on the connection while it lives: begun in the constructor, ended
// (COMMIT or UNLOCK TABLES) by end() or, quietly, by the destructor.
class PointInTime {
  public:
    PointInTime(SqlConnection& db, const std::vector<std::string>& tables, bool noLock);
    // For tables described already (DescribeForPointInTime), with the given readers.
    PointInTime(SqlConnection& db, const std::vector<PointInTimeTable>& tables, bool noLock,
                PointInTimeReaders readers);
    ~PointInTime();
    PointInTime(const PointInTime&) = delete;
    PointInTime& operator=(const PointInTime&) = delete;

    PointInTimeMode mode() const { return plan_.mode; }
    void end();
    // Ends the point in time and begins a new one on the same tables.
    void restart();

  private:
    SqlConnection& db_;
    PointInTimePlan plan_;
    bool open_ = false;
};

}  // namespace dravn
