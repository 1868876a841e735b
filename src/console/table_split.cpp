#include "console/table_split.h"

#include <algorithm>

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

}  // namespace

std::map<std::string, SplitKey> SplitKeys(SqlConnection& db, const std::vector<std::string>& tables) {
    SqlResult info = db.queryAll(
        "SELECT t.TABLE_NAME, c.COLUMN_NAME, t.DATA_LENGTH FROM information_schema.TABLES t"
        " JOIN information_schema.STATISTICS s ON s.TABLE_SCHEMA=t.TABLE_SCHEMA AND s.TABLE_NAME=t.TABLE_NAME"
        " AND s.INDEX_NAME='PRIMARY' AND s.SEQ_IN_INDEX=1"
        " JOIN information_schema.COLUMNS c ON c.TABLE_SCHEMA=t.TABLE_SCHEMA AND c.TABLE_NAME=t.TABLE_NAME"
        " AND c.COLUMN_NAME=s.COLUMN_NAME"
        " WHERE t.TABLE_SCHEMA=DATABASE() AND t.TABLE_TYPE='BASE TABLE'"
        " AND c.DATA_TYPE IN ('tinyint','smallint','mediumint','int','bigint') AND t.DATA_LENGTH>=" +
        std::to_string(kSplitTableBytes));
    std::map<std::string, SplitKey> keys;
    for (const SqlRow& row : info.rows) {
        const std::string name = row.at(0).value_or("");
        if (std::find(tables.begin(), tables.end(), name) != tables.end())
            keys[name] = {row.at(1).value_or(""), std::stoull(row.at(2).value_or("0"))};
    }
    return keys;
}

std::vector<std::string> KeyRanges(const std::string& column, const SqlValue& min, const SqlValue& max,
                                   std::size_t parts) {
    Wide low = 0, high = 0;
    if (parts < 2 || !ParseWide(min, low) || !ParseWide(max, high) || high <= low)
        return {""};
    const Wide span = high - low + 1;
    const Wide count = std::min<Wide>(static_cast<Wide>(parts), span);
    const std::string name = QuoteIdentifier(column);
    std::vector<std::string> ranges;
    std::string below;  // the condition that ends the previous range
    for (Wide i = 1; i < count; ++i) {
        const std::string bound = WideText(low + span * i / count);
        ranges.push_back(below.empty() ? name + "<" + bound
                                       : name + ">=" + below + " AND " + name + "<" + bound);
        below = bound;
    }
    ranges.push_back(name + ">=" + below);
    return ranges;
}

std::vector<std::string> ReadKeyRanges(SqlConnection& db, const std::string& table, const SplitKey& key) {
    const std::string column = QuoteIdentifier(key.column);
    SqlResult bounds =
        db.queryAll("SELECT MIN(" + column + "),MAX(" + column + ") FROM " + QuoteIdentifier(table));
    if (bounds.rows.empty() || bounds.rows[0].size() < 2)
        return {""};
    const std::size_t parts =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(key.dataBytes / kSplitRangeBytes, 2, 256));
    return KeyRanges(key.column, bounds.rows[0][0], bounds.rows[0][1], parts);
}

}  // namespace dravn
