#include "console/table_browser.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "console/browser_loader.h"
#include "foundation/settings_file.h"
#include "foundation/user_interaction.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

constexpr int kBlobType = 252;  // MYSQL_TYPE_BLOB

[[noreturn]] void Refuse(const std::string& text) {
    throw SqlError(0, "HY000", text);
}

std::uint64_t SizeOf(const std::string& text) {
    try {
        return std::stoull(text);
    } catch (...) {
        return 0;
    }
}

}  // namespace

TableBrowser::TableBrowser(Options options, Post post, BrowserListener* listener)
    : options_(std::move(options)),
      post_(std::move(post)),
      listener_(listener),
      alive_(std::make_shared<bool>(true)) {
    options_.connect.foundRows = true;
}

TableBrowser::~TableBrowser() {
    alive_.reset();
    if (loader_) {
        // The loader's statement is interrupted, again should it have been sent just after the
        // kill, until the loader lets go of it: the join below then does not wait for a long count.
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::uint64_t running = loader_->supersede(std::numeric_limits<std::uint64_t>::max());
            if (!running || !connection_.isOpen())
                break;
            try {
                connection_.execute("KILL QUERY " + std::to_string(running));
            } catch (const SqlError&) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        loader_.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and reading

void TableBrowser::close() {
    ++generation_;
    if (loader_) {
        // A count still running for the old query would hold up the new one: interrupt it.
        std::uint64_t running = loader_->supersede(generation_);
        if (running && connection_.isOpen()) {
            try {
                connection_.execute("KILL QUERY " + std::to_string(running));
            } catch (const SqlError&) {
            }
        }
    }
    plan_.reset();
    cache_.clear();
    rowCount_ = 0;
    countKnown_ = false;
    wantedBegin_ = wantedEnd_ = 0;
    focus_ = 0;
    averageRowBytes_ = 0;
    editRow_.reset();
    edits_.clear();
    inserting_ = false;
}

void TableBrowser::open(const BrowserQuery& query) {
    close();
    try {
        load(query);
    } catch (const SqlError& e) {
        // A connection the server dropped (after a long pause, say) is opened afresh once.
        if (!IsConnectionLost(e))
            throw;
        connection_.close();
        load(query);
    }
}

void TableBrowser::load(const BrowserQuery& query) {
    connect();
    BrowserPlan plan = PlanBrowserQuery(connection_, query);
    std::string sql = plan.paging == BrowserPaging::ByKey
                          ? plan.chunkSql(connection_, nullptr, false, options_.firstChunkRows)
                          : plan.offsetSql(0, options_.firstChunkRows);
    SqlCursor cursor = connection_.query(sql);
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
    while (cursor.next()) {
        rows.push_back({cursor.row(), plan.paging == BrowserPaging::ByKey});
        bytes += RowBytes(rows.back());
    }
    ++chunksRead_;
    averageRowBytes_ = rows.empty() ? 0 : bytes / rows.size();
    plan_ = std::make_shared<const BrowserPlan>(std::move(plan));
    rowCount_ = rows.size();
    countKnown_ = rows.size() < options_.firstChunkRows;
    cache_.put(0, std::move(rows));
    if (!countKnown_)
        submitCount();
}

void TableBrowser::refresh() {
    if (!plan_)
        return;
    BrowserQuery query = plan_->query;
    open(query);
}

std::string TableBrowser::selectText() const {
    return plan_ ? BrowserSelectText(plan_->query) : std::string();
}

std::vector<BrowserColumn> TableBrowser::columns() const {
    if (!plan_)
        return {};
    return {plan_->columns.begin(),
            plan_->columns.begin() + static_cast<std::ptrdiff_t>(plan_->shownColumns)};
}

bool TableBrowser::readOnly() const {
    return !plan_ || !plan_->readOnlyReason.empty();
}

std::string TableBrowser::readOnlyReason() const {
    return plan_ ? plan_->readOnlyReason : std::string();
}

std::string TableBrowser::note() const {
    return plan_ ? plan_->note : std::string();
}

bool TableBrowser::loading() const {
    return loader_ && loader_->busy();
}

std::size_t TableBrowser::chunkRows() const {
    if (averageRowBytes_ == 0)
        return options_.firstChunkRows;
    return std::clamp(options_.chunkBytes / averageRowBytes_, options_.minChunkRows, options_.maxChunkRows);
}

void TableBrowser::submitCount() {
    if (!loader_) {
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
    LoadTask task;
    task.kind = LoadTask::Kind::Count;
    task.generation = generation_;
    task.plan = plan_;
    loader_->submit(std::move(task));
}

void TableBrowser::want(std::size_t position) {
    if (!plan_ || position >= rowCount_ || cache_.find(position))
        return;
    if (editRow_ == position || (position >= wantedBegin_ && position < wantedEnd_))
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
    if (!loader_)
        submitCount();  // creates the loader; a second count does no harm
    loader_->submit(std::move(task));
}

void TableBrowser::setRowCount(std::size_t count) {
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
    if (listener_)
        listener_->beginRemoveRows(count, rowCount_ - 1);
    rowCount_ = count;
    cache_.truncate(count);
    if (editRow_ && *editRow_ >= count) {
        editRow_.reset();
        edits_.clear();
        inserting_ = false;
    }
    if (listener_)
        listener_->endRemoveRows();
}

void TableBrowser::apply(LoadResult& result) {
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
        setRowCount(static_cast<std::size_t>(result.count) + (inserting_ ? 1 : 0));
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
// Cells

BrowserCell TableBrowser::cell(std::size_t position, std::size_t column) {
    BrowserCell out;
    if (!plan_ || position >= rowCount_ || column >= plan_->shownColumns)
        return out;
    const SqlRow* values = nullptr;
    bool editing = editRow_ == position;
    if (editing) {
        values = &editOriginal_;
    } else if (const CachedRow* row = cache_.find(position)) {
        values = &row->values;
    } else {
        want(position);
        return out;
    }
    out.loaded = true;
    auto edit = editing ? edits_.find(column) : edits_.end();
    out.edited = edit != edits_.end();
    const SqlValue& value = out.edited ? edit->second : (*values)[column];
    out.sizeOnly = plan_->columns[column].sizeOnly;
    if (out.sizeOnly) {
        if (value)
            out.blobSize = out.edited ? value->size() : SizeOf(*value);
    } else {
        out.value = value;
    }
    return out;
}

const SqlRow& TableBrowser::heldRow(std::size_t position) const {
    if (editRow_ == position)
        return editOriginal_;
    const CachedRow* row = cache_.find(position);
    if (!row)
        Refuse("Rada er ikkje lesen frå tenaren enno.");
    return row->values;
}

SqlValue TableBrowser::cellContents(std::size_t position, std::size_t column) {
    requireOpen();
    connect();
    if (column >= plan_->shownColumns)
        Refuse("Inga slik kolonne.");
    if (editRow_ == position) {
        auto edit = edits_.find(column);
        if (edit != edits_.end())
            return edit->second;
    }
    const SqlRow& row = heldRow(position);
    const BrowserColumn& c = plan_->columns[column];
    if (!c.sizeOnly || !row[column])
        return row[column];
    std::string sql = "SELECT " + QuoteIdentifier(c.name) + " FROM " + plan_->from;
    if (plan_->paging == BrowserPaging::ByKey) {
        sql += plan_->keyCondition(connection_, plan_->keyOf(row));
    } else {
        if (!plan_->query.where.empty())
            sql += " WHERE (" + plan_->query.where + "\n)";
        sql += " LIMIT 1 OFFSET " + std::to_string(position);
    }
    SqlCursor cursor = read(sql);
    if (!cursor.next())
        Refuse("Rada finst ikkje lenger på tenaren.");
    return cursor.row()[0];
}

bool TableBrowser::saveCellToFile(std::size_t position, std::size_t column, const std::string& path,
                                  std::string& error) {
    SqlValue contents = cellContents(position, column);
    if (!contents) {
        error = "Feltet har ingen verdi (NULL).";
        return false;
    }
    return WriteFileAtomically(path, *contents, error);
}

PostOutcome TableBrowser::replaceCell(std::size_t position, std::size_t column, std::string bytes) {
    PostOutcome before = setCell(position, column, std::move(bytes));
    if (before.result == PostResult::RowChanged || before.result == PostResult::RowRemoved)
        return before;
    return post();
}

PostOutcome TableBrowser::replaceCellFromFile(std::size_t position, std::size_t column,
                                              const std::string& path) {
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error))
        Refuse("Kan ikkje lese " + path + ": " + error);
    return replaceCell(position, column, std::move(bytes));
}

// ---------------------------------------------------------------------------------------------
// Editing

void TableBrowser::requireOpen() const {
    if (!plan_)
        Refuse("Ingen tabell er open.");
}

void TableBrowser::requireEditable() const {
    requireOpen();
    if (!plan_->readOnlyReason.empty())
        Refuse(plan_->readOnlyReason);
}

std::optional<std::size_t> TableBrowser::editedRow() const {
    return editRow_;
}

void TableBrowser::connect() {
    if (!connection_.isOpen())
        connection_.open(options_.connect);
}

SqlCursor TableBrowser::read(const std::string& sql) {
    try {
        return connection_.query(sql);
    } catch (const SqlError& e) {
        if (IsConnectionLost(e))
            connection_.close();  // the next action connects afresh
        throw;
    }
}

void TableBrowser::secretsOf(std::vector<std::string>& secrets, std::size_t column,
                             const SqlValue& value) const {
    if (!value || value->empty() || !IsSecretName(plan_->columns[column].name))
        return;
    secrets.push_back(*value);
    secrets.push_back(connection_.escape(*value));
}

std::uint64_t TableBrowser::execute(const std::string& sql, const std::vector<std::string>& secrets) {
    if (options_.log) {
        // Blob literals can be megabytes: the log gets the start of the statement.
        constexpr std::size_t kLogged = 2000;
        const std::string logged = HideInStatement(sql, secrets);
        options_.log("RunSQL: " + (logged.size() > kLogged ? logged.substr(0, kLogged) + " ..." : logged));
    }
    try {
        return connection_.execute(sql);
    } catch (const SqlError& e) {
        // Not sent again (it may have been done); the next action connects afresh.
        if (IsConnectionLost(e))
            connection_.close();
        throw;
    }
}

PostOutcome TableBrowser::setCell(std::size_t position, std::size_t column, SqlValue value) {
    requireEditable();
    if (position >= rowCount_ || column >= plan_->shownColumns)
        Refuse("Inga slik celle.");
    if (editRow_ && *editRow_ != position) {
        PostOutcome outcome = post();
        if (outcome.result == PostResult::RowChanged || outcome.result == PostResult::RowRemoved)
            return outcome;
    }
    if (!editRow_) {
        const CachedRow* row = cache_.find(position);
        if (!row)
            Refuse("Rada er ikkje lesen frå tenaren enno.");
        editOriginal_ = row->values;
        editAnchored_ = row->anchored;
        editRow_ = position;
    }
    const SqlValue& original = editOriginal_[column];
    if (!inserting_ && !plan_->columns[column].sizeOnly && value == original)
        edits_.erase(column);  // back to the value as read: nothing to write
    else
        edits_[column] = std::move(value);
    return {};
}

PostOutcome TableBrowser::insertRow(std::size_t position) {
    requireEditable();
    if (editRow_) {
        PostOutcome outcome = post();
        if (outcome.result == PostResult::RowChanged || outcome.result == PostResult::RowRemoved)
            return outcome;
    }
    position = std::min(position, rowCount_);
    if (listener_)
        listener_->beginInsertRows(position, position);
    CachedRow empty{SqlRow(plan_->columns.size()), false};
    cache_.insert(position, empty);
    ++rowCount_;
    movedRows();
    editRow_ = position;
    editOriginal_ = empty.values;
    editAnchored_ = false;
    inserting_ = true;
    edits_.clear();
    if (listener_)
        listener_->endInsertRows();
    return {};
}

void TableBrowser::cancel() {
    if (!editRow_)
        return;
    std::size_t position = *editRow_;
    if (inserting_) {
        dropRow(position);
        return;
    }
    editRow_.reset();
    edits_.clear();
    if (listener_)
        listener_->rowsChanged(position, position);
}

void TableBrowser::movedRows() {
    // A chunk on its way was asked for by the old positions (apply drops it); it is asked again.
    ++layout_;
    wantedBegin_ = wantedEnd_ = 0;
}

void TableBrowser::dropRow(std::size_t position) {
    if (editRow_ == position) {
        editRow_.reset();
        edits_.clear();
        inserting_ = false;
    } else if (editRow_ && *editRow_ > position) {
        --*editRow_;
    }
    if (listener_)
        listener_->beginRemoveRows(position, position);
    cache_.erase(position);
    --rowCount_;
    movedRows();
    if (listener_)
        listener_->endRemoveRows();
}

PostOutcome TableBrowser::post() {
    if (!editRow_)
        return {};
    requireEditable();
    connect();
    return inserting_ ? postInsert() : postUpdate();
}

bool TableBrowser::reloadRow(std::size_t position, const SqlRow& key, bool anchored) {
    SqlCursor cursor = read(plan_->rowSql(connection_, key));
    if (!cursor.next())
        return false;
    cache_.put(position, {CachedRow{cursor.row(), anchored}});
    if (listener_)
        listener_->rowsChanged(position, position);
    return true;
}

PostOutcome TableBrowser::postUpdate() {
    const std::size_t position = *editRow_;
    const SqlRow key = plan_->keyOf(editOriginal_);
    SqlRow newKey = key;
    std::string set;
    std::string unchanged;
    std::vector<std::string> secrets;
    for (const auto& [column, value] : edits_) {
        const BrowserColumn& c = plan_->columns[column];
        secretsOf(secrets, column, value);
        secretsOf(secrets, column, editOriginal_[column]);
        set += (set.empty() ? "" : ",") + QuoteIdentifier(c.name) + "=" +
               SqlLiteral(connection_, c.column, value);
        // Written only if the column still holds what was read.
        unchanged += " AND " + SameValueCondition(connection_, c, editOriginal_[column]);
        for (std::size_t k = 0; k < plan_->keyColumns.size(); ++k) {
            if (plan_->keyColumns[k] == column)
                newKey[k] = value;
        }
    }
    if (set.empty()) {
        editRow_.reset();
        return {};
    }
    std::string where = plan_->keyCondition(connection_, key);
    if (plan_->updatedColumn >= 0) {
        std::size_t u = static_cast<std::size_t>(plan_->updatedColumn);
        where += " AND " + SameValueCondition(connection_, plan_->columns[u], editOriginal_[u]);
    }
    std::uint64_t matched = execute("UPDATE " + plan_->from + " SET " + set + where + unchanged, secrets);
    if (matched == 0)
        return reportConflict(position, key, false);
    editRow_.reset();
    edits_.clear();
    // A row whose key changed no longer sorts where it stands, so it anchors no chunk.
    if (!reloadRow(position, newKey, editAnchored_ && newKey == key) && listener_)
        listener_->rowsChanged(position, position);
    return {PostResult::Written, {}};
}

PostOutcome TableBrowser::postInsert() {
    const std::size_t position = *editRow_;
    std::string names;
    std::string values;
    std::vector<std::string> secrets;
    for (const auto& [column, value] : edits_) {
        const BrowserColumn& c = plan_->columns[column];
        secretsOf(secrets, column, value);
        names += (names.empty() ? "" : ",") + QuoteIdentifier(c.name);
        values += (values.empty() ? "" : ",") + SqlLiteral(connection_, c.column, value);
    }
    execute("INSERT INTO " + plan_->from + " (" + names + ") VALUES (" + values + ")", secrets);
    // The new row's key: as typed, or the number the server gave it.
    SqlRow key;
    bool known = true;
    for (std::size_t k : plan_->keyColumns) {
        auto edit = edits_.find(k);
        if (edit != edits_.end() && edit->second)
            key.push_back(edit->second);
        else if (plan_->columns[k].column.isAutoIncrement)
            key.push_back(std::to_string(connection_.lastInsertId()));
        else
            known = false;
    }
    SqlRow shown = editOriginal_;
    for (const auto& [column, value] : edits_)
        shown[column] = value;
    editRow_.reset();
    edits_.clear();
    inserting_ = false;
    if (!known || !reloadRow(position, key, false)) {
        cache_.put(position, {CachedRow{shown, false}});
        if (listener_)
            listener_->rowsChanged(position, position);
    }
    return {PostResult::Written, {}};
}

PostOutcome TableBrowser::reportConflict(std::size_t position, const SqlRow& key, bool removing) {
    bool exists = read("SELECT 1 FROM " + plan_->from + plan_->keyCondition(connection_, key)).next();
    if (exists) {
        // Show what the server holds now; the edits stay, to be posted again or cancelled.
        if (editRow_ == position) {
            SqlCursor cursor = read(plan_->rowSql(connection_, key));
            if (cursor.next())
                editOriginal_ = cursor.row();
        }
        reloadRow(position, key, cache_.find(position) ? cache_.find(position)->anchored : editAnchored_);
        if (listener_)
            listener_->rowsChanged(position, position);
        return {PostResult::RowChanged,
                removing
                    ? "Rada er endra av nokon annan sidan ho vart lesen, så ho er ikkje sletta. Grida viser "
                      "no verdiane på tenaren."
                    : "Rada er endra av nokon annan sidan ho vart lesen, så endringa di er ikkje skriven. "
                      "Grida viser no verdiane på tenaren; lagre på nytt for å skrive endringa di over dei, "
                      "eller avbryt."};
    }
    dropRow(position);
    return {PostResult::RowRemoved, removing
                                        ? "Rada var alt sletta på tenaren."
                                        : "Rada er sletta på tenaren sidan ho vart lesen, så endringa di "
                                          "er ikkje skriven."};
}

bool TableBrowser::deleteRow(std::size_t position, UserInteraction& ui, PostOutcome* outcome) {
    if (inserting_ && editRow_ == position) {
        cancel();
        return true;
    }
    requireEditable();
    if (position >= rowCount_)
        Refuse("Inga slik rad.");
    if (!ui.askYesNo("Vil du slette denne rada?", false))
        return false;
    connect();
    // The row as read, also when it was being edited (its edits go with it).
    const SqlRow row = heldRow(position);
    const SqlRow key = plan_->keyOf(row);
    if (editRow_ == position) {
        editRow_.reset();
        edits_.clear();
    }
    // Deleted only while the row is as it was read: every value read, `updated` among them
    // (which alone would miss a change made within the same second).
    std::string where = plan_->keyCondition(connection_, key);
    std::vector<std::string> secrets;
    for (std::size_t i = 0; i < plan_->columns.size(); ++i) {
        secretsOf(secrets, i, row[i]);
        where += " AND " + SameValueCondition(connection_, plan_->columns[i], row[i]);
    }
    PostOutcome result{PostResult::Written, {}};
    if (execute("DELETE FROM " + plan_->from + where, secrets) == 0) {
        result = reportConflict(position, key, true);
    } else {
        dropRow(position);
    }
    if (outcome)
        *outcome = result;
    return true;
}

}  // namespace dravn
