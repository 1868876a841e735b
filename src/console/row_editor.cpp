/*
 * Builds the guarded UPDATE, INSERT and DELETE statements and implements RowEditor, which holds at
 * most one edited row between the grid (BrowserPager) and the server (BrowserConnection). setCell
 * and insertRow start an edit, posting any other edited row first. post chooses postInsert or
 * postUpdate. A statement that matches no row goes to reportConflict, which either shows the
 * server's current row or drops it. After a write the row is read again by its key, so the grid
 * shows what the server holds. save and restore let replaceCell undo an edit whose write fails.
 */
#include "console/row_editor.h"

#include "console/value_text.h"
#include "foundation/user_interaction.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

[[noreturn]] void Refuse(const std::string& text) {
    // Refusals carry error number 0 and SQLSTATE HY000, so callers catch them like server errors.
    throw SqlError(0, "HY000", text);
}

// A limit as a person reads it: "16 MB" for a whole number of megabytes.
std::string LimitText(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1024 * 1024;
    // For example, 16777216 bytes gives "16 MB", while 1.5 MB is not a whole number of megabytes
    // and falls to ByteSizeText.
    if (bytes >= kMegabyte && bytes % kMegabyte == 0)
        return std::to_string(bytes / kMegabyte) + " MB";
    return ByteSizeText(bytes);
}

}  // namespace

std::string GuardedUpdateSql(const SqlConnection& c, const BrowserPlan& plan, const SqlRow& original,
                             const RowEdits& edits) {
    std::string set;
    std::string unchanged;
    for (const auto& [column, value] : edits) {
        const BrowserColumn& bc = plan.columns[column];
        set += (set.empty() ? "" : ",") + QuoteIdentifier(bc.name) + "=" + SqlLiteral(c, bc.column, value);
        // Written only if the column still holds what was read.
        unchanged += " AND " + SameValueCondition(c, bc, original[column]);
    }
    std::string where = plan.keyCondition(c, plan.keyOf(original));
    // A negative updatedColumn means the plan has no such column, and only the key and the edited
    // columns' values guard the write.
    if (plan.updatedColumn >= 0) {
        const auto u = static_cast<std::size_t>(plan.updatedColumn);
        where += " AND " + SameValueCondition(c, plan.columns[u], original[u]);
    }
    return "UPDATE " + plan.from + " SET " + set + where + unchanged;
}

std::string InsertRowSql(const SqlConnection& c, const BrowserPlan& plan, const RowEdits& edits) {
    std::string names;
    std::string values;
    for (const auto& [column, value] : edits) {
        const BrowserColumn& bc = plan.columns[column];
        names += (names.empty() ? "" : ",") + QuoteIdentifier(bc.name);
        values += (values.empty() ? "" : ",") + SqlLiteral(c, bc.column, value);
    }
    // Only edited columns are named. With no edits the statement is "INSERT INTO ... () VALUES
    // ()", a row of defaults.
    return "INSERT INTO " + plan.from + " (" + names + ") VALUES (" + values + ")";
}

std::string GuardedDeleteSql(const SqlConnection& c, const BrowserPlan& plan, const SqlRow& row) {
    // Every value read, `updated` among them (which alone would miss a change made within the same
    // second).
    std::string where = plan.keyCondition(c, plan.keyOf(row));
    // The loop runs over every column of the plan, so the row must hold a value for each of them.
    for (std::size_t i = 0; i < plan.columns.size(); ++i)
        where += " AND " + SameValueCondition(c, plan.columns[i], row[i]);
    return "DELETE FROM " + plan.from + where;
}

std::string TooLargeText(const std::string& subject, std::uint64_t limit, std::uint64_t size) {
    return subject + " er større enn tenaren tek imot (" + LimitText(limit) + "): ho vert " +
           ByteSizeText(size) +
           " å sende. Ingenting er sendt, og feltet og rada er som før. (Grensa er tenaren sin "
           "max_allowed_packet.)";
}

const SqlValue* RowEditor::edit(std::size_t position, std::size_t column) const {
    // Answers only for the row being edited; an empty row_ never equals a position.
    if (row_ != position)
        return nullptr;
    auto it = edits_.find(column);
    return it == edits_.end() ? nullptr : &it->second;
}

