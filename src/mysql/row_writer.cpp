/*
 * Builds SQL text for single-row INSERT, UPDATE and DELETE by the id column, and gathers rows into
 * multi-row INSERT or REPLACE statements that are sent when the next row would pass the size
 * limit. Each value becomes a literal through SqlLiteral and is set into its column's placeholder
 * expression when one is given.
 */
#include "mysql/row_writer.h"

#include <algorithm>
#include <cctype>

#include "mysql/sql_text.h"

namespace dravn {

namespace {

// Matches exactly the two letters i and d in any case, so "ID" and "Id" count and "uid" does not;
// the constructor keeps only the first match.
bool IsIdName(const std::string& name) {
    return name.size() == 2 && std::tolower(static_cast<unsigned char>(name[0])) == 'i' &&
           std::tolower(static_cast<unsigned char>(name[1])) == 'd';
}

[[noreturn]] void RaiseWriter(const std::string& text) {
    throw SqlError(0, "HY000", text);
}

}  // namespace

RowWriter::RowWriter(SqlConnection& target, std::string table, std::vector<SqlColumn> columns)
    : target_(target), table_(std::move(table)), columns_(std::move(columns)) {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i)
            columnList_ += ',';
        columnList_ += QuoteIdentifier(columns_[i].name);
        if (idColumn_ < 0 && IsIdName(columns_[i].name))
            idColumn_ = static_cast<int>(i);
    }
}

// A failing final flush is dropped because a destructor must not throw.
RowWriter::~RowWriter() {
    try {
        flush();
    } catch (...) {
    }
}

std::string RowWriter::valuesOf(const SqlRow& row) const {
    if (row.size() != columns_.size())
        RaiseWriter("Rada har " + std::to_string(row.size()) + " verdiar, tabellen " + table_ + " " +
                    std::to_string(columns_.size()) + " kolonnar");
    std::string out = "(";
    for (size_t i = 0; i < row.size(); ++i) {
        if (i)
            out += ',';
        const std::string literal = SqlLiteral(target_, columns_[i], row[i]);
        // The first "?" of the column's placeholder is replaced by the literal: "CONVERT(? USING
        // euckr)" with 'abc' gives "CONVERT('abc' USING euckr)". No placeholder, or one without
        // "?", leaves the literal alone.
        const std::size_t mark = i < placeholders_.size() ? placeholders_[i].find('?') : std::string::npos;
        if (mark == std::string::npos)
            out += literal;
        else
            out += placeholders_[i].substr(0, mark) + literal + placeholders_[i].substr(mark + 1);
    }
    out += ')';
    return out;
}

std::string RowWriter::idCondition(const SqlValue& id) const {
    if (idColumn_ < 0)
        RaiseWriter("Tabellen " + table_ + " har ingen kolonne id");
    if (!id)
        RaiseWriter("Rada i " + table_ + " har ingen id");
    return " WHERE " + QuoteIdentifier(columns_[idColumn_].name) + "=" +
           SqlLiteral(target_, columns_[idColumn_], id);
}

void RowWriter::insert(const SqlRow& row) {
    target_.execute("INSERT INTO " + QuoteIdentifier(table_) + " (" + columnList_ + ") VALUES " +
                    valuesOf(row));
    ++rowsWritten_;
}

void RowWriter::update(const SqlRow& row) {
    if (idColumn_ < 0)
        RaiseWriter("Tabellen " + table_ + " har ingen kolonne id");
    std::vector<size_t> all;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (static_cast<int>(i) != idColumn_)
            all.push_back(i);
    }
    update(row.at(idColumn_), all, row);
}

void RowWriter::update(const SqlValue& id, const std::vector<size_t>& changedColumns, const SqlRow& row) {
    if (row.size() != columns_.size())
        RaiseWriter("Rada har " + std::to_string(row.size()) + " verdiar, tabellen " + table_ + " " +
                    std::to_string(columns_.size()) + " kolonnar");
    // The id is checked before an empty change list returns, so a missing id fails even when
    // nothing would change.
    std::string condition = idCondition(id);
    if (changedColumns.empty())
        return;
    std::string sql = "UPDATE " + QuoteIdentifier(table_) + " SET ";
    bool first = true;
    for (size_t i : changedColumns) {
        if (!first)
            sql += ',';
        first = false;
        sql += QuoteIdentifier(columns_.at(i).name) + "=" + SqlLiteral(target_, columns_[i], row[i]);
    }
    target_.execute(sql + condition);
}

void RowWriter::remove(const SqlValue& id) {
    target_.execute("DELETE FROM " + QuoteIdentifier(table_) + idCondition(id));
}

std::size_t RowWriter::batchLimit() {
    if (batchLimit_ == 0) {
        std::uint64_t packet = target_.maxAllowedPacket();
        // Example: a packet of 4194304 gives 4190208, while 4096 (not above 8192) gives half,
        // 2048. The result is capped at 16 MiB and cached, so the server is asked only once.
        std::uint64_t limit = packet > 8192 ? packet - 4096 : packet / 2;
        batchLimit_ = static_cast<std::size_t>(std::min<std::uint64_t>(limit, 16u << 20));
    }
    return batchLimit_;
}

void RowWriter::append(const SqlRow& row) {
    std::string values = valuesOf(row);
    std::size_t limit = batchLimit();
    // The 1 counts the comma. The check runs only on a non-empty batch, so a single row longer
    // than the limit still goes out as a statement of its own.
    if (!batch_.empty() && batch_.size() + 1 + values.size() > limit)
        flush();
    if (batch_.empty()) {
        // replace_ is read when a statement begins, so a change takes effect from the next
        // statement.
        batch_ = (replace_ ? "REPLACE INTO " : "INSERT INTO ") + QuoteIdentifier(table_) + " (" +
                 columnList_ + ") VALUES ";
    } else {
        batch_ += ',';
    }
    batch_ += values;
    ++batchRows_;
}

void RowWriter::flush() {
    if (batch_.empty())
        return;
    std::string sql;
    // The batch is emptied before it is sent, so when execute throws, its rows are dropped
    // uncounted and the destructor does not send them again.
    sql.swap(batch_);
    std::uint64_t rows = batchRows_;
    batchRows_ = 0;
    target_.execute(sql);
    rowsWritten_ += rows;
}

}  // namespace dravn
