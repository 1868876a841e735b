// The table browser's pager: the rows of an opened query by their position in the grid. It reads
// what the source is and the first chunk on the caller's thread (so a refused statement is raised
// at once), and leaves the row count and the chunks the grid asks for to a loader thread with a
// connection of its own, whose results come back through `post`. The rows read are held in a
// RowCache, which drops rows far from the view again.
//
// Two tokens keep a chunk from landing where it does not belong: the generation (a chunk of a
// query opened before is dropped) and the layout (a chunk asked for before rows were inserted into
// or removed from the grid here is dropped and asked for again).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "console/browser_query.h"
#include "console/row_cache.h"
#include "mysql/sql_connection.h"

namespace dravn {

class BrowserLoader;
struct LoadResult;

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

struct PagerOptions {
    // The loader's connection is opened from these.
    ConnectOptions connect;
    std::size_t firstChunkRows = 200;
    // Later chunks aim at this many bytes, between minChunkRows and maxChunkRows rows.
    std::size_t chunkBytes = 1 << 20;
    std::size_t minChunkRows = 50;
    std::size_t maxChunkRows = 1000;
    // Rows beyond this many bytes are dropped, those farthest from the view first. A statement
    // read whole stops at this many bytes.
    std::size_t cacheBytes = 24u << 20;
};

class BrowserPager {
  public:
    using Post = std::function<void(std::function<void()>)>;

    BrowserPager(PagerOptions options, Post post, BrowserListener* listener);
    ~BrowserPager();
    BrowserPager(const BrowserPager&) = delete;
    BrowserPager& operator=(const BrowserPager&) = delete;

    // Plans the query and reads its first chunk (a statement read whole: all of it) on the
    // connection. A refused statement raises SqlError and leaves the pager closed.
    void open(SqlConnection& connection, const BrowserQuery& query);
    // Forgets the query; a count or chunk still running for it is interrupted (killer runs KILL
    // QUERY for the loader's connection id on another connection).
    void close(const std::function<void(std::uint64_t)>& killer);
    // Stops the loader for good, interrupting what it runs.
    void stop(const std::function<void(std::uint64_t)>& killer);

    const BrowserPlan* plan() const { return plan_.get(); }
    std::size_t rowCount() const { return rowCount_; }
    bool countKnown() const { return countKnown_; }
    // A statement read whole was cut at the memory budget: the rows after it are not shown.
    bool cut() const { return cut_; }

    // The held row at the position, or nullptr.
    const CachedRow* row(std::size_t position) const { return cache_.find(position); }
    // Asks the loader for the rows around the position unless they are held or asked for.
    void want(std::size_t position);

    // ---- Changes made by the row editor ----
    // Holds the row's values as now read (and tells the listener).
    void replace(std::size_t position, CachedRow row);
    // Tells the listener that what the row shows has changed.
    void touch(std::size_t position);
    // A row at the position: the rows from there on move one down.
    void insert(std::size_t position, CachedRow row);
    // Removes the row at the position: the rows after it move one up.
    void remove(std::size_t position);
    // Rows not on the server that the grid shows (a new row not yet written): added to the count.
    void setUnwrittenRows(std::size_t rows) { unwritten_ = rows; }
    // Called before the grid loses its rows from the position on (others removed them).
    void onCut(std::function<void(std::size_t)> cut) { onCut_ = std::move(cut); }

    // ---- Figures ----
    std::size_t heldRows() const { return cache_.rows(); }
    std::size_t heldBytes() const { return cache_.bytes(); }
    std::uint64_t chunksRead() const { return chunksRead_; }
    bool loading() const;

  private:
    void apply(LoadResult& result);
    void setRowCount(std::size_t count);
    void submitCount();
    void ensureLoader();
    std::size_t chunkRows() const;
    // Rows were inserted into or removed from the grid: chunks asked for before are dropped.
    void movedRows();

    PagerOptions options_;
    Post post_;
    BrowserListener* listener_;
    std::unique_ptr<BrowserLoader> loader_;
    std::shared_ptr<bool> alive_;
    std::function<void(std::size_t)> onCut_;

    std::shared_ptr<const BrowserPlan> plan_;
    std::uint64_t generation_ = 0;
    std::uint64_t layout_ = 0;
    RowCache cache_;
    std::size_t rowCount_ = 0;
    bool countKnown_ = false;
    bool cut_ = false;
    std::size_t unwritten_ = 0;
    // The chunk asked for last and not yet come: [wantedBegin_, wantedEnd_).
    std::size_t wantedBegin_ = 0;
    std::size_t wantedEnd_ = 0;
    std::size_t focus_ = 0;
    std::size_t averageRowBytes_ = 0;
    std::uint64_t chunksRead_ = 0;
};

}  // namespace dravn