const BrowserPlan& RowEditor::requireEditable() const {
    const BrowserPlan* plan = pager_.plan();
    if (!plan)
        Refuse("Ingen tabell er open.");
    if (!plan->readOnlyReason.empty())
        Refuse(plan->readOnlyReason);
    return *plan;
}

void RowEditor::secretsOf(std::vector<std::string>& secrets, std::size_t column,
                          const SqlValue& value) const {
    // NULL and empty values, and columns not named like a secret, add nothing.
    if (!value || value->empty() || !IsSecretName(pager_.plan()->columns[column].name))
        return;
    secrets.push_back(*value);
    secrets.push_back(connection_.raw().escape(*value));
}

void RowEditor::reset() {
    row_.reset();
    original_.clear();
    edits_.clear();
    inserting_ = false;
    conflicted_.clear();
}

void RowEditor::cutAt(std::size_t count) {
    // An edited row at or past the new end is discarded along with its unposted edits.
    if (row_ && *row_ >= count)
        reset();
}

RowEditor::State RowEditor::save() const {
    return {row_, original_, anchored_, edits_, inserting_, conflicted_};
}

void RowEditor::restore(State state) {
    row_ = state.row;
    original_ = std::move(state.original);
    anchored_ = state.anchored;
    edits_ = std::move(state.edits);
    inserting_ = state.inserting;
    conflicted_ = std::move(state.conflicted);
}

PostOutcome RowEditor::setCell(std::size_t position, std::size_t column, SqlValue value) {
    const BrowserPlan& plan = requireEditable();
    // Only the shown columns can be set, even where the plan holds more columns.
    if (position >= pager_.rowCount() || column >= plan.shownColumns)
        Refuse("Inga slik celle.");
    if (row_ && *row_ != position) {
        PostOutcome outcome = post();
        // A Written or Nothing outcome lets the new edit go ahead. A conflict stops it so the user
        // sees the message before anything else changes.
        if (outcome.result == PostResult::RowChanged || outcome.result == PostResult::RowRemoved)
            return outcome;
    }
    if (!row_) {
        // The first edit of a row captures its values as read; they guard the UPDATE later.
        const CachedRow* row = pager_.row(position);
        if (!row)
            Refuse("Rada er ikkje lesen frå tenaren enno.");
        original_ = row->values;
        anchored_ = row->anchored;
        row_ = position;
    }
    // What the user now sets is seen in the cell again.
    conflicted_.erase(column);
    const SqlValue& was = original_[column];
    // A size-only column holds its size rather than its contents, so equality with it proves
    // nothing and the edit is kept. A new row keeps every edit, even one equal to its all-NULL
    // original, so that the INSERT names the column.
    if (!inserting_ && !plan.columns[column].sizeOnly && value == was)
        edits_.erase(column);  // back to the value as read: nothing to write
    else
        edits_[column] = std::move(value);
    return {};
}

PostOutcome RowEditor::insertRow(std::size_t position) {
    const BrowserPlan& plan = requireEditable();
    if (row_) {
        PostOutcome outcome = post();
        if (outcome.result == PostResult::RowChanged || outcome.result == PostResult::RowRemoved)
            return outcome;
    }
    // A position past the end appends the new row.
    position = std::min(position, pager_.rowCount());
    CachedRow empty{SqlRow(plan.columns.size()), false};
    // The grid is told of the new row while the rows around it still show what they showed.
    reset();
    pager_.setUnwrittenRows(1);
    pager_.insert(position, empty);
    row_ = position;
    original_ = std::move(empty.values);
    anchored_ = false;
    inserting_ = true;
    return {};
}

void RowEditor::cancel() {
    if (!row_)
        return;
    const std::size_t position = *row_;
    // Cancelling an insert removes the unwritten row. Cancelling an update drops the edits, and
    // touch redraws the row's values as read.
    if (inserting_) {
        dropRow(position);
        return;
    }
    reset();
    pager_.touch(position);
}

