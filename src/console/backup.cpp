/*
 * Names, plans and runs dated copies of tables inside the server, and removes them.
 * PlanDatedCopies reads the table listing once on the caller's connection and turns each requested
 * table into a DatedCopyStep that holds its finished SQL, so plannedSteps can show exactly what
 * run will send. run then opens a connection of its own and executes each step's statements in
 * order, recording the copied tables for summary. RemoveBackupsOperation follows the same
 * plan-then-run pattern with one DROP per copy, and DatedCopiesOlderThan selects copies by the
 * date parsed after the marker.
 */
#include "console/backup.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "console/row_copy.h"
#include "foundation/text_date.h"
#include "mysql/sql_text.h"

namespace dravn {

// A plain substring test, so the marker counts anywhere in the name and not only before a date at
// the end.
bool IsDatedCopy(std::string_view name) {
    return name.find(kBackupMarker) != std::string_view::npos;
}

// compactDate is appended unchecked, so a malformed date still yields a name that
// DatedCopiesOlderThan later cannot read and therefore keeps.
std::string DatedCopyName(const std::string& table, const std::string& compactDate) {
    return table + std::string(kBackupMarker) + compactDate;
}

void ToggleBackupMarks(std::vector<CheckedName>& items) {
    // The first real table tells whether the marks go on or off: a dated copy is never marked, so
    // a copy at the head of the list would otherwise leave the button able only to mark.
    const auto first = std::find_if(items.begin(), items.end(),
                                    [](const CheckedName& item) { return !IsDatedCopy(item.name); });
    // An empty list, or one holding only dated copies, has nothing that can be marked, so every
    // item is cleared.
    if (first == items.end()) {
        for (CheckedName& item : items)
            item.checked = false;
        return;
    }
    // A checked first real table means this press clears everything; an unchecked one means it
    // marks every real table.
    const bool check = !first->checked;
    for (CheckedName& item : items)
        item.checked = check && !IsDatedCopy(item.name);
}

// The list order is kept, and the filter looks at names alone.
std::vector<std::string> AllExceptDatedCopies(const std::vector<std::string>& backupTables) {
    std::vector<std::string> all;
    for (const std::string& name : backupTables) {
        if (!IsDatedCopy(name))
            all.push_back(name);
    }
    return all;
}

namespace {

// The plan and the run use the same note, so the preview and the run's output match.
std::string ViewNote(const std::string& view) {
    return "Hoppa over " + view + ": ein view kan ikkje kopierast med CREATE TABLE ... LIKE.";
}

// Both summaries use this: the none text when nothing finished, else the prefix followed by the
// names joined by JoinNames.
std::string Finished(const std::string& done, const std::vector<std::string>& tables,
                     const std::string& none) {
    return tables.empty() ? none : done + JoinNames(tables);
}

}  // namespace

DatedCopyOperation::DatedCopyOperation(ConnectOptions options, std::vector<DatedCopyStep> steps)
    : options_(std::move(options)), steps_(std::move(steps)) {}

// Mirrors run: a view adds only its note, because its statements are empty, and every other step
// adds its statements verbatim.
std::vector<std::string> DatedCopyOperation::plannedSteps() const {
    std::vector<std::string> lines;
    for (const DatedCopyStep& step : steps_) {
        if (step.isView)
            lines.push_back(ViewNote(step.table));
        lines.insert(lines.end(), step.statements.begin(), step.statements.end());
    }
    return lines;
}

void DatedCopyOperation::run(OperationContext& context) {
    // Cleared first so that a repeated run reports only its own tables.
    finished_.clear();
    // The session for moving rows: an id of 0 stays 0 and zero dates are taken as they are.
    auto db = OpenOperationConnection(options_, true);
    RunSqlFn RunSQL = OperationRunSQL(*db, context);
    const int count = static_cast<int>(steps_.size());
    for (int i = 0; i < count; ++i) {
        const DatedCopyStep& step = steps_[i];
        // A stop is honoured only here, between tables, never in the middle of a table's
        // statements.
        context.checkStop();
        context.beginStep(i + 1, count, step.table);
        // A view only gets its note and is not added to finished_.
        if (step.isView) {
            context.note(ViewNote(step.table));
            continue;
        }
        ForTable(step.table, [&] {
            try {
                for (const std::string& statement : step.statements)
                    RunSQL(statement);
            } catch (...) {
                // No half-built copy stays behind where the connection still allows it.
                try {
                    // Only the temporary name is dropped, never the copy's own name, so the day's
                    // earlier copy survives any failure before the final rename; an error from
                    // this drop is swallowed so that the original error is the one that
                    // propagates.
                    db->execute("DROP TABLE IF EXISTS " + QuoteIdentifier(step.building));
                } catch (...) {
                }
                throw;
            }
        });
        finished_.push_back(step.table);
    }
}

std::string DatedCopyOperation::summary() const {
    return Finished("Kopierte tabellar: ", finished_, "Ingen tabellar vart kopierte.");
}

namespace {

// " SELECT *", or where the table has invisible columns (which * leaves out) or generated ones
// (which take no value) the columns that hold values, named on both sides. A table whose columns
// cannot be read (a crashed table) keeps " SELECT *": its copy then fails in the run, as its own
// step, and the other tables are still copied.
std::string CopiedColumns(SqlConnection& db, const TableEntry* table) {
    // No listing entry means there are no columns to read, so the plain form is used.
    if (!table)
        return " SELECT *";
    std::vector<TableColumn> columns;
    try {
        columns = ReadTableColumns(db, table->name);
    } catch (const SqlError& e) {
        // A lost connection stops the planning; any other read error falls back to SELECT *.
        if (IsConnectionLost(e))
            throw;
        return " SELECT *";
    }
    std::vector<std::string> names;
    bool allOfStar = true;
    for (const TableColumn& column : columns) {
        // Stays true only while every column so far is neither generated nor invisible; a single
        // such column switches to the explicit list.
        allOfStar = allOfStar && !column.generated && !column.invisible;
        // Invisible columns are still named, so their values are copied; generated columns are
        // left for the server to compute.
        if (!column.generated)
            names.push_back(column.name);
    }
    if (allOfStar)
        return " SELECT *";
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ",") + QuoteIdentifier(name);
    return " (" + list + ") SELECT " + list;
}

}  // namespace

