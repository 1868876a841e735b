/*
 * Holds browsed rows as a vector of runs sorted by start position and never overlapping, each run
 * a deque of consecutive rows, together with a running byte total. put, insert, erase and truncate
 * change the runs and bytes_, and put, insert and erase then call join to merge touching runs and
 * drop empty ones. join keeps the layout that runAt's binary search relies on. cut removes a range
 * without shifting any other position, whereas insert and erase shift every later run by one.
 * evict trims rows from the outer ends only, which the deque makes cheap at either end.
 */
#include "console/row_cache.h"

#include <algorithm>
#include <iterator>

namespace dravn {

std::size_t RowBytes(const CachedRow& row) {
    // This is an estimate: the row object, the capacity of its value vector, and the heap buffer
    // of each longer string plus its terminator.
    std::size_t bytes = sizeof(CachedRow) + row.values.capacity() * sizeof(SqlValue);
    for (const SqlValue& v : row.values) {
        // Short texts live inside the string object itself.
        if (v && v->capacity() > 15)
            bytes += v->capacity() + 1;
    }
    return bytes;
}

std::size_t RowCache::runAt(std::size_t position) const {
    // upper_bound finds the first run starting after position, so only the run before it can hold
    // position. With runs [0,10) and [20,25), position 22 gives run 1, and position 15 fails
    // because 15 >= 10.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), position,
                               [](std::size_t p, const Run& r) { return p < r.begin; });
    if (it == runs_.begin())
        return runs_.size();
    --it;
    return position < it->end() ? static_cast<std::size_t>(it - runs_.begin()) : runs_.size();
}

const CachedRow* RowCache::find(std::size_t position) const {
    std::size_t r = runAt(position);
    return r < runs_.size() ? &runs_[r].rows[position - runs_[r].begin] : nullptr;
}

// For example, a run [10,20) with cut(13,16) gives from = 3 and to = 6. The bytes of rows 3 to 5
// are subtracted, rows 6 to 9 become a run starting at 16, and [10,13) stays.
void RowCache::cut(std::size_t begin, std::size_t end) {
    std::vector<Run> kept;
    // One extra slot is reserved because a single cut splits at most one run in two.
    kept.reserve(runs_.size() + 1);
    for (Run& run : runs_) {
        if (run.end() <= begin || run.begin >= end) {
            kept.push_back(std::move(run));
            continue;
        }
        // Rows of the run before and after the cut stay; those inside go.
        std::size_t from = std::max(begin, run.begin) - run.begin;
        std::size_t to = std::min(end, run.end()) - run.begin;
        for (std::size_t i = from; i < to; ++i)
            bytes_ -= RowBytes(run.rows[i]);
        Run after;
        after.begin = run.begin + to;
        after.rows.assign(std::make_move_iterator(run.rows.begin() + static_cast<std::ptrdiff_t>(to)),
                          std::make_move_iterator(run.rows.end()));
        run.rows.erase(run.rows.begin() + static_cast<std::ptrdiff_t>(from), run.rows.end());
        if (!run.rows.empty())
            kept.push_back(std::move(run));
        if (!after.rows.empty())
            kept.push_back(std::move(after));
    }
    runs_ = std::move(kept);
}

void RowCache::join() {
    // Runs are sorted, so only neighbours can touch, and one pass merges every pair that does.
    std::vector<Run> joined;
    joined.reserve(runs_.size());
    for (Run& run : runs_) {
        if (run.rows.empty())
            continue;
        if (!joined.empty() && joined.back().end() == run.begin) {
            auto& into = joined.back().rows;
            into.insert(into.end(), std::make_move_iterator(run.rows.begin()),
                        std::make_move_iterator(run.rows.end()));
        } else {
            joined.push_back(std::move(run));
        }
    }
    runs_ = std::move(joined);
}

