#include "console/browser_query.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "foundation/text_date.h"
#include "mysql/sql_text.h"

namespace dravn {

std::string BrowserSelectText(const BrowserQuery& query) {
    std::string sql = "SELECT " + query.columns + " FROM " + query.table;
    if (!query.where.empty())
        sql += " WHERE " + query.where;
    return sql;
}

std::string BrowserColumnList(std::vector<CheckedName>& fields) {
    std::string columns;
    std::size_t checked = 0;
    for (const CheckedName& field : fields) {
        if (!field.checked)
            continue;
        columns += field.name + ",";
        ++checked;
    }
    if (!columns.empty())
        columns.pop_back();
    if (checked == fields.size())
        return "*";
    if (checked == 0) {
        for (CheckedName& field : fields)
            field.checked = true;
        return "*";
    }
    return columns;
}

// ---------------------------------------------------------------------------------------------
// The sentence panel

void BrowserSentence::setTables(std::vector<std::string> names) {
    tables_ = std::move(names);
    selected_ = -1;
}

void BrowserSentence::typeTable(std::string text) {
    tableText_ = std::move(text);
    selected_ = -1;
}

void BrowserSentence::setFields(const std::vector<std::string>& names, bool checked,
                                const std::string& table) {
    fieldsTable_ = table;
    fields_.clear();
    for (const std::string& name : names)
        fields_.push_back({name, checked});
}

std::optional<BrowserQuery> BrowserSentence::chooseTable(
    int index, const std::function<std::vector<std::string>(const std::string&)>& fieldNames) {
    if (index < 0 || index >= static_cast<int>(tables_.size()))
        return std::nullopt;
    selected_ = index;
    tableText_ = tables_[index];
    where_.clear();
    setFields(fieldNames(tableText_), false, tableText_);
    if (!fields_.empty())
        fields_.front().checked = true;
    return runQuery();
}

BrowserQuery BrowserSentence::clickField(std::size_t index) {
    if (index < fields_.size())
        fields_[index].checked = !fields_[index].checked;
    return runQuery();
}

BrowserQuery BrowserSentence::runQuery(
    const std::function<std::vector<std::string>(const std::string&)>& fieldNames) {
    if (fieldNames && selected_ < 0 && !tableText_.empty() && tableText_ != fieldsTable_) {
        setFields(fieldNames(tableText_), false, tableText_);
        if (!fields_.empty())
            fields_.front().checked = true;
    }
    BrowserQuery query;
    query.table = selected_ >= 0 ? tables_[selected_] : tableText_;
    selectText_ = BrowserColumnList(fields_);
    query.columns = selectText_;
    query.where = where_;
    return query;
}

bool BrowserSentence::upgradeColumns(
    const std::function<std::vector<std::string>(const std::string&)>& addMissingColumns) {
    if (tableText_.empty())
        return false;
    setFields(addMissingColumns(tableText_), true, tableText_);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The clauses of a WHERE text

namespace {

struct Word {
    std::string upper;  // a word or number in capitals; "," for a comma; empty for anything else
    std::size_t begin = 0;
};

bool IsWordChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '$' || static_cast<unsigned char>(ch) >= 0x80;
}

// The words of the text outside quotes, comments and parentheses, in order. A quoted text, a
// parenthesis and any other sign count as one empty word each, so that words that follow each
// other in the list follow each other in the text.
std::vector<Word> TopLevelWords(const std::string& text) {
    std::vector<Word> words;
    int depth = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char ch = text[i];
        if (ch == '\'' || ch == '"' || ch == '`') {
            std::size_t j = i + 1;
            while (j < n && text[j] != ch) {
                if (text[j] == '\\' && ch != '`')
                    ++j;
                ++j;
            }
            if (depth == 0)
                words.push_back({"", i});
            i = j + 1;
        } else if (ch == '#' || (ch == '-' && i + 2 <= n && text.compare(i, 2, "--") == 0 &&
                                 (i + 2 == n || static_cast<unsigned char>(text[i + 2]) <= ' '))) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                i = n;
        } else if (ch == '/' && i + 1 < n && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (static_cast<unsigned char>(ch) <= ' ') {
            ++i;
        } else if (IsWordChar(ch)) {
            std::size_t j = i;
            while (j < n && IsWordChar(text[j]))
                ++j;
            if (depth == 0) {
                std::string upper = text.substr(i, j - i);
                for (char& c : upper)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
                words.push_back({std::move(upper), i});
            }
            i = j;
        } else {
            if (ch == '(')
                ++depth;
            if (depth == 0)
                words.push_back({ch == ',' ? "," : "", i});
            if (ch == ')' && depth > 0)
                --depth;
            ++i;
        }
    }
    return words;
}

std::optional<std::uint64_t> WholeNumber(const Word& word) {
    if (word.upper.empty() || word.upper.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    auto r = std::from_chars(word.upper.data(), word.upper.data() + word.upper.size(), value);
    if (r.ec != std::errc())
        return std::nullopt;
    return value;
}

}  // namespace

WhereClauses SplitWhereText(const std::string& where) {
    WhereClauses out;
    out.condition = where;
    const std::vector<Word> words = TopLevelWords(where);
    auto is = [&](std::size_t i, const char* word) { return i < words.size() && words[i].upper == word; };
    auto clauseAt = [&](std::size_t i) {
        return ((is(i, "ORDER") || is(i, "GROUP")) && is(i + 1, "BY")) || is(i, "HAVING") || is(i, "LIMIT") ||
               is(i, "UNION") || is(i, "EXCEPT") || is(i, "INTERSECT");
    };
    std::size_t first = 0;
    while (first < words.size() && !clauseAt(first))
        ++first;
    if (first == words.size())
        return out;
    out.hasClauses = true;
    out.condition = where.substr(0, words[first].begin);
    for (std::size_t i = first; i < words.size() && out.grouping.empty(); ++i) {
        if (is(i, "GROUP") && is(i + 1, "BY"))
            out.grouping = "GROUP BY";
        else if (is(i, "HAVING") || is(i, "UNION") || is(i, "EXCEPT") || is(i, "INTERSECT"))
            out.grouping = words[i].upper;
    }
    if (!out.grouping.empty())
        return out;

    std::size_t i = first;
    if (is(i, "ORDER")) {
        const std::size_t listBegin = words[i + 1].begin + 2;
        i += 2;
        while (i < words.size() && !is(i, "LIMIT")) {
            // Words that would end the list and go on with clauses the browser cannot page.
            for (const char* other : {"FOR", "INTO", "PROCEDURE", "LOCK", "WINDOW", "ROWS", "FETCH"})
                if (is(i, other))
                    return out;
            ++i;
        }
        out.orderBy = where.substr(listBegin, (i < words.size() ? words[i].begin : where.size()) - listBegin);
        if (out.orderBy.find_first_not_of(" \t\r\n") == std::string::npos)
            return out;
    }
    if (is(i, "LIMIT")) {
        std::optional<std::uint64_t> a = i + 1 < words.size() ? WholeNumber(words[i + 1]) : std::nullopt;
        if (!a)
            return out;
        if (i + 2 == words.size()) {
            out.limit = a;
        } else if (i + 4 == words.size() && (is(i + 2, ",") || is(i + 2, "OFFSET"))) {
            std::optional<std::uint64_t> b = WholeNumber(words[i + 3]);
            if (!b)
                return out;
            out.limit = is(i + 2, ",") ? b : a;
            out.offset = is(i + 2, ",") ? *a : *b;
        } else {
            return out;
        }
        i = words.size();
    }
    out.pageable = i == words.size();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Literals and conditions

namespace {

bool IsDecimalNumber(std::string_view v) {
    std::size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < v.size(); ++i) {
        if (v[i] >= '0' && v[i] <= '9')
            digits = true;
        else if (v[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string Where(const std::string& where) {
    // The administrator's condition in parentheses, with a line break so that a comment at its
    // end cannot swallow what follows.
    return "(" + where + "\n)";
}

}  // namespace

std::string ComparisonLiteral(const SqlConnection& c, const SqlColumn& column, const SqlValue& value) {
    if (value && column.kind == SqlKind::Float) {
        // The text of a FLOAT is the shortest that stores the same float; compared with the column
        // (which the server widens to a double) it must be the float's exact double value.
        float f = 0;
        auto r = std::from_chars(value->data(), value->data() + value->size(), f);
        if (r.ec == std::errc() && r.ptr == value->data() + value->size()) {
            // With an exponent, so that the server reads a DOUBLE (a tiny or huge one has its own).
            std::string exact = FormatDouble(static_cast<double>(f));
            return exact.find_first_of("eE") == std::string::npos ? exact + "e0" : exact;
        }
    }
    if (value && column.kind == SqlKind::Bit && value->size() <= 8) {
        // A BIT compared with a hex literal is compared with that text read as a number (X'01' as
        // 0, with a warning that a strict sql_mode makes an error): the number of the bits instead.
        std::uint64_t bits = 0;
        for (unsigned char byte : *value)
            bits = (bits << 8) | byte;
        return std::to_string(bits);
    }
    if (value && column.kind == SqlKind::Decimal && IsDecimalNumber(*value))
        return *value;  // a decimal literal compares as a decimal, a quoted text as a double
    return SqlLiteral(c, column, value);
}

std::string SameValueCondition(const SqlConnection& c, const BrowserColumn& column, const SqlValue& value) {
    std::string name = QuoteIdentifier(column.name);
    if (!value)
        return name + " IS NULL";
    if (column.sizeOnly)
        return "OCTET_LENGTH(" + name + ")=" + (IsDecimalNumber(*value) ? *value : c.quote(*value));
    if (column.column.kind == SqlKind::String && !column.column.isBinary) {
        // Byte for byte: a comparison by the column's collation would take 'a' for 'A' or 'a '.
        return "CAST(CONVERT(" + name + " USING utf8mb4) AS BINARY)=_binary" + c.quote(*value);
    }
    return name + "<=>" + ComparisonLiteral(c, column.column, value);
}

// ---------------------------------------------------------------------------------------------
// The plan

namespace {

// Condition for the rows after the key in key order (from the key on, with inclusive):
// (a > x OR (a = x AND b > y)) for a key of two columns.
// The literal a key value is compared with in key order: an ENUM or SET member by its number,
// anything else as it compares exactly.
std::string KeyOrderLiteral(const SqlConnection& c, const BrowserColumn& column, const SqlValue& value) {
    if (value && !column.members.empty()) {
        auto number = [&](std::string_view member) -> std::optional<std::uint64_t> {
            for (std::size_t i = 0; i < column.members.size(); ++i) {
                if (column.members[i] == member)
                    return column.isSet ? std::uint64_t{1} << (i % 64) : i + 1;
            }
            return std::nullopt;
        };
        std::uint64_t total = 0;
        bool known = true;
        if (!column.isSet) {
            // The empty text of an invalid ENUM value is number 0.
            std::optional<std::uint64_t> n =
                value->empty() ? std::optional<std::uint64_t>(0) : number(*value);
            known = n.has_value();
            total = n.value_or(0);
        } else {
            std::size_t start = 0;
            while (known && start < value->size()) {
                std::size_t comma = std::min(value->find(',', start), value->size());
                std::optional<std::uint64_t> n =
                    number(std::string_view(*value).substr(start, comma - start));
                known = n.has_value();
                total |= n.value_or(0);
                start = comma + 1;
            }
        }
        if (known)
            return std::to_string(total);
    }
    return ComparisonLiteral(c, column.column, value);
}

std::string KeysetCondition(const SqlConnection& c, const BrowserPlan& plan, const SqlRow& key,
                            bool inclusive, std::size_t from = 0) {
    const BrowserColumn& column = plan.columns[plan.keyColumns[from]];
    std::string name = QuoteIdentifier(column.name);
    std::string value = KeyOrderLiteral(c, column, key[from]);
    bool last = from + 1 == plan.keyColumns.size();
    if (last)
        return name + (inclusive ? ">=" : ">") + value;
    return "(" + name + ">" + value + " OR (" + name + "=" + value + " AND " +
           KeysetCondition(c, plan, key, inclusive, from + 1) + "))";
}

std::string KeyOrder(const BrowserPlan& plan, bool descending) {
    std::string order;
    for (std::size_t k : plan.keyColumns) {
        if (!order.empty())
            order += ',';
        order += QuoteIdentifier(plan.columns[k].name);
        if (descending)
            order += " DESC";
    }
    return order;
}

std::string Filtered(const BrowserPlan& plan) {
    return plan.query.where.empty() ? "" : " WHERE " + Where(plan.query.where);
}

}  // namespace

std::string BrowserPlan::chunkSql(const SqlConnection& c, const SqlRow* afterKey, bool inclusive,
                                  std::size_t limit) const {
    std::string sql = "SELECT " + selectList + " FROM " + from;
    std::string keyset = afterKey ? KeysetCondition(c, *this, *afterKey, inclusive) : "";
    if (!query.where.empty())
        sql += " WHERE " + Where(query.where) + (keyset.empty() ? "" : " AND " + keyset);
    else if (!keyset.empty())
        sql += " WHERE " + keyset;
    return sql + " ORDER BY " + KeyOrder(*this, false) + " LIMIT " + std::to_string(limit);
}

std::string BrowserPlan::keyAtSql(std::size_t offset, bool fromEnd) const {
    std::string keys;
    for (std::size_t k : keyColumns)
        keys += (keys.empty() ? "" : ",") + QuoteIdentifier(columns[k].name);
    return "SELECT " + keys + " FROM " + from + Filtered(*this) + " ORDER BY " + KeyOrder(*this, fromEnd) +
           " LIMIT 1 OFFSET " + std::to_string(offset);
}

std::string BrowserPlan::offsetSql(std::size_t offset, std::size_t limit) const {
    if (paging == BrowserPaging::Ordered) {
        // The text's own order, then the key, so that rows that tie come in one order every time;
        // the chunk lies within the text's own LIMIT. Line breaks end comments in the text.
        std::uint64_t count = limit;
        if (where.limit)
            count = offset < *where.limit ? std::min<std::uint64_t>(limit, *where.limit - offset) : 0;
        std::string order = KeyOrder(*this, false);
        if (!where.orderBy.empty())
            order = where.orderBy + "\n," + order;
        return "SELECT " + selectList + " FROM " + from + " WHERE " + where.condition + "\nORDER BY " +
               order + " LIMIT " + std::to_string(count) + " OFFSET " + std::to_string(where.offset + offset);
    }
    return "SELECT " + selectList + " FROM " + from + Filtered(*this) + " LIMIT " + std::to_string(limit) +
           " OFFSET " + std::to_string(offset);
}

std::string BrowserPlan::wholeSql() const {
    return "SELECT " + selectList + " FROM " + from + " WHERE " + query.where;
}

std::string BrowserPlan::countSql() const {
    if (paging == BrowserPaging::Ordered) {
        std::string count = "COUNT(*)";
        if (where.limit)
            count = "LEAST(GREATEST(COUNT(*) - " + std::to_string(where.offset) + ", 0), " +
                    std::to_string(*where.limit) + ")";
        return "SELECT " + count + " FROM " + from + " WHERE " + where.condition + "\n";
    }
    if (countSelect && !columns.empty()) {
        // Named by a list of its own: a derived table refuses a SELECT that repeats a column name
        // (a join, a list naming a column twice), a common table expression with names does not.
        std::string names;
        for (std::size_t i = 0; i < columns.size(); ++i)
            names += (i ? ",c" : "c") + std::to_string(i + 1);
        return "WITH dravn_rows (" + names + ") AS (SELECT " + selectList + " FROM " + from +
               Filtered(*this) + ") SELECT COUNT(*) FROM dravn_rows";
    }
    if (countSelect)
        return "SELECT COUNT(*) FROM (SELECT " + selectList + " FROM " + from + Filtered(*this) +
               ") AS dravn_rows";
    return "SELECT COUNT(*) FROM " + from + Filtered(*this);
}

std::string BrowserPlan::keyCondition(const SqlConnection& c, const SqlRow& key) const {
    std::string condition;
    for (std::size_t i = 0; i < keyColumns.size(); ++i) {
        const BrowserColumn& column = columns[keyColumns[i]];
        condition += (i ? " AND " : " WHERE ") + QuoteIdentifier(column.name) + "=" +
                     ComparisonLiteral(c, column.column, key[i]);
    }
    return condition;
}

std::string BrowserPlan::rowSql(const SqlConnection& c, const SqlRow& key) const {
    return "SELECT " + selectList + " FROM " + from + keyCondition(c, key);
}

SqlRow BrowserPlan::keyOf(const SqlRow& row) const {
    SqlRow key;
    for (std::size_t k : keyColumns)
        key.push_back(k < row.size() ? row[k] : std::nullopt);
    return key;
}

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

struct TableColumn {
    std::string name;
    std::string type;  // as SHOW COLUMNS gives it, such as "mediumblob" or "int(11)"
};

// The members of an ENUM or SET type as SHOW COLUMNS gives it ("enum('a','it''s')"); nothing for
// another type. isSet tells which.
std::vector<std::string> TypeMembers(const std::string& type, bool& isSet) {
    std::string t = Lower(type);
    isSet = t.starts_with("set(");
    if (!isSet && !t.starts_with("enum("))
        return {};
    std::vector<std::string> members;
    std::size_t i = type.find('(') + 1;
    while (i < type.size() && type[i] == '\'') {
        std::string member;
        for (++i; i < type.size(); ++i) {
            if (type[i] == '\'' && i + 1 < type.size() && type[i + 1] == '\'') {
                member += '\'';
                ++i;
            } else if (type[i] == '\'') {
                break;
            } else {
                member += type[i];
            }
        }
        members.push_back(std::move(member));
        i += 2;  // the closing quote and the comma (or the parenthesis)
    }
    return members;
}

// Blobs large enough to be worth reading only on demand; a TINYBLOB (at most 255 bytes) is read
// with the row.
bool IsLargeBlob(const std::string& type) {
    std::string t = Lower(type);
    return t == "blob" || t == "mediumblob" || t == "longblob";
}

// The names of a column list of plain column names (as typed, separated by commas, backquotes
// allowed), each mapped to the table's own spelling; nothing when the list is anything else.
std::optional<std::vector<std::size_t>> PlainColumnList(const std::string& list,
                                                        const std::vector<TableColumn>& columns) {
    std::vector<std::size_t> picked;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        std::string name = TrimBlanks(std::string_view(list).substr(start, comma - start));
        if (name.size() >= 2 && name.front() == '`' && name.back() == '`')
            name = name.substr(1, name.size() - 2);
        bool found = false;
        for (std::size_t i = 0; i < columns.size() && !found; ++i) {
            if (SameTextIgnoringCase(columns[i].name, name)) {
                picked.push_back(i);
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
        start = comma + 1;
    }
    return picked;
}

const char* const kRowsMayShift =
    "Radene kjem i den rekkjefølgja tenaren gir dei, og kan flytte seg medan andre endrar tabellen.";

}  // namespace

namespace {

// What the source is and how its rows are read, for a plain condition.
BrowserPlan PlanSource(SqlConnection& c, const BrowserQuery& query) {
    BrowserPlan plan;
    plan.query = query;
    plan.from = query.table;
    plan.selectList = query.columns;
    plan.paging = BrowserPaging::ServerOrder;
    plan.countSelect = true;
    plan.note = kRowsMayShift;

    std::string table = TrimBlanks(query.table);
    std::string type;
    if (IsPlainIdentifier(table)) {
        SqlResult found = c.queryAll(
            "SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
            "TABLE_NAME=" +
            c.quote(table) + " AND BINARY TABLE_NAME=BINARY " + c.quote(table));
        if (!found.rows.empty())
            type = found.rows[0][0].value_or("");
    }
    if (type.empty()) {
        plan.readOnlyReason = "Berre for lesing: «" + query.table + "» er ikkje ein tabell i databasen.";
        return plan;
    }
    plan.isTable = true;
    plan.from = QuoteIdentifier(table);

    std::vector<TableColumn> tableColumns;
    {
        SqlCursor cursor = c.query("SHOW COLUMNS FROM " + QuoteIdentifier(table));
        while (cursor.next())
            tableColumns.push_back({cursor.row()[0].value_or(""), cursor.row()[1].value_or("")});
    }
    std::vector<std::string> keyNames;
    {
        SqlCursor cursor = c.query("SHOW KEYS FROM " + QuoteIdentifier(table) + " WHERE Key_name='PRIMARY'");
        int column = cursor.columnIndex("Column_name");
        while (cursor.next())
            keyNames.push_back(cursor.row()[column].value_or(""));
    }

    std::string list = TrimBlanks(query.columns);
    std::optional<std::vector<std::size_t>> shown;
    if (list == "*") {
        shown.emplace();
        for (std::size_t i = 0; i < tableColumns.size(); ++i)
            shown->push_back(i);
    } else {
        shown = PlainColumnList(query.columns, tableColumns);
    }
    if (!shown) {
        plan.readOnlyReason = "Berre for lesing: feltlista er ikkje berre kolonnenamn frå tabellen.";
        plan.from = query.table;
        return plan;
    }

    auto add = [&](std::size_t i) {
        BrowserColumn column;
        column.name = tableColumns[i].name;
        column.sizeOnly = IsLargeBlob(tableColumns[i].type);
        plan.columns.push_back(std::move(column));
    };
    for (std::size_t i : *shown)
        add(i);
    plan.shownColumns = plan.columns.size();
    auto indexOf = [&](const std::string& name) -> int {
        for (std::size_t i = 0; i < plan.columns.size(); ++i) {
            if (SameTextIgnoringCase(plan.columns[i].name, name))
                return static_cast<int>(i);
        }
        return -1;
    };

    bool isView = Lower(type).find("view") != std::string::npos;
    if (isView) {
        plan.readOnlyReason =
            "Berre for lesing: «" + table +
            "» er ei visning (view), og ei endring der kan ikkje knytast sikkert til éi rad.";
    } else if (keyNames.empty()) {
        plan.readOnlyReason = "Berre for lesing: tabellen «" + table +
                              "» har ingen primærnøkkel, så ei endring kunne ha treft feil rad.";
    } else {
        // Key order: each chunk starts after the last key read. Key columns left out of the list
        // are read all the same, after the shown columns.
        plan.paging = BrowserPaging::ByKey;
        plan.countSelect = false;
        plan.note.clear();
        std::string missing;
        for (const std::string& key : keyNames) {
            int at = indexOf(key);
            if (at < 0 || static_cast<std::size_t>(at) >= plan.shownColumns) {
                missing += (missing.empty() ? "" : ",") + key;
                for (std::size_t i = 0; i < tableColumns.size(); ++i) {
                    if (tableColumns[i].name == key && at < 0)
                        add(i);
                }
                at = indexOf(key);
            }
            plan.keyColumns.push_back(static_cast<std::size_t>(at));
            for (const TableColumn& column : tableColumns) {
                if (column.name == key)
                    plan.columns[static_cast<std::size_t>(at)].members =
                        TypeMembers(column.type, plan.columns[static_cast<std::size_t>(at)].isSet);
            }
            // A key is compared by its value, so a blob in the key is read whole.
            plan.columns[static_cast<std::size_t>(at)].sizeOnly = false;
        }
        if (!missing.empty()) {
            plan.readOnlyReason = "Berre for lesing: feltlista manglar nøkkelen (" + missing +
                                  "), så ei endring kunne ikkje finne rada si sikkert.";
        }
        // `updated` tells whether someone else has changed the row since it was read.
        for (std::size_t i = 0; i < tableColumns.size(); ++i) {
            if (tableColumns[i].name == "updated" && indexOf("updated") < 0)
                add(i);
        }
        plan.updatedColumn = indexOf("updated");
    }

    plan.selectList.clear();
    for (const BrowserColumn& column : plan.columns) {
        if (!plan.selectList.empty())
            plan.selectList += ',';
        std::string name = QuoteIdentifier(column.name);
        plan.selectList += column.sizeOnly ? "OCTET_LENGTH(" + name + ") AS " + name : name;
    }
    return plan;
}

}  // namespace

BrowserPlan PlanBrowserQuery(SqlConnection& c, const BrowserQuery& query) {
    BrowserPlan plan = PlanSource(c, query);
    plan.where = SplitWhereText(query.where);
    if (!plan.where.hasClauses)
        return plan;
    plan.note.clear();
    if (!plan.where.grouping.empty()) {
        // A row of the result is no row of the table: the statement is read as built.
        plan.paging = BrowserPaging::Whole;
        plan.readOnlyReason = "Berre for lesing: vilkåret har " + plan.where.grouping +
                              ", så ei rad i grida er ikkje éi rad i tabellen.";
        plan.from = query.table;
        plan.selectList = query.columns;
        plan.columns.clear();
        plan.shownColumns = 0;
        plan.keyColumns.clear();
        plan.updatedColumn = -1;
        plan.countSelect = true;
        return plan;
    }
    if (plan.paging == BrowserPaging::ByKey && plan.where.pageable) {
        plan.paging = BrowserPaging::Ordered;
        return plan;
    }
    plan.paging = BrowserPaging::Whole;
    if (!plan.keyed() && !plan.columns.empty()) {
        // Rows are found again only by their position in a result read once: blobs come whole.
        plan.selectList.clear();
        for (BrowserColumn& column : plan.columns) {
            column.sizeOnly = false;
            plan.selectList += (plan.selectList.empty() ? "" : ",") + QuoteIdentifier(column.name);
        }
    }
    return plan;
}

}  // namespace dravn
