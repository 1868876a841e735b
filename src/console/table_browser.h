// The table browser: the rows of the browsed SELECT for an editable grid, read a chunk at a time
// as the grid needs them and written back exactly.
//
// Reading. Opening a query reads what the source is and its first chunk on the caller's thread
// (so a refused statement is raised at once and the grid stays empty); everything after that
// (the row count, the chunks the grid asks for while the user scrolls) is read by a loader
// thread on a connection of its own and handed back to the caller's thread through `post`. The
// rows read are held in a RowCache, which drops rows far from the grid's view again.
// A table with a primary key is read in key order, each chunk after the last key read; a view, a
// table without a primary key and any other source are read in the server's order by position.
//
// Writing. Only a table with a primary key whose key is among the read columns can be edited;
// otherwise readOnlyReason() says why. An edited row is written by its key, only the columns
// that changed, and only if the row is still as it was read: the UPDATE's WHERE also names the
// row's `updated` as read and the written columns' values as read (a DELETE: every value read).
// The writing connection counts
// matched rows, so a row that was changed or removed on the server meanwhile is reported and
// never overwritten unawares. NULL and the empty text are different values throughout, and a
// blob is read by its size only; its contents are read, saved or replaced on demand.
//
// Everything except the loader runs on the caller's (the window's) thread, on the browser's own
// connection; the loader's connection is used by the loader's thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/browser_query.h"
#include "console/row_cache.h"
#include "mysql/sql_connection.h"

namespace dravn {

class BrowserLoader;
struct LoadResult;
class UserInteraction;

// What a grid shows of the browser: told of rows that come and go, on the caller's thread.
class BrowserListener {
  public:
    virtual ~BrowserListener() = default;
    // Rows first..last (inclusive) are about to appear, or have appeared.
    virtual void beginInsertRows(std::size_t first, std::size_t last) = 0;
    virtual void endInsertRows() = 0;
    virtual void beginRemoveRows(std::size_t first, std::size_t last) = 0;
    virtual void endRemoveRows() = 0;
    // The values of rows first..last are now held or have changed.
    virtual void rowsChanged(std::size_t first, std::size_t last) = 0;
    // The loader could not read (the text of the error).
    virtual void loadFailed(const std::string& text) = 0;
};

// One cell as the grid shows it.
struct BrowserCell {
    bool loaded = false;  // false: not held; the rows around it have been asked for
    SqlValue value;       // for a blob read by size: nothing here, see blobSize
    bool sizeOnly = false;
    std::optional<std::uint64_t> blobSize;  // a blob's size in bytes; nothing for NULL
    bool edited = false;                    // a change not yet written
};

// How writing a row ended.
enum class PostResult {
    Nothing,     // nothing to write
    Written,     // written; the row shows what the server holds now
    RowChanged,  // someone changed the row since it was read: nothing written, the row shows the
                 // server's values now, and the edits wait for a second post or a cancel
    RowRemoved,  // someone removed the row: nothing written, the row has left the grid
};

struct PostOutcome {
    PostResult result = PostResult::Nothing;
    std::string message;  // for the user when the row was changed or removed
};

class TableBrowser {
  public:
    struct Options {
        // Both connections (the browser's and the loader's) are opened from these, in the
        // session's default time zone.
        ConnectOptions connect;
        std::size_t firstChunkRows = 200;
        // Later chunks aim at this many bytes, between minChunkRows and maxChunkRows rows.
        std::size_t chunkBytes = 1 << 20;
        std::size_t minChunkRows = 50;
        std::size_t maxChunkRows = 1000;
        // Rows beyond this many bytes are dropped, those farthest from the view first.
        std::size_t cacheBytes = 24u << 20;
        // Each statement that writes, for the program log.
        std::function<void(const std::string&)> log;
    };
    // Runs a function on the caller's thread later (the window's event loop).
    using Post = std::function<void(std::function<void()>)>;

    TableBrowser(Options options, Post post, BrowserListener* listener = nullptr);
    ~TableBrowser();
    TableBrowser(const TableBrowser&) = delete;
    TableBrowser& operator=(const TableBrowser&) = delete;

    // Opens the query and reads its first chunk; an edit not yet written is dropped. A statement
    // the server refuses raises SqlError and leaves the browser closed (no rows). The listener is
    // not told about the change (the grid resets itself around the call).
    void open(const BrowserQuery& query);
    // Reads the same query again from the start (the navigator's refresh).
    void refresh();
    void close();
    bool isOpen() const { return plan_ != nullptr; }

    // The SELECT as built from the query, and the plan it is read by.
    std::string selectText() const;
    const BrowserPlan* plan() const { return plan_.get(); }
    // The shown columns.
    std::vector<BrowserColumn> columns() const;
    bool readOnly() const;
    // Why the rows cannot be edited (empty when they can).
    std::string readOnlyReason() const;
    // A remark to show with the grid, such as that the rows may shift.
    std::string note() const;