Plan<DatedCopyOperation> PlanDatedCopies(SqlConnection& db, const ConnectOptions& options,
                                         const std::vector<std::string>& tables,
                                         const std::string& compactDate) {
    // A single listing serves every lookup: the table itself and any copy already made on that
    // day, matched without regard to case.
    const std::vector<TableEntry> existing = ListTables(db);
    auto find = [&existing](const std::string& name) -> const TableEntry* {
        for (const TableEntry& entry : existing) {
            if (SameTextIgnoringCase(entry.name, name))
                return &entry;
        }
        return nullptr;
    };
    std::vector<DatedCopyStep> steps;
    for (const std::string& table : tables) {
        DatedCopyStep step;
        step.table = table;
        step.copy = DatedCopyName(table, compactDate);
        const TableEntry* entry = find(table);
        // A name missing from the listing is treated as a table, not as a view.
        step.isView = entry && entry->isView;
        step.building = step.copy + "_tmp";
        if (!step.isView) {
            const std::string copy = QuoteIdentifier(step.copy);
            const std::string building = QuoteIdentifier(step.building);
            // The leading DROP clears a _tmp table left by an earlier failed run. The column list
            // is fixed here, at plan time.
            step.statements = {
                "DROP TABLE IF EXISTS " + building,
                "CREATE TABLE " + building + " LIKE " + QuoteIdentifier(table),
                "INSERT " + building + CopiedColumns(db, entry) + " FROM " + QuoteIdentifier(table)};
            // The earlier copy is renamed by its name as stored, so a copy whose name differs only
            // in letter case is still replaced.
            if (const TableEntry* earlier = find(step.copy)) {
                // Today's earlier copy goes only once the new one is complete, in one rename.
                const std::string old = QuoteIdentifier(step.copy + "_old");
                // Clears an _old table left by an interrupted earlier run, so that the rename
                // target is free.
                step.statements.push_back("DROP TABLE IF EXISTS " + old);
                // Both renames happen in one RENAME TABLE statement, so there is no moment without
                // a table under the copy's name.
                step.statements.push_back("RENAME TABLE " + QuoteIdentifier(earlier->name) + " TO " + old +
                                          ", " + building + " TO " + copy);
                // The old copy goes only after the swap; if this drop fails, _old remains and the
                // next run's drop removes it.
                step.statements.push_back("DROP TABLE " + old);
            } else {
                // With no copy yet for that day, a plain rename completes the copy.
                step.statements.push_back("RENAME TABLE " + building + " TO " + copy);
            }
        }
        steps.push_back(std::move(step));
    }
    return std::make_unique<DatedCopyOperation>(options, std::move(steps));
}

