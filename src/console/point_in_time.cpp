/*
 * Chooses how a run reads several tables at one moment, and holds that choice on a connection.
 * DescribeForPointInTime reads which tables are views or transactional. PlanPointInTime turns that
 * into a mode and its begin and end statements. PointInTime runs the begin statements when it is
 * built and the end statements once, through end(), restart() or its destructor.
 */
#include "console/point_in_time.h"

#include <algorithm>

#include "mysql/sql_text.h"

namespace dravn {

std::string PointInTimeName(PointInTimeMode mode) {
    switch (mode) {
        case PointInTimeMode::Snapshot:
            return "snapshot";
        case PointInTimeMode::Locks:
            return "locks";
        case PointInTimeMode::None:
            break;
    }
    // Outside the switch, so a value that no case matches also gives "none".
    return "none";
}

PointInTimePlan PlanPointInTime(const std::vector<PointInTimeTable>& tables, bool noLock,
                                PointInTimeReaders readers) {
    PointInTimePlan plan;
    // With no tables there is nothing to hold, so the plan is None with no statements, as for
    // noLock.
    if (noLock || tables.empty())
        return plan;
    // Views count as transactional here, so a run of InnoDB-like tables and views still gets a
    // snapshot; one non-transactional base table switches every table to locks.
    const bool allTransactional = std::all_of(
        tables.begin(), tables.end(), [](const PointInTimeTable& t) { return t.isView || t.transactional; });
    if (allTransactional) {
        plan.mode = PointInTimeMode::Snapshot;
        // The isolation level is set before START TRANSACTION so that it applies to the snapshot
        // transaction.
        plan.begin = {"SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ",
                      "START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"};
        plan.end = {"COMMIT"};
        return plan;
    }
    plan.mode = PointInTimeMode::Locks;
    const char* kind = readers == PointInTimeReaders::Several ? " READ" : " READ LOCAL";
    std::string lock = "LOCK TABLES ";
    // Every table, views included, goes into a single LOCK TABLES statement, because each new LOCK
    // TABLES releases the locks held before it.
    for (std::size_t i = 0; i < tables.size(); ++i)
        lock += (i ? ", " : "") + QuoteIdentifier(tables[i].name) + kind;
    plan.begin = {lock};
    plan.end = {"UNLOCK TABLES"};
    return plan;
}

std::vector<PointInTimeTable> DescribeForPointInTime(SqlConnection& db,
                                                     const std::vector<std::string>& tables) {
    // One query fetches all tables of the current database; the two boolean columns come back as
    // "1" or "0". IFNULL gives 0 when the LEFT JOIN finds no engine row.
    SqlResult info = db.queryAll(
        "SELECT t.TABLE_NAME, t.TABLE_TYPE='VIEW', IFNULL(e.TRANSACTIONS='YES', 0)"
        " FROM information_schema.TABLES t LEFT JOIN information_schema.ENGINES e ON e.ENGINE=t.ENGINE"
        " WHERE t.TABLE_SCHEMA=DATABASE()");
    std::vector<PointInTimeTable> described;
    // The output follows the order of the requested names; a name the database lacks gets no
    // entry, and a repeated name gets one entry each time.
    for (const std::string& name : tables) {
        for (const SqlRow& row : info.rows) {
            if (row.at(0).value_or("") == name) {
                described.push_back({name, row.at(1).value_or("0") == "1", row.at(2).value_or("0") == "1"});
                break;
            }
        }
    }
    return described;
}

PointInTime::PointInTime(SqlConnection& db, const std::vector<std::string>& tables, bool noLock)
    : PointInTime(db, noLock ? std::vector<PointInTimeTable>{} : DescribeForPointInTime(db, tables), noLock,
                  PointInTimeReaders::One) {}

PointInTime::PointInTime(SqlConnection& db, const std::vector<PointInTimeTable>& tables, bool noLock,
                         PointInTimeReaders readers)
    : db_(db), plan_(PlanPointInTime(tables, noLock, readers)) {
    // If a begin statement throws, construction fails and no destructor runs, so nothing tries to
    // end a point in time that never began.
    for (const std::string& statement : plan_.begin)
        db_.execute(statement);
    open_ = true;
}

PointInTime::~PointInTime() {
    try {
        end();
    } catch (...) {
        // The connection is gone: the server ended the transaction or the locks with it.
    }
}

void PointInTime::restart() {
    end();
    for (const std::string& statement : plan_.begin)
        db_.execute(statement);
    open_ = true;
}

void PointInTime::end() {
    if (!open_)
        return;
    // open_ is cleared before the end statements run, so a failing COMMIT or UNLOCK is not tried
    // again by the destructor.
    open_ = false;
    for (const std::string& statement : plan_.end)
        db_.execute(statement);
}

}  // namespace dravn
