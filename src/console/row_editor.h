// The table browser's row editor: the one row being edited (a data-aware grid edits a row at a
// time), the guarded statements that write it, and the detection of rows that others changed.
//
// An edited row is written by its key, only the columns that changed, and only while the row is
// still as it was read: the UPDATE's WHERE also names the row's `updated` as read and the written
// columns' values as read (a DELETE: every value read). The connection counts matched rows, so a
// row changed or removed on the server meanwhile is reported and never overwritten unawares. A
// changed row then shows the server's values, the user's edits kept beside them (conflicted), and
// a second post writes those edits guarded by the values now shown.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/browser_connection.h"
#include "console/browser_pager.h"

namespace dravn {

class UserInteraction;

// How writing a row ended.
enum class PostResult {
    Nothing,     // nothing to write
    Written,     // written; the row shows what the server holds now
    RowChanged,  // someone changed the row since it was read: nothing written, the row shows the
                 // server's values now, and the edits wait (conflicted) for a second post or a cancel
    RowRemoved,  // someone removed the row: nothing written, the row has left the grid
};

struct PostOutcome {
    PostResult result = PostResult::Nothing;
    std::string message;  // for the user when the row was changed or removed
};

// The changed columns of a row and their new values.
using RowEdits = std::map<std::size_t, SqlValue>;

// UPDATE of the edited columns by the key, guarded by `updated` and the edited columns' values as
// read in original.
std::string GuardedUpdateSql(const SqlConnection& c, const BrowserPlan& plan, const SqlRow& original,
                             const RowEdits& edits);
// INSERT of the typed columns; the others take the server's defaults.
std::string InsertRowSql(const SqlConnection& c, const BrowserPlan& plan, const RowEdits& edits);
// DELETE by the key, guarded by every value read.
std::string GuardedDeleteSql(const SqlConnection& c, const BrowserPlan& plan, const SqlRow& row);

// "<subject> er større enn tenaren tek imot (16 MB): ..." for a statement of the size.
std::string TooLargeText(const std::string& subject, std::uint64_t limit, std::uint64_t size);

class RowEditor {
  public:
    RowEditor(BrowserPager& pager, BrowserConnection& connection) : pager_(pager), connection_(connection) {}

    std::optional<std::size_t> editedRow() const { return row_; }
    bool inserting() const { return inserting_; }
    // The row being edited at the position as read (or as the server holds it after a conflict).
    const SqlRow* original(std::size_t position) const { return row_ == position ? &original_ : nullptr; }
    // The edit of a column of the row at the position, or nullptr.
    const SqlValue* edit(std::size_t position, std::size_t column) const;
    // The column's edit waits after a conflict: the grid shows the server's value.
    bool conflicted(std::size_t column) const { return conflicted_.count(column) != 0; }
    bool hasConflict() const { return !conflicted_.empty(); }

    // Changes a cell; another row being edited is posted first (when that post does not write, its
    // outcome is returned and nothing else happens).
    PostOutcome setCell(std::size_t position, std::size_t column, SqlValue value);
    PostOutcome insertRow(std::size_t position);
    // Writes the edited row. A statement longer than the server takes is not sent: SqlError with
    // TooLargeText(subject, ...), the edits kept. packetLimit, when not 0, stands in for a lower
    // limit than the server's.
    PostOutcome post(const std::string& subject = "Endringa", std::uint64_t packetLimit = 0);
    void cancel();
    bool deleteRow(std::size_t position, UserInteraction& ui, PostOutcome* outcome);
    // Replaces a cell with the bytes and writes the row. When the writing fails (too large, a lost
    // connection) the cell and the row are as they were before, and the error reaches the caller.
    PostOutcome replaceCell(std::size_t position, std::size_t column, std::string bytes,
                            const std::string& subject, std::uint64_t packetLimit);

    // The query was closed: no row is edited.
    void reset();
    // The grid loses its rows from the position on.
    void cutAt(std::size_t count);

  private:
    struct State {
        std::optional<std::size_t> row;
        SqlRow original;
        bool anchored = true;
        RowEdits edits;
        bool inserting = false;
        std::set<std::size_t> conflicted;
    };
    State save() const;
    void restore(State state);

    const BrowserPlan& requireEditable() const;
    bool reloadRow(std::size_t position, const SqlRow& key, bool anchored);
    PostOutcome postUpdate(const std::string& subject, std::uint64_t packetLimit);
    PostOutcome postInsert(const std::string& subject, std::uint64_t packetLimit);
    PostOutcome reportConflict(std::size_t position, const SqlRow& key, bool removing);
    // Takes the row out of the grid: gone from the server, or a new row never written.
    void dropRow(std::size_t position);
    void checkSize(const std::string& sql, const std::string& subject, std::uint64_t packetLimit);
    // The values among these (by column) that the log must not show: those of columns named like a
    // password, as given and as escaped into a statement.
    void secretsOf(std::vector<std::string>& secrets, std::size_t column, const SqlValue& value) const;

    BrowserPager& pager_;
    BrowserConnection& connection_;
    std::optional<std::size_t> row_;
    SqlRow original_;  // the edited row as read (all NULL for a new row)
    bool anchored_ = true;
    RowEdits edits_;
    bool inserting_ = false;
    std::set<std::size_t> conflicted_;
};

}  // namespace dravn