RemoveBackupsOperation::RemoveBackupsOperation(ConnectOptions options, std::vector<std::string> copies)
    : options_(std::move(options)), copies_(std::move(copies)) {}

std::vector<std::string> RemoveBackupsOperation::plannedSteps() const {
    std::vector<std::string> lines;
    for (const std::string& copy : copies_)
        lines.push_back("DROP TABLE " + QuoteIdentifier(copy));
    return lines;
}

void RemoveBackupsOperation::run(OperationContext& context) {
    removed_.clear();
    auto db = OpenOperationConnection(options_, false);
    RunSqlFn RunSQL = OperationRunSQL(*db, context);
    // Taken from plannedSteps, so statements[i] belongs to copies_[i] and the preview cannot
    // differ from what runs.
    const std::vector<std::string> statements = plannedSteps();
    const int count = static_cast<int>(copies_.size());
    for (int i = 0; i < count; ++i) {
        context.checkStop();
        context.beginStep(i + 1, count, copies_[i]);
        ForTable(copies_[i], [&] { RunSQL(statements[i]); });
        removed_.push_back(copies_[i]);
    }
}

std::string RemoveBackupsOperation::summary() const {
    return Finished("Fjerna tabellar: ", removed_, "Ingen kopierte tabellar å fjerne.");
}

Plan<RemoveBackupsOperation> PlanRemoveBackups(const ConnectOptions& options,
                                               const std::vector<std::string>& backupTables) {
    std::vector<std::string> copies;
    for (const std::string& name : backupTables) {
        if (IsDatedCopy(name))
            copies.push_back(name);
    }
    return std::make_unique<RemoveBackupsOperation>(options, std::move(copies));
}

namespace {

// The day number of a yyyymmdd text; nothing when it is not a valid date.
std::optional<int> DayNumber(const std::string& compact) {
    // Exactly eight digits, so none of the stoi calls below can throw; a sign or a space makes the
    // text unreadable.
    if (compact.size() != 8 || compact.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::chrono::year_month_day day{
        std::chrono::year(std::stoi(compact.substr(0, 4))),
        std::chrono::month(static_cast<unsigned>(std::stoi(compact.substr(4, 2)))),
        std::chrono::day(static_cast<unsigned>(std::stoi(compact.substr(6, 2))))};
    // ok rejects impossible days, such as month 13 or February 30.
    if (!day.ok())
        return std::nullopt;
    // Days since the system clock's epoch, so the difference of two results is the number of days
    // between them.
    return static_cast<int>(std::chrono::sys_days(day).time_since_epoch().count());
}

}  // namespace

std::vector<std::string> DatedCopiesOlderThan(const std::vector<std::string>& names,
                                              const std::string& todayCompact, int days) {
    std::vector<std::string> old;
    const std::optional<int> today = DayNumber(todayCompact);
    // An unreadable today selects nothing, so no copy is chosen.
    if (!today)
        return old;
    for (const std::string& name : names) {
        // rfind takes the last marker, so the date is read after the final occurrence even when
        // the table's own name contains the marker.
        const std::size_t at = name.rfind(kBackupMarker);
        if (at == std::string::npos)
            continue;
        const std::optional<int> day = DayNumber(name.substr(at + kBackupMarker.size()));
        // Strictly older: with days 7, a copy dated exactly 7 days back gives day == today - 7 and
        // is kept, while one dated 8 days back is selected.
        if (day && *day < *today - days)
            old.push_back(name);
    }
    return old;
}

}  // namespace dravn
