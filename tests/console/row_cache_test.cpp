// The browser's row cache on its own: runs of held rows by position, the ranges still to read,
// rows inserted and removed in the grid, and the eviction of rows far from the view.
#include "console/row_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravn {
namespace {

// Rows whose single value is their number, so that a row's place can be checked after any move.
std::vector<CachedRow> Numbered(std::size_t first, std::size_t count, std::size_t valueBytes = 0) {
    std::vector<CachedRow> rows;
    for (std::size_t i = first; i < first + count; ++i)
        rows.push_back({{std::to_string(i) + std::string(valueBytes, 'x')}, true});
    return rows;
}

// The held rows as "position=value" (value up to its padding), "-" for a gap, over [0, end).
std::string Held(const RowCache& cache, std::size_t end) {
    std::string out;
    for (std::size_t p = 0; p < end; ++p) {
        const CachedRow* row = cache.find(p);
        if (!out.empty())
            out += ' ';
        out += row ? row->values[0]->substr(0, row->values[0]->find('x')) : "-";
    }
    return out;
}

TEST(RowCache, RunsAndTheRangesStillToRead) {
    RowCache cache;
    cache.put(0, Numbered(0, 3));
    cache.put(6, Numbered(6, 2));
    EXPECT_EQ(Held(cache, 9), "0 1 2 - - - 6 7 -");
    EXPECT_EQ(cache.runs(), 2u);
    cache.put(3, Numbered(3, 3));  // fills the gap: the runs join
    EXPECT_EQ(cache.runs(), 1u);
    cache.put(1, {{{"new"}, true}});  // replaces a held row in place
    EXPECT_EQ(Held(cache, 9), "0 new 2 3 4 5 6 7 -");
    EXPECT_EQ(cache.rows(), 8u);

    struct Case {
        std::size_t begin, end, wantBegin, wantEnd;
    };
    RowCache gaps;
    gaps.put(10, Numbered(10, 10));  // held: [10, 20)
    for (Case c : {Case{0, 10, 0, 10}, Case{5, 15, 5, 10}, Case{15, 30, 20, 30}, Case{12, 18, 20, 20},
                   Case{0, 30, 0, 30}}) {
        std::size_t b = c.begin, e = c.end;
        gaps.missingRange(b, e);
        EXPECT_EQ(b, c.wantBegin) << c.begin << ".." << c.end;
        EXPECT_EQ(e, c.wantEnd) << c.begin << ".." << c.end;
    }
}

TEST(RowCache, InsertAndEraseMoveTheRowsAfterThem) {
    RowCache cache;
    cache.put(0, Numbered(0, 3));
    cache.put(5, Numbered(5, 2));
    cache.insert(1, {{"ins"}, false});
    EXPECT_EQ(Held(cache, 8), "0 ins 1 2 - - 5 6");
    cache.erase(4);  // a row not held: the rows after it still move up
    EXPECT_EQ(Held(cache, 8), "0 ins 1 2 - 5 6 -");
    cache.erase(1);
    EXPECT_EQ(Held(cache, 8), "0 1 2 - 5 6 - -");
    cache.insert(3, {{"end"}, false});  // at the end of a run: the run grows, the gap moves down
    EXPECT_EQ(Held(cache, 8), "0 1 2 end - 5 6 -");
    EXPECT_EQ(cache.runs(), 2u);
    cache.truncate(2);
    EXPECT_EQ(Held(cache, 8), "0 1 - - - - - -");
    std::size_t bytes = 0;
    for (std::size_t p = 0; p < 2; ++p)
        bytes += RowBytes(*cache.find(p));
    EXPECT_EQ(cache.bytes(), bytes);  // the count of bytes follows every change
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(cache.rows(), 0u);
}

TEST(RowCache, EvictionDropsTheRowsFarthestFromTheView) {
    RowCache cache;
    cache.put(0, Numbered(0, 100, 100));
    cache.put(1000, Numbered(1000, 100, 100));
    const std::size_t perRow = RowBytes(*cache.find(0));
    ASSERT_GT(perRow, 100u);
    // The view at 1050: the first run goes first, then the far ends of the second.
    cache.evict(1050, 60 * perRow);
    EXPECT_LE(cache.bytes(), 60 * perRow);
    EXPECT_EQ(cache.find(50), nullptr);
    EXPECT_EQ(cache.find(99), nullptr);
    for (std::size_t p = 1025; p < 1075; ++p)
        ASSERT_NE(cache.find(p), nullptr) << p;
    EXPECT_EQ(cache.find(1000), nullptr);
    EXPECT_EQ(cache.find(1099), nullptr);
    // Within the budget nothing goes.
    const std::size_t held = cache.rows();
    cache.evict(0, 60 * perRow);
    EXPECT_EQ(cache.rows(), held);
    cache.evict(0, 0);
    EXPECT_EQ(cache.rows(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace dravn
