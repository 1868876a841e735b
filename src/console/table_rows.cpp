#include "console/table_rows.h"

#include <cctype>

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
    }
    return c;
}

const char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, const std::string& bytes) {
    out += "X'";
    std::size_t at = out.size();
    out.resize(at + 2 * bytes.size());
    char* p = out.data() + at;
    for (unsigned char b : bytes) {
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 15];
    }
    out += '\'';
}

// The text between single quotes with the escapes the server reads with backslash escapes on.
// Byte by byte is right for utf8mb4: no byte of a multi-byte character is below 0x80.
void AppendQuoted(std::string& out, const std::string& text) {
    out += '\'';
    const char* run = text.data();
    const char* end = run + text.size();
    for (const char* p = run; p != end; ++p) {
        const char* escape = nullptr;
        switch (*p) {
            case '\0':
                escape = "\\0";
                break;
            case '\n':
                escape = "\\n";
                break;
            case '\r':
                escape = "\\r";
                break;
            case '\\':
                escape = "\\\\";
                break;
            case '\'':
                escape = "\\'";
                break;
            case '\x1a':
                escape = "\\Z";
                break;
            default:
                continue;
        }
        out.append(run, p);
        out += escape;
        run = p + 1;
    }
    out.append(run, end);
    out += '\'';
}

bool IsNumberText(const std::string& v) {
    if (v.empty())
        return false;
    for (char ch : v) {
        if (!((ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'e' || ch == 'E'))
            return false;
    }
    return true;
}

}  // namespace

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
    if (!value) {
        out += "NULL";
        return;
    }
    const std::string& v = *value;
    const RowColumn& c = columns_.at(column);
    switch (c.form) {
        case LiteralForm::Number:
            if (IsNumberText(v)) {
                out += v;
                return;
            }
            break;
        case LiteralForm::Floating:
            // An exponent makes the server read the number as a DOUBLE (correctly rounded) rather
            // than as a decimal.
            if (IsNumberText(v)) {
                out += v;
                if (v.find_first_of("eE") == std::string::npos)
                    out += "e0";
                return;
            }
            break;
        case LiteralForm::Year2: {
            const bool twoDigitRange = v.size() == 4 && IsNumberText(v) && v >= "1970" && v <= "2069";
            out += twoDigitRange ? v : "'0000'";
            return;
        }
        case LiteralForm::Hex:
            AppendHex(out, v);
            return;
        case LiteralForm::IntroducedHex:
            out += "_" + c.charset + " ";
            AppendHex(out, v);
            return;
        case LiteralForm::Text:
            break;
    }
    AppendQuoted(out, v);
}

}  // namespace dravn
