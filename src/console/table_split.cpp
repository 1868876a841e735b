/*
 * Finds which of the requested tables are large enough and keyed on an integer first primary-key
 * column, then turns that key's current smallest and largest values into WHERE conditions.
 * SplitKeys filters by the server's DATA_LENGTH, then reads SHOW KEYS and the column list of each
 * remaining table. ReadKeyRanges reads MIN and MAX and sizes the number of parts from
 * dataBytes/rangeBytes, and KeyRanges does the arithmetic in 128-bit integers. Whenever a bound is
 * missing or cannot be parsed, the result is one empty condition, meaning the whole table.
 */
#include "console/table_split.h"

#include <algorithm>

#include "console/row_copy.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

// Keys run from -2^63 to 2^64-1: their differences need more than 64 bits.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UnsignedWide;

// A decimal integer of at most 20 digits with an optional minus sign.
bool ParseWide(const SqlValue& text, Wide& value) {
    if (!text || text->empty())
        return false;
    std::size_t i = (*text)[0] == '-' ? 1 : 0;
    if (i == text->size() || text->size() - i > 20)
        return false;
    Wide v = 0;
    for (; i < text->size(); ++i) {
        const char ch = (*text)[i];
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    value = (*text)[0] == '-' ? -v : v;
    return true;
}

// Digits are built lowest first and reversed, so a minus appended last ends up in front: -305 is
// built as "503-", then becomes "-305"; zero gives "0".
std::string WideText(Wide value) {
    const bool negative = value < 0;
    UnsignedWide v = negative ? static_cast<UnsignedWide>(-value) : static_cast<UnsignedWide>(value);
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v);
    if (negative)
        digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

bool IsIntegerType(const std::string& type) {
    for (const char* name : {"tinyint", "smallint", "mediumint", "int", "bigint"})
        if (type.starts_with(name))
            return true;
    return false;
}

}  // namespace

std::map<std::string, SplitKey> SplitKeys(SqlConnection& db, const std::vector<std::string>& tables,
                                          std::uint64_t minBytes) {
    // The sizes first, from the server's table list alone; then the key of each large table from
    // the table itself (a join of information_schema's key and column lists reads every table
    // of the database).
    SqlResult sizes = db.queryAll(
        "SELECT TABLE_NAME, DATA_LENGTH FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"
        " AND TABLE_TYPE='BASE TABLE' AND DATA_LENGTH>=" +
        std::to_string(minBytes));
    std::map<std::string, SplitKey> keys;
    for (const SqlRow& row : sizes.rows) {
        // Only tables that were both asked for and over minBytes go on to the per-table queries.
        const std::string name = row.at(0).value_or("");
        if (std::find(tables.begin(), tables.end(), name) == tables.end())
            continue;
        SqlResult index = db.queryAll("SHOW KEYS FROM " + QuoteIdentifier(name));
        const int keyName = index.columnIndex("Key_name"), sequence = index.columnIndex("Seq_in_index"),
                  columnName = index.columnIndex("Column_name");
        std::string column;
        // Only the column in position 1 of the PRIMARY key counts; a table without a primary key
        // is skipped.
        for (const SqlRow& key : index.rows)
            if (key.at(keyName) == "PRIMARY" && key.at(sequence) == "1")
                column = key.at(columnName).value_or("");
        if (column.empty())
            continue;
        for (const TableColumn& c : ReadTableColumns(db, name))
            if (c.name == column && IsIntegerType(c.type))
                keys[name] = {column, std::stoull(row.at(1).value_or("0"))};
    }
    return keys;
}

std::vector<std::string> KeyRanges(const std::string& column, const SqlValue& min, const SqlValue& max,
                                   std::size_t parts) {
    Wide low = 0, high = 0;
    // An empty table or one whose key has a single value (high <= low) is read whole.
    if (parts < 2 || !ParseWide(min, low) || !ParseWide(max, high) || high <= low)
        return {""};
    const Wide span = high - low + 1;
    // Never more ranges than key values: min 1, max 3 and parts 8 give count 3, bounds 2 and 3,
    // and the ranges `k`<2, `k`>=2 AND `k`<3, `k`>=3.
    const Wide count = std::min<Wide>(static_cast<Wide>(parts), span);
    const std::string name = QuoteIdentifier(column);
    std::vector<std::string> ranges;
    std::string below;  // the condition that ends the previous range
    for (Wide i = 1; i < count; ++i) {
        // span can exceed 2^64 and i is below 256, so the product fits in 128 bits; min 0, max 99
        // and 4 parts give bounds 25, 50, 75.
        const std::string bound = WideText(low + span * i / count);
        ranges.push_back(below.empty() ? name + "<" + bound
                                       : name + ">=" + below + " AND " + name + "<" + bound);
        below = bound;
    }
    // The last range is open above, matching the first being open below.
    ranges.push_back(name + ">=" + below);
    return ranges;
}

std::vector<std::string> ReadKeyRanges(SqlConnection& db, const std::string& table, const SplitKey& key,
                                       std::uint64_t rangeBytes) {
    const std::string column = QuoteIdentifier(key.column);
    SqlResult bounds =
        db.queryAll("SELECT MIN(" + column + "),MAX(" + column + ") FROM " + QuoteIdentifier(table));
    if (bounds.rows.empty() || bounds.rows[0].size() < 2)
        return {""};
    // For example, 100 MiB of data and 8 MiB ranges give 12 parts. A rangeBytes of 0 counts as 1,
    // and the result is held between 2 and 256.
    const std::size_t parts = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(key.dataBytes / std::max<std::uint64_t>(rangeBytes, 1), 2, 256));
    return KeyRanges(key.column, bounds.rows[0][0], bounds.rows[0][1], parts);
}

}  // namespace dravn