    // Rows of the grid: the counted rows once the count has come, before that the rows read.
    std::size_t rowCount() const { return rowCount_; }
    bool countKnown() const { return countKnown_; }

    // The cell as the grid shows it. A cell that is not held asks the loader for the rows
    // around it; the listener hears of them when they come.
    BrowserCell cell(std::size_t position, std::size_t column);
    // Asks for the rows around a position unless they are held or asked for already.
    void want(std::size_t position);

    // ---- Editing (one row at a time, as a data-aware grid edits) ----
    // The row being edited, if any, and whether it is a new row.
    std::optional<std::size_t> editedRow() const;
    bool inserting() const { return inserting_; }
    // Changes a cell of a row; another row being edited is posted first (when that post does not
    // write, its outcome is returned and nothing else happens).
    PostOutcome setCell(std::size_t position, std::size_t column, SqlValue value);
    // A new, empty row at the position (another edited row is posted first).
    PostOutcome insertRow(std::size_t position);
    // Writes the edited row: INSERT for a new row, else UPDATE by the key.
    PostOutcome post();
    // Drops the edits; a new row not yet written leaves the grid.
    void cancel();
    // Asks the user, then deletes the row by its key (only if it is still as it was read).
    // A new row not yet written is only dropped. False when the user said no.
    bool deleteRow(std::size_t position, UserInteraction& ui, PostOutcome* outcome = nullptr);

    // ---- Blobs ----
    // The contents of a cell read whole from the server (for a blob read by size), or the held
    // value. A change not yet written is returned as it is.
    SqlValue cellContents(std::size_t position, std::size_t column);
    // Writes the cell's contents to a file (a temporary file renamed at the end). False, with the
    // reason in error, when the file could not be written.
    bool saveCellToFile(std::size_t position, std::size_t column, const std::string& path,
                        std::string& error);
    // Replaces the cell's contents with the bytes and writes the row.
    PostOutcome replaceCell(std::size_t position, std::size_t column, std::string bytes);
    // The same from a file; SqlError (number 0) when the file cannot be read.
    PostOutcome replaceCellFromFile(std::size_t position, std::size_t column, const std::string& path);

    // ---- Figures, for tests and the benchmark ----
    std::size_t heldRows() const { return cache_.rows(); }
    std::size_t heldBytes() const { return cache_.bytes(); }
    std::uint64_t chunksRead() const { return chunksRead_; }
    // True while the loader has work (a count or a chunk); tests wait for it.
    bool loading() const;

  private:
    // Reads what the query's source is and its first chunk.
    void load(const BrowserQuery& query);
    void apply(LoadResult& result);
    void setRowCount(std::size_t count);
    void submitCount();
    void requireEditable() const;
    void requireOpen() const;
    // Reads the row again by its key and holds it (or removes it when it is gone).
    bool reloadRow(std::size_t position, const SqlRow& key, bool anchored);
    PostOutcome postUpdate();
    PostOutcome postInsert();
    PostOutcome reportConflict(std::size_t position, const SqlRow& key, bool removing);
    // Takes the row out of the grid: gone from the server, or a new row never written.
    void dropRow(std::size_t position);
    // Rows were inserted into or removed from the grid here.
    void movedRows();
    // The browser's connection, opened again when it was lost.
    void connect();
    // Statements on it; a lost connection is closed, to be opened afresh by the next action.
    SqlCursor read(const std::string& sql);
    // secrets: values the statement holds that the log must not show (see secretsOf).
    std::uint64_t execute(const std::string& sql, const std::vector<std::string>& secrets);
    // The values among these (by column) that the log must not show: those of columns named like
    // a password, as given and as escaped into a statement.
    void secretsOf(std::vector<std::string>& secrets, std::size_t column, const SqlValue& value) const;
    const SqlRow& heldRow(std::size_t position) const;
    std::size_t chunkRows() const;

    Options options_;
    Post post_;
    BrowserListener* listener_;
    SqlConnection connection_;  // this thread's: first chunks, edits, blob contents
    std::unique_ptr<BrowserLoader> loader_;
    std::shared_ptr<bool> alive_;

    std::shared_ptr<const BrowserPlan> plan_;
    std::uint64_t generation_ = 0;
    RowCache cache_;
    std::size_t rowCount_ = 0;
    bool countKnown_ = false;
    // The chunk asked for last and not yet come: [wantedBegin_, wantedEnd_).
    std::size_t wantedBegin_ = 0;
    std::size_t wantedEnd_ = 0;
    // Counts the rows inserted into or removed from the grid here (see LoadTask::layout).
    std::uint64_t layout_ = 0;
    std::size_t focus_ = 0;
    std::size_t averageRowBytes_ = 0;
    std::uint64_t chunksRead_ = 0;

    // The row being edited: its position, the changed columns' new values, whether it is new.
    std::optional<std::size_t> editRow_;
    SqlRow editOriginal_;  // the edited row as read (all NULL for a new row)
    bool editAnchored_ = true;
    std::map<std::size_t, SqlValue> edits_;
    bool inserting_ = false;
};

}  // namespace dravn
