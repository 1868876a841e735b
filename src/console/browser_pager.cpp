#include "console/browser_pager.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "console/browser_loader.h"

namespace dravn {

namespace {

constexpr int kBlobType = 252;  // MYSQL_TYPE_BLOB

}  // namespace

BrowserPager::BrowserPager(PagerOptions options, Post post, BrowserListener* listener)
    : options_(std::move(options)),
      post_(std::move(post)),
      listener_(listener),
      alive_(std::make_shared<bool>(true)) {}

BrowserPager::~BrowserPager() {
    alive_.reset();
    loader_.reset();
}

void BrowserPager::stop(const std::function<void(std::uint64_t)>& killer) {
    alive_.reset();
    if (!loader_)
        return;
    // The loader's statement is interrupted, again should it have been sent just after the kill,
    // until the loader lets go of it: the join then does not wait for a long count.
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::uint64_t running = loader_->supersede(std::numeric_limits<std::uint64_t>::max());
        if (!running)
            break;
        try {
            killer(running);
        } catch (const SqlError&) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    loader_.reset();
}

void BrowserPager::close(const std::function<void(std::uint64_t)>& killer) {
    ++generation_;
    if (loader_) {
        // A count still running for the old query would hold up the new one: interrupt it.
        if (std::uint64_t running = loader_->supersede(generation_)) {
            try {
                killer(running);
            } catch (const SqlError&) {
            }
        }
    }
    plan_.reset();
    cache_.clear();
    rowCount_ = 0;
    countKnown_ = false;
    cut_ = false;
    unwritten_ = 0;
    wantedBegin_ = wantedEnd_ = 0;
    focus_ = 0;
    averageRowBytes_ = 0;
}

void BrowserPager::open(SqlConnection& connection, const BrowserQuery& query) {
    BrowserPlan plan = PlanBrowserQuery(connection, query);
    const bool whole = plan.paging == BrowserPaging::Whole;
    std::string sql;
    if (plan.paging == BrowserPaging::ByKey)
        sql = plan.chunkSql(connection, nullptr, false, options_.firstChunkRows);
    else if (whole)
        sql = plan.wholeSql();
    else
        sql = plan.offsetSql(0, options_.firstChunkRows);
    SqlCursor cursor = connection.query(sql, whole ? Fetch::Streamed : Fetch::Buffered);
    const std::vector<SqlColumn>& read = cursor.columns();
    if (plan.columns.empty()) {
        // A column list as typed: the columns are what the server returns.
        for (const SqlColumn& column : read)
            plan.columns.push_back({column.name, column, false, {}, false});
        plan.shownColumns = plan.columns.size();
    } else {
        for (std::size_t i = 0; i < plan.columns.size() && i < read.size(); ++i) {
            SqlColumn column = read[i];
            if (plan.columns[i].sizeOnly) {
                // Read as OCTET_LENGTH; written as the blob it is.
                column.kind = SqlKind::String;
                column.isBinary = true;
                column.nativeType = kBlobType;
                column.orgName = plan.columns[i].name;
            }
            plan.columns[i].column = column;
        }
    }
    std::vector<CachedRow> rows;
    std::size_t bytes = 0;
    const bool anchored = plan.paging == BrowserPaging::ByKey;
    bool cut = false;
    while (cursor.next()) {
        rows.push_back({cursor.row(), anchored});
        bytes += RowBytes(rows.back());
        if (whole && bytes > options_.cacheBytes) {
            // The rest would not fit the memory budget; the connection is let go rather than the
            // rest of the result read.
            cut = true;
            break;
        }
    }
    if (cut) {
        connection.cancel();
        cursor.close();
        connection.close();
    }
    ++chunksRead_;
    averageRowBytes_ = rows.empty() ? 0 : bytes / rows.size();
    plan_ = std::make_shared<const BrowserPlan>(std::move(plan));
    rowCount_ = rows.size();
    countKnown_ = whole || rows.size() < options_.firstChunkRows;
    cut_ = cut;
    cache_.put(0, std::move(rows));
    if (!countKnown_)
        submitCount();
}

bool BrowserPager::loading() const {
    return loader_ && loader_->busy();
}

std::size_t BrowserPager::chunkRows() const {
    if (averageRowBytes_ == 0)
        return options_.firstChunkRows;
    return std::clamp(options_.chunkBytes / averageRowBytes_, options_.minChunkRows, options_.maxChunkRows);
}

void BrowserPager::ensureLoader() {
    if (loader_)
        return;
    std::weak_ptr<bool> alive = alive_;
    Post post = post_;
    loader_ = std::make_unique<BrowserLoader>(options_.connect, [this, alive, post](LoadResult result) {
        auto shared = std::make_shared<LoadResult>(std::move(result));
        post([this, alive, shared] {
            if (alive.lock())
                apply(*shared);
        });
    });
}

void BrowserPager::submitCount() {
    ensureLoader();
    LoadTask task;
    task.kind = LoadTask::Kind::Count;
    task.generation = generation_;
    task.plan = plan_;
    loader_->submit(std::move(task));
}

void BrowserPager::want(std::size_t position) {
    if (!plan_ || position >= rowCount_ || cache_.find(position))
        return;
    if (plan_->paging == BrowserPaging::Whole || (position >= wantedBegin_ && position < wantedEnd_))
        return;
    const std::size_t n = chunkRows();
    std::size_t begin = position > n / 2 ? position - n / 2 : 0;
    std::size_t end = std::min(begin + n, rowCount_);
    cache_.missingRange(begin, end);
    // Going down the table: a whole chunk from the first row not held.
    end = std::min(begin + n, rowCount_);
    cache_.missingRange(begin, end);
    if (begin >= end)
        return;

    LoadTask task;
    task.kind = LoadTask::Kind::Chunk;
    task.generation = generation_;
    task.layout = layout_;
    task.plan = plan_;
    task.first = begin;
    task.rows = end - begin;
    if (plan_->paging == BrowserPaging::ByKey) {
        // The chunk follows the nearest held row before it that sorts where it stands: rows out of
        // key order just before it (inserted there, or with their key edited) are stepped over,
        // lest the rows between their key and the key order's next be skipped.
        std::size_t back = begin;
        const CachedRow* before = nullptr;
        while (back > 0 && (before = cache_.find(back - 1)) && !before->anchored)
            --back;
        if (back == 0) {
            task.start = LoadTask::Start::First;
        } else if (before && before->anchored) {
            task.start = LoadTask::Start::After;
            task.key = plan_->keyOf(before->values);
        } else {
            task.start = LoadTask::Start::Jump;
            task.fromEnd = countKnown_ && begin > rowCount_ / 2 && begin < rowCount_;
            task.rowCount = rowCount_;
        }
    }
    wantedBegin_ = begin;
    wantedEnd_ = end;
    focus_ = position;
    ensureLoader();
    loader_->submit(std::move(task));
}

void BrowserPager::setRowCount(std::size_t count) {
    if (count == rowCount_)
        return;
    if (count > rowCount_) {
        if (listener_)
            listener_->beginInsertRows(rowCount_, count - 1);
        rowCount_ = count;
        if (listener_)
            listener_->endInsertRows();
        return;
    }
    if (onCut_)
        onCut_(count);
    if (listener_)
        listener_->beginRemoveRows(count, rowCount_ - 1);
    rowCount_ = count;
    cache_.truncate(count);
    if (listener_)
        listener_->endRemoveRows();
}

void BrowserPager::apply(LoadResult& result) {
    if (result.task.generation != generation_ || !plan_)
        return;
    if (result.task.kind == LoadTask::Kind::Chunk && result.task.layout != layout_) {
        // Rows were inserted or removed in the grid since the chunk was asked for, so its
        // positions have moved: it is dropped, and the grid asks again for what it still lacks.
        std::size_t first = result.task.first;
        if (first < rowCount_ && listener_)
            listener_->rowsChanged(first, std::min(first + result.task.rows, rowCount_) - 1);
        return;
    }
    if (result.task.kind == LoadTask::Kind::Chunk && result.task.first == wantedBegin_)
        wantedBegin_ = wantedEnd_ = 0;
    if (result.error) {
        if (listener_)
            listener_->loadFailed(result.error->what());
        return;
    }
    if (result.task.kind == LoadTask::Kind::Count) {
        countKnown_ = true;
        setRowCount(static_cast<std::size_t>(result.count) + unwritten_);
        return;
    }
    ++chunksRead_;
    const std::size_t first = result.task.first;
    std::vector<CachedRow> rows;
    std::size_t bytes = 0;
    for (SqlRow& values : result.rows) {
        rows.push_back({std::move(values), plan_->paging == BrowserPaging::ByKey});
        bytes += RowBytes(rows.back());
    }
    if (!rows.empty())
        averageRowBytes_ = std::max<std::size_t>(1, (averageRowBytes_ + bytes / rows.size()) / 2);
    const std::size_t got = rows.size();
    // Rows that do not fit the grid any more (others added rows meanwhile) wait for a refresh.
    std::size_t fits = first < rowCount_ ? std::min(got, rowCount_ - first) : 0;
    rows.resize(fits);
    cache_.put(first, std::move(rows));
    if (fits && listener_)
        listener_->rowsChanged(first, first + fits - 1);
    if (result.reachedEnd && countKnown_ && first + got < rowCount_) {
        // The query has fewer rows than were counted: others removed rows meanwhile.
        setRowCount(first + got);
    }
    cache_.evict(focus_, options_.cacheBytes);
}

// ---------------------------------------------------------------------------------------------
// Changes made by the row editor

void BrowserPager::replace(std::size_t position, CachedRow row) {
    cache_.put(position, {std::move(row)});
    if (listener_)
        listener_->rowsChanged(position, position);
}

void BrowserPager::touch(std::size_t position) {
    if (listener_ && position < rowCount_)
        listener_->rowsChanged(position, position);
}

void BrowserPager::movedRows() {
    // A chunk on its way was asked for by the old positions (apply drops it); it is asked again.
    ++layout_;
    wantedBegin_ = wantedEnd_ = 0;
}

void BrowserPager::insert(std::size_t position, CachedRow row) {
    position = std::min(position, rowCount_);
    if (listener_)
        listener_->beginInsertRows(position, position);
    cache_.insert(position, std::move(row));
    ++rowCount_;
    movedRows();
    if (listener_)
        listener_->endInsertRows();
}

void BrowserPager::remove(std::size_t position) {
    if (listener_)
        listener_->beginRemoveRows(position, position);
    cache_.erase(position);
    --rowCount_;
    movedRows();
    if (listener_)
        listener_->endRemoveRows();
}

}  // namespace dravn