void RowCache::put(std::size_t position, std::vector<CachedRow> rows) {
    if (rows.empty())
        return;
    // Cutting first removes the replaced rows and their bytes, so bytes_ stays exact.
    cut(position, position + rows.size());
    Run run;
    run.begin = position;
    for (CachedRow& row : rows) {
        bytes_ += RowBytes(row);
        run.rows.push_back(std::move(row));
    }
    auto at = std::upper_bound(runs_.begin(), runs_.end(), position,
                               [](std::size_t p, const Run& r) { return p < r.begin; });
    // Inserting at upper_bound keeps runs_ sorted; join then merges the new run with any neighbour
    // it touches.
    runs_.insert(at, std::move(run));
    join();
}

void RowCache::insert(std::size_t position, CachedRow row) {
    bytes_ += RowBytes(row);
    bool placed = false;
    for (Run& run : runs_) {
        // A position inside a run or just past its end joins that run. Runs that start at or after
        // position move down by one.
        if (!placed && position >= run.begin && position <= run.end()) {
            run.rows.insert(run.rows.begin() + static_cast<std::ptrdiff_t>(position - run.begin),
                            std::move(row));
            placed = true;
        } else if (run.begin >= position) {
            ++run.begin;
        }
    }
    // No run was adjacent, so the row starts a run of its own; the later runs have already been
    // shifted, so its position is free.
    if (!placed) {
        Run run;
        run.begin = position;
        run.rows.push_back(std::move(row));
        auto at = std::upper_bound(runs_.begin(), runs_.end(), position,
                                   [](std::size_t p, const Run& r) { return p < r.begin; });
        runs_.insert(at, std::move(run));
    }
    join();
}

void RowCache::erase(std::size_t position) {
    for (Run& run : runs_) {
        // Erasing an unheld row only shifts later runs up. With runs [0,5) and [6,9), erase(5)
        // moves the second run to 5, and join makes one run [0,8).
        if (position >= run.begin && position < run.end()) {
            auto it = run.rows.begin() + static_cast<std::ptrdiff_t>(position - run.begin);
            bytes_ -= RowBytes(*it);
            run.rows.erase(it);
        } else if (run.begin > position) {
            --run.begin;
        }
    }
    join();
}

void RowCache::truncate(std::size_t size) {
    // Finds the end of the last held row; nothing is cut when all rows already lie below size.
    std::size_t end = 0;
    for (const Run& run : runs_)
        end = std::max(end, run.end());
    if (end > size)
        cut(size, end);
}

void RowCache::clear() {
    runs_.clear();
    bytes_ = 0;
}

void RowCache::missingRange(std::size_t& begin, std::size_t& end) const {
    // Only the ends are narrowed. With held [0,10) and [30,40), the range [5,35) becomes [10,30),
    // and rows held inside the gap still count as missing.
    while (begin < end) {
        std::size_t r = runAt(begin);
        if (r == runs_.size())
            break;
        begin = runs_[r].end();
    }
    while (end > begin) {
        std::size_t r = runAt(end - 1);
        if (r == runs_.size())
            break;
        end = runs_[r].begin;
    }
    // When the held runs cover the whole range, end is set equal to begin.
    if (end < begin)
        end = begin;
}

void RowCache::evict(std::size_t focus, std::size_t budgetBytes) {
    auto distance = [focus](std::size_t p) { return p > focus ? p - focus : focus - p; };
    while (bytes_ > budgetBytes && !runs_.empty()) {
        // The farthest held row is the first of the first run or the last of the last run.
        Run& first = runs_.front();
        Run& last = runs_.back();
        // last.end() - 1 is the last held row, and ties drop the front row. With focus 50 and runs
        // [0,10) and [60,70), the distances are 50 and 19, so row 0 goes first.
        if (distance(first.begin) >= distance(last.end() - 1)) {
            bytes_ -= RowBytes(first.rows.front());
            first.rows.pop_front();
            ++first.begin;
            if (first.rows.empty())
                runs_.erase(runs_.begin());
        } else {
            bytes_ -= RowBytes(last.rows.back());
            last.rows.pop_back();
            if (last.rows.empty())
                runs_.pop_back();
        }
    }
}

std::size_t RowCache::rows() const {
    std::size_t n = 0;
    for (const Run& run : runs_)
        n += run.rows.size();
    return n;
}

}  // namespace dravn
