// The rows of a browsed table that are held in memory, by their position in the grid: runs of
// consecutive rows with gaps between them. Rows come in chunks as the user scrolls; when the held
// rows exceed a budget of bytes, those farthest from where the user looks are dropped again, so
// memory follows what has been looked at lately, never the size of the table.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

struct CachedRow {
    SqlRow values;
    // Read in key order from the server, so its key may start the next chunk. A row the user
    // inserted sits where it was inserted, not where its key sorts, and anchors nothing.
    bool anchored = true;
};

// Bytes a row takes in memory, its values' own storage included.
std::size_t RowBytes(const CachedRow& row);

class RowCache {
  public:
    // The row at the position, or nullptr when it is not held. (A held row is changed by
    // putting it again, so that the byte count stays right.)
    const CachedRow* find(std::size_t position) const;

    // Holds the rows at position, position + 1, ..., replacing rows held there.
    void put(std::size_t position, std::vector<CachedRow> rows);
    // A new row at the position; the rows from there on move one position down.
    void insert(std::size_t position, CachedRow row);
    // Removes the row at the position (held or not); the rows after it move one position up.
    void erase(std::size_t position);
    // Drops every row at or after the position.
    void truncate(std::size_t size);
    void clear();

    // Narrows [begin, end) by the rows held at either end, so that only the part still to be read
    // remains (begin == end when every row is held).
    void missingRange(std::size_t& begin, std::size_t& end) const;

    // Drops the rows farthest from focus until at most budgetBytes are held.
    void evict(std::size_t focus, std::size_t budgetBytes);

    std::size_t rows() const;
    std::size_t bytes() const { return bytes_; }
    std::size_t runs() const { return runs_.size(); }

  private:
    struct Run {
        std::size_t begin = 0;
        std::deque<CachedRow> rows;
        std::size_t end() const { return begin + rows.size(); }
    };
    // The run that holds the position, or runs_.size().
    std::size_t runAt(std::size_t position) const;
    // Removes the held rows of [begin, end) without moving any other row.
    void cut(std::size_t begin, std::size_t end);
    // Joins runs that touch and removes empty ones.
    void join();

    std::vector<Run> runs_;  // sorted by begin, never overlapping
    std::size_t bytes_ = 0;
};

}  // namespace dravn
