#include "console/table_rows.h"

#include <cctype>
#include <cstring>

#include "mysql/sql_text.h"

namespace dravn {

namespace {

bool StartsWithAny(const std::string& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

std::string Lower(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

RowColumn ColumnFor(const TableColumn& column) {
    RowColumn c;
    c.name = column.name;
    c.primaryKey = column.primaryKey;
    const std::string name = QuoteIdentifier(column.name);
    c.select = name;
    const std::string type = Lower(column.type);
    if (IsEnumOrSet(column)) {
        c.form = LiteralForm::Number;
        c.select = name + "+0";
    } else if (IsYear2(column)) {
        c.form = LiteralForm::Year2;
        c.select = "YEAR(" + name + ")";
    } else if (StartsWithAny(type,
                             {"tinyint", "smallint", "mediumint", "int", "bigint", "decimal", "year"})) {
        c.form = LiteralForm::Number;
    } else if (StartsWithAny(type, {"float", "double", "real"})) {
        c.form = LiteralForm::Floating;
    } else if (StartsWithAny(type, {"bit", "binary", "varbinary", "tinyblob", "blob", "mediumblob",
                                    "longblob", "geometry", "point", "linestring", "polygon", "multipoint",
                                    "multilinestring", "multipolygon", "geometrycollection"})) {
        c.form = LiteralForm::Hex;
    } else if (!column.charset.empty() && column.charset != "binary" &&
               !ConvertsWithoutLoss(column.charset)) {
        c.form = LiteralForm::IntroducedHex;
        c.charset = column.charset;
        c.select = "CAST(" + name + " AS BINARY)";
    } else if (!column.charset.empty() && !IsUtf8(column.charset)) {
        // Converted by the server here, so the value is the same whether the connection's results
        // are converted to utf8mb4 or come as the bytes the column holds.
        c.select = "CONVERT(" + name + " USING utf8mb4)";
    }
    return c;
}

const char kHexDigits[] = "0123456789ABCDEF";

char* PutHex(char* p, std::string_view bytes) {
    *p++ = 'X';
    *p++ = '\'';
    for (unsigned char b : bytes) {
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 15];
    }
    *p++ = '\'';
    return p;
}

// The escape of each byte that needs one between single quotes, else 0.
struct EscapeTable {
    char escape[256] = {};
    constexpr EscapeTable() {
        escape[0] = '0';
        escape[static_cast<unsigned char>('\n')] = 'n';
        escape[static_cast<unsigned char>('\r')] = 'r';
        escape[static_cast<unsigned char>('\\')] = '\\';
        escape[static_cast<unsigned char>('\'')] = '\'';
        escape[0x1a] = 'Z';
    }
};
constexpr EscapeTable kEscapes;

// The text between single quotes with the escapes the server reads with backslash escapes on.
// Byte by byte is right for utf8mb4: no byte of a multi-byte character is below 0x80.
char* PutQuoted(char* p, std::string_view text) {
    *p++ = '\'';
    for (char ch : text) {
        const char escape = kEscapes.escape[static_cast<unsigned char>(ch)];
        if (escape) {
            *p++ = '\\';
            *p++ = escape;
        } else {
            *p++ = ch;
        }
    }
    *p++ = '\'';
    return p;
}

char* PutText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// The bytes of a number's text: digits, signs, the point and the exponent's letter.
struct NumberTable {
    bool allowed[256] = {};
    constexpr NumberTable() {
        for (char ch : std::string_view("0123456789+-.eE"))
            allowed[static_cast<unsigned char>(ch)] = true;
    }
};
constexpr NumberTable kNumberBytes;

bool IsNumberText(std::string_view v) {
    if (v.empty())
        return false;
    for (char ch : v) {
        if (!kNumberBytes.allowed[static_cast<unsigned char>(ch)])
            return false;
    }
    return true;
}

}  // namespace

bool IsUtf8(const std::string& charset) {
    return charset == "utf8mb4" || charset == "utf8mb3" || charset == "utf8" || charset == "ascii";
}

bool ConvertsWithoutLoss(const std::string& charset) {
    return charset == "utf8mb4" || charset == "utf8mb3" || charset == "utf8" || charset == "latin1" ||
           charset == "ascii";
}

TableRowReader::TableRowReader(SqlConnection& db, std::string table) : table_(std::move(table)) {
    for (const TableColumn& column : ReadTableColumns(db, table_)) {
        if (!column.generated)
            columns_.push_back(ColumnFor(column));
    }
}

std::string TableRowReader::selectSql() const {
    std::string sql = "SELECT ";
    for (std::size_t c = 0; c < columns_.size(); ++c)
        sql += (c ? "," : "") + columns_[c].select;
    return sql + " FROM " + QuoteIdentifier(table_);
}

void TableRowReader::appendLiteral(std::string& out, std::size_t column, const SqlValue& value) const {
    if (value)
        appendLiteral(out, column, std::string_view(*value));
    else
        out += "NULL";
}

void TableRowReader::appendLiteral(std::string& out, std::size_t column, std::string_view v) const {
    const std::size_t at = out.size();
    out.resize(at + literalBound(column, v.size()));
    char* end = putLiteral(out.data() + at, column, v);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* TableRowReader::putLiteral(char* out, std::size_t column, std::string_view v) const {
    const RowColumn& c = columns_[column];
    switch (c.form) {
        case LiteralForm::Number:
            if (IsNumberText(v))
                return PutText(out, v);
            break;
        case LiteralForm::Floating:
            // An exponent makes the server read the number as a DOUBLE (correctly rounded) rather
            // than as a decimal.
            if (IsNumberText(v)) {
                out = PutText(out, v);
                if (v.find_first_of("eE") == std::string_view::npos)
                    out = PutText(out, "e0");
                return out;
            }
            break;
        case LiteralForm::Year2: {
            const bool twoDigitRange = v.size() == 4 && IsNumberText(v) && v >= "1970" && v <= "2069";
            return PutText(out, twoDigitRange ? v : std::string_view("'0000'"));
        }
        case LiteralForm::Hex:
            return PutHex(out, v);
        case LiteralForm::IntroducedHex:
            *out++ = '_';
            out = PutText(out, c.charset);
            *out++ = ' ';
            return PutHex(out, v);
        case LiteralForm::Text:
            break;
    }
    return PutQuoted(out, v);
}

}  // namespace dravn
