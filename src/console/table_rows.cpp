/*
 * Builds, for each stored column of a table, the expression that reads it and the form of its
 * literal, then writes values as SQL literals straight into a caller's buffer. ColumnFor picks the
 * form by testing ENUM/SET, then YEAR(2), then type-name prefixes, then the character set.
 * TableRowReader keeps the resulting RowColumns in table order, selectSql joins their expressions,
 * and putLiteral writes each value by its column's form. A Number or Floating value that is not
 * made of number bytes falls back to escaped quoted text. appendLiteral first grows the string by
 * literalBound, so every writer here must stay within 2*size + charset length + 8 bytes.
 */
#include "console/table_rows.h"

#include <cctype>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Without an earlier branch matching, a column stays Text read by its plain name, which covers
// times, JSON and texts in the utf8 family.
RowColumn ColumnFor(const TableColumn& column) {
    RowColumn c;
    c.name = column.name;
    c.primaryKey = column.primaryKey;
    const std::string name = QuoteIdentifier(column.name);
    c.select = name;
    const std::string type = Lower(column.type);
    // ENUM and SET are read as `col+0`, so the query gives the member index or the bit mask rather
    // than the member text.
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

// Writes 2n+3 bytes for n input bytes, each byte as two uppercase digits, so 0xA7 becomes A7 and
// an empty value becomes X''.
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
    // Built at compile time: the byte 0 is written as \0 and 0x1a as \Z, next to the usual
    // newline, return, backslash and quote escapes.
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
// Byte by byte is right for utf8mb4: no byte of a multi-byte character is below 0x80. Sixteen
// bytes at a time where the processor can compare them at once: most texts need no escape.
char* PutQuoted(char* p, std::string_view text) {
    *p++ = '\'';
#if defined(__SSE2__)
    const char* s = text.data();
    const char* const end = s + text.size();
    const __m128i specials[6] = {_mm_set1_epi8(0),    _mm_set1_epi8('\n'), _mm_set1_epi8('\r'),
                                 _mm_set1_epi8('\\'), _mm_set1_epi8('\''), _mm_set1_epi8(0x1a)};
    // The 16-byte loop runs only while a full block remains. When a special byte is found, it
    // copies the plain bytes before it, writes that byte's escape, and restarts at the next byte,
    // so a block with several specials is scanned once from each.
    while (end - s >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i found = _mm_cmpeq_epi8(bytes, specials[0]);
        for (int i = 1; i < 6; ++i)
            found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, specials[i]));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found));
        if (mask == 0) {
            // Output never grows faster than two bytes per input byte plus the opening quote, so
            // this 16-byte store stays within literalBound.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
            p += 16;
            s += 16;
            continue;
        }
        // The mask is nonzero here, so ctz is defined: a mask of 0b1000 copies 3 plain bytes and
        // escapes the fourth.
        const unsigned plain = static_cast<unsigned>(__builtin_ctz(mask));
        std::memcpy(p, s, plain);
        p += plain;
        s += plain;
        *p++ = '\\';
        *p++ = kEscapes.escape[static_cast<unsigned char>(*s++)];
    }
    // The tail of fewer than 16 bytes goes through the byte-by-byte loop below.
    text = std::string_view(s, static_cast<std::size_t>(end - s));
#endif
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

// The bytes of a number's text: digits, signs and the point (1), the exponent's letter (2).
struct NumberTable {
    unsigned char kind[256] = {};
    constexpr NumberTable() {
        for (char ch : std::string_view("0123456789+-."))
            kind[static_cast<unsigned char>(ch)] = 1;
        kind[static_cast<unsigned char>('e')] = 2;
        kind[static_cast<unsigned char>('E')] = 2;
    }
};
constexpr NumberTable kNumberBytes;

// 0 for a text that is not a number, else 1, or 3 for a number with an exponent.
unsigned NumberShape(std::string_view v) {
    // Only the set of bytes is checked, not their order, and an empty text counts as no number:
    // "1.5" gives 1, "1e+20" gives 3, "abc" and "" give 0.
    unsigned shape = v.empty() ? 0 : 1;
    for (char ch : v) {
        const unsigned kind = kNumberBytes.kind[static_cast<unsigned char>(ch)];
        if (kind == 0)
            return 0;
        shape |= kind;
    }
    return shape;
}

bool IsNumberText(std::string_view v) {
    return NumberShape(v) != 0;
}

}  // namespace

// ascii is included because its bytes are already valid utf8mb4.
bool IsUtf8(const std::string& charset) {
    return charset == "utf8mb4" || charset == "utf8mb3" || charset == "utf8" || charset == "ascii";
}

// latin1 is the one set here beyond IsUtf8: its texts are read through CONVERT and quoted, while
// every other non-binary set gets IntroducedHex.
bool ConvertsWithoutLoss(const std::string& charset) {
    return charset == "utf8mb4" || charset == "utf8mb3" || charset == "utf8" || charset == "latin1" ||
           charset == "ascii";
}

// Generated columns are skipped, so the column index that callers pass counts only the stored
// columns, in the order ReadTableColumns gives.
TableRowReader::TableRowReader(SqlConnection& db, std::string table) : table_(std::move(table)) {
    for (const TableColumn& column : ReadTableColumns(db, table_)) {
        if (!column.generated)
            columns_.push_back(ColumnFor(column));
    }
}

// With an int column a and an enum column e this gives SELECT `a`,`e`+0 FROM `t`, with no ORDER
// BY.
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

// The literal is written in place in the string's storage, then the string is cut back to the
// bytes actually written.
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
            // Anything else (a value with letters, say) falls through to the quoted text at the
            // end.
            if (IsNumberText(v))
                return PutText(out, v);
            break;
        case LiteralForm::Floating:
            // An exponent makes the server read the number as a DOUBLE (correctly rounded) rather
            // than as a decimal.
            if (const unsigned shape = NumberShape(v)) {
                out = PutText(out, v);
                // "1.5" becomes 1.5e0; "1e+20" already has an exponent and is kept as it is.
                if (shape != 3) {
                    *out++ = 'e';
                    *out++ = '0';
                }
                return out;
            }
            break;
        case LiteralForm::Year2: {
            // Four-digit texts compare in the same order as their numbers. YEAR(col) of the zero
            // year gives "0", which is too short and is written as '0000'.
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