void RowEditor::dropRow(std::size_t position) {
    if (row_ == position) {
        reset();
        pager_.setUnwrittenRows(0);
    } else if (row_ && *row_ > position) {
        --*row_;
    }
    pager_.remove(position);
}

PostOutcome RowEditor::post(const std::string& subject, std::uint64_t packetLimit) {
    if (!row_)
        return {};
    requireEditable();
    connection_.open();
    return inserting_ ? postInsert(subject, packetLimit) : postUpdate(subject, packetLimit);
}

void RowEditor::checkSize(const std::string& sql, const std::string& subject, std::uint64_t packetLimit) {
    // The server drops the connection on a longer statement ("Server has gone away").
    const std::uint64_t limit = connection_.packetLimit(packetLimit);
    // Leaves a 64-byte margin. With a limit of 16777216, a statement of 16777160 bytes is refused,
    // since 16777224 exceeds the limit.
    if (sql.size() + 64 > limit)
        Refuse(TooLargeText(subject, limit, sql.size()));
}

bool RowEditor::reloadRow(std::size_t position, const SqlRow& key, bool anchored) {
    SqlCursor cursor = connection_.read(pager_.plan()->rowSql(connection_.raw(), key));
    // No row under the key: the caller decides what the grid shows instead.
    if (!cursor.next())
        return false;
    pager_.replace(position, CachedRow{cursor.row(), anchored});
    return true;
}

PostOutcome RowEditor::postUpdate(const std::string& subject, std::uint64_t packetLimit) {
    const BrowserPlan& plan = *pager_.plan();
    const std::size_t position = *row_;
    // The key as read locates the row for the WHERE. newKey follows edited key columns so that the
    // reload finds the row under its new key.
    const SqlRow key = plan.keyOf(original_);
    if (edits_.empty()) {
        reset();
        return {};
    }
    SqlRow newKey = key;
    std::vector<std::string> secrets;
    for (const auto& [column, value] : edits_) {
        secretsOf(secrets, column, value);
        secretsOf(secrets, column, original_[column]);
        for (std::size_t k = 0; k < plan.keyColumns.size(); ++k) {
            if (plan.keyColumns[k] == column)
                newKey[k] = value;
        }
    }
    const std::string sql = GuardedUpdateSql(connection_.raw(), plan, original_, edits_);
    checkSize(sql, subject, packetLimit);
    // A count of 0 means the key or a guarded value no longer matches.
    if (connection_.execute(sql, secrets) == 0)
        return reportConflict(position, key, false);
    const bool anchored = anchored_ && newKey == key;
    reset();
    // A row whose key changed no longer sorts where it stands, so it anchors no chunk.
    if (!reloadRow(position, newKey, anchored))
        pager_.touch(position);
    return {PostResult::Written, {}};
}

PostOutcome RowEditor::postInsert(const std::string& subject, std::uint64_t packetLimit) {
    const BrowserPlan& plan = *pager_.plan();
    const std::size_t position = *row_;
    std::vector<std::string> secrets;
    for (const auto& [column, value] : edits_)
        secretsOf(secrets, column, value);
    const std::string sql = InsertRowSql(connection_.raw(), plan, edits_);
    checkSize(sql, subject, packetLimit);
    connection_.execute(sql, secrets);
    // The new row's key: as typed, or the number the server gave it.
    SqlRow key;
    bool known = true;
    // The key is built in keyColumns order. A typed non-NULL value wins; otherwise an
    // auto-increment column takes lastInsertId. Any other key column makes the key unknown, so the
    // row cannot be read back.
    for (std::size_t k : plan.keyColumns) {
        auto edit = edits_.find(k);
        if (edit != edits_.end() && edit->second)
            key.push_back(edit->second);
        else if (plan.columns[k].column.isAutoIncrement)
            key.push_back(std::to_string(connection_.raw().lastInsertId()));
        else
            known = false;
    }
    SqlRow shown = original_;
    for (const auto& [column, value] : edits_) {
        // A blob read by its size is held as its size, never as the client's copy.
        shown[column] =
            plan.columns[column].sizeOnly && value ? SqlValue(std::to_string(value->size())) : value;
    }
    reset();
    pager_.setUnwrittenRows(0);
    if (!known || !reloadRow(position, key, false))
        pager_.replace(position, CachedRow{shown, false});
    return {PostResult::Written, {}};
}

