// The table browser: the rows of the browsed SELECT for an editable grid, read a chunk at a time
// as the grid needs them and written back exactly. It joins three parts, each in a file of its own:
//   - BrowserPager (browser_pager.h): the plan of the query, the row cache, the loader thread and
//     the rows' positions;
//   - RowEditor (row_editor.h): the row being edited, the guarded UPDATE, INSERT and DELETE, and
//     the rows that others changed meanwhile;
//   - BrowserConnection (browser_connection.h): the browser's own connection on the caller's
//     thread, for the first chunks, the edits and the blob contents.
// A cell shows what the pager holds with the editor's changes over it. NULL and the empty text are
// different values throughout, and a blob is read by its size only; its contents are read, saved
// or replaced on demand.
//
// Everything except the loader runs on the caller's (the window's) thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/browser_connection.h"
#include "console/browser_pager.h"
#include "console/browser_query.h"
#include "console/row_editor.h"
#include "mysql/sql_connection.h"

namespace dravn {

class UserInteraction;

// One cell as the grid shows it.
struct BrowserCell {
    bool loaded = false;  // false: not held; the rows around it have been asked for
    SqlValue value;       // for a blob read by size: nothing here, see blobSize
    bool sizeOnly = false;
    std::optional<std::uint64_t> blobSize;  // a blob's size in bytes; nothing for NULL
    bool edited = false;                    // a change not yet written
    // The row was changed by someone else: value (blobSize) is the server's, and the change not
    // yet written waits in mine (mineSize for a blob read by size).
    bool conflict = false;
    SqlValue mine;
    std::optional<std::uint64_t> mineSize;
};

class TableBrowser {
  public:
    // The pager's options (its connection options serve both connections, the browser's and the
    // loader's, in the session's default time zone) and the editor's.
    struct Options : PagerOptions {
        // The longest statement to send, when lower than the server's max_allowed_packet (0: the
        // server's).
        std::uint64_t packetLimit = 0;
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
    bool isOpen() const { return pager_.plan() != nullptr; }

    // The SELECT as built from the query, and the plan it is read by.
    std::string selectText() const;
    const BrowserPlan* plan() const { return pager_.plan(); }
    // The shown columns.
    std::vector<BrowserColumn> columns() const;
    bool readOnly() const;
    // Why the rows cannot be edited (empty when they can).
    std::string readOnlyReason() const;
    // A remark to show with the grid, such as that the rows may shift.
    std::string note() const;

    // Rows of the grid: the counted rows once the count has come, before that the rows read.
    std::size_t rowCount() const { return pager_.rowCount(); }
    bool countKnown() const { return pager_.countKnown(); }

    // The cell as the grid shows it. A cell that is not held asks the loader for the rows
    // around it; the listener hears of them when they come.
    BrowserCell cell(std::size_t position, std::size_t column);
    // Asks for the rows around a position unless they are held or asked for already.
    void want(std::size_t position) { pager_.want(position); }

    // ---- Editing (one row at a time, as a data-aware grid edits) ----
    std::optional<std::size_t> editedRow() const { return editor_.editedRow(); }
    bool inserting() const { return editor_.inserting(); }
    // The edited row was changed by someone else: the grid shows the server's values and the
    // changes wait beside them.
    bool hasConflict() const { return editor_.hasConflict(); }
    PostOutcome setCell(std::size_t position, std::size_t column, SqlValue value);
    PostOutcome insertRow(std::size_t position);
    // Writes the edited row: INSERT for a new row, else UPDATE by the key. A statement longer than
    // the server takes is refused before it is sent (SqlError), the edits kept.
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
    // Replaces the cell's contents with the bytes and writes the row. When they cannot be written
    // (more than the server takes, a lost connection) the cell and the row stay as they were and
    // SqlError says why.
    PostOutcome replaceCell(std::size_t position, std::size_t column, std::string bytes);
    // The same from a file; SqlError (number 0) when the file cannot be read or is larger than the
    // server takes ("Fila er større enn tenaren tek imot (16 MB) ...").
    PostOutcome replaceCellFromFile(std::size_t position, std::size_t column, const std::string& path);

    // ---- Figures, for tests and the benchmark ----
    std::size_t heldRows() const { return pager_.heldRows(); }
    std::size_t heldBytes() const { return pager_.heldBytes(); }
    std::uint64_t chunksRead() const { return pager_.chunksRead(); }
    // True while the loader has work (a count or a chunk); tests wait for it.
    bool loading() const { return pager_.loading(); }

  private:
    void requireOpen() const;
    const SqlRow& heldRow(std::size_t position) const;
    // Runs KILL QUERY for the loader's statement on the browser's connection.
    void killQuery(std::uint64_t id);

    Options options_;
    BrowserConnection connection_;
    BrowserPager pager_;
    RowEditor editor_;
};

}  // namespace dravn