PostOutcome RowEditor::reportConflict(std::size_t position, const SqlRow& key, bool removing) {
    const BrowserPlan& plan = *pager_.plan();
    SqlCursor cursor = connection_.read(plan.rowSql(connection_.raw(), key));
    if (cursor.next()) {
        // Show what the server holds now; the edits stay beside it, to be posted again (guarded by
        // these values) or cancelled.
        const SqlRow now = cursor.row();
        cursor.close();
        // Keeps the anchoring of the grid's cached row when it is held, else the editor's own
        // flag.
        const bool anchored = pager_.row(position) ? pager_.row(position)->anchored : anchored_;
        // deleteRow resets before calling here, so a delete never marks edits as conflicted.
        if (row_ == position) {
            original_ = now;
            for (const auto& edit : edits_)
                conflicted_.insert(edit.first);
        }
        pager_.replace(position, CachedRow{now, anchored});
        return {PostResult::RowChanged,
                removing
                    ? "Rada er endra av nokon annan sidan ho vart lesen, så ho er ikkje sletta. Grida viser "
                      "no verdiane på tenaren."
                    : "Rada er endra av nokon annan sidan ho vart lesen, så endringa di er ikkje skriven. "
                      "Grida viser no verdiane på tenaren; lagre på nytt for å skrive endringa di over dei, "
                      "eller avbryt."};
    }
    // No row under the key: it is gone on the server, and any edit state for it goes with it.
    dropRow(position);
    return {PostResult::RowRemoved, removing
                                        ? "Rada var alt sletta på tenaren."
                                        : "Rada er sletta på tenaren sidan ho vart lesen, så endringa di "
                                          "er ikkje skriven."};
}

bool RowEditor::deleteRow(std::size_t position, UserInteraction& ui, PostOutcome* outcome) {
    if (inserting_ && row_ == position) {
        // An unwritten new row is simply discarded, without asking and without a statement.
        cancel();
        return true;
    }
    const BrowserPlan& plan = requireEditable();
    if (position >= pager_.rowCount())
        Refuse("Inga slik rad.");
    if (!ui.askYesNo("Vil du slette denne rada?", false))
        return false;
    connection_.open();
    // The row as read, also when it was being edited (its edits go with it).
    SqlRow row;
    if (row_ == position) {
        row = original_;
    } else if (const CachedRow* held = pager_.row(position)) {
        row = held->values;
    } else {
        Refuse("Rada er ikkje lesen frå tenaren enno.");
    }
    // The edits are dropped before the statement runs, so they are gone whether the delete
    // succeeds or conflicts.
    if (row_ == position)
        reset();
    std::vector<std::string> secrets;
    for (std::size_t i = 0; i < plan.columns.size(); ++i)
        secretsOf(secrets, i, row[i]);
    PostOutcome result{PostResult::Written, {}};
    if (connection_.execute(GuardedDeleteSql(connection_.raw(), plan, row), secrets) == 0)
        result = reportConflict(position, plan.keyOf(row), true);
    else
        dropRow(position);
    if (outcome)
        *outcome = result;
    return true;
}

PostOutcome RowEditor::replaceCell(std::size_t position, std::size_t column, std::string bytes,
                                   const std::string& subject, std::uint64_t packetLimit) {
    requireEditable();
    if (row_ && *row_ != position) {
        // The other row is posted before the state is saved, so a failure below restores only this
        // row and never undoes that post.
        PostOutcome outcome = post();
        if (outcome.result == PostResult::RowChanged || outcome.result == PostResult::RowRemoved)
            return outcome;
    }
    State before = save();
    try {
        setCell(position, column, std::move(bytes));
        // setCell does not post again here, since no other row is being edited by now.
        return post(subject, packetLimit);
    } catch (...) {
        // Nothing was written: the cell and the row are as they were.
        restore(std::move(before));
        pager_.touch(position);
        throw;
    }
}

}  // namespace dravn
