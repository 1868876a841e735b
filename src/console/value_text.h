// The one place where a value read from the server becomes text for a person (the browser's grid,
// the `select` output) and where text typed into the grid becomes a value again:
//   - FLOAT and DOUBLE as the server writes them wherever that text reads back as the same value,
//     else with as many digits as it takes (the server rounds a FLOAT to six significant digits);
//   - BIT as the number its bits make in the grid (its raw bytes are invisible characters), and
//     the number typed as the column's bytes; in the `select` output as its bytes, which LOAD DATA
//     reads back into the column;
//   - NULL as "(NULL)" and a blob read by its size as "(BLOB 4,9 KB)" in the grid;
//   - everything else as its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mysql/sql_connection.h"

namespace dravn {

// What the text is for.
enum class TextFor {
    Grid,     // shown in the browser's grid and typed into its editor
    Outfile,  // the `select` output, read back by LOAD DATA
};

// The server's text of a floating number, given as the shortest text that reads back as the
// same value (FormatDouble, FormatFloat): plain digits while the decimal point lies within
// fifteen places of the first digit (and up to sixteen places for a number with seventeen
// digits), otherwise one digit, the point, the rest of the digits and "e" with the exponent
// ("1e15", "1.5e-20"). Any other text comes back unchanged.
std::string ServerFloatText(std::string_view shortest);

// The text of a FLOAT or DOUBLE value (given as read, the shortest exact text) as the server
// writes it: with the column's fixed decimals that many digits after the point; else a FLOAT by six
// significant digits and a DOUBLE by its shortest digits, in the server's notation. When that text
// would not read back as the same value (the six digits of a FLOAT mostly), the shortest text that
// does, in the server's notation.
std::string FloatingValueText(const SqlColumn& column, const std::string& text);

// The number the bytes of a BIT value make (at most 8 bytes).
std::uint64_t BitNumber(std::string_view bytes);

// True when a value of the column is written other than as its bytes (then use ValueText).
bool HasValueText(const SqlColumn& column, TextFor use);
// The text of a value (not NULL) of the column.
std::string ValueText(const SqlColumn& column, const std::string& value, TextFor use);
// The value that text typed into the grid stands for: a number typed into a BIT as the column's
// bytes (a number too large for the column stays text, which the server refuses); anything else as
// typed.
std::string ValueFromText(const SqlColumn& column, const std::string& text);

// The grid's texts for NULL, for a row not yet read, and for a blob of the size.
inline constexpr const char* kNullText = "(NULL)";
inline constexpr const char* kNotReadText = "…";
std::string BlobSizeText(std::uint64_t bytes);
// A size for a person: "512 byte", "4,9 KB", "28,6 MB".
std::string ByteSizeText(std::uint64_t bytes);

// Whether text confirmed in the grid's editor changes the value shown there: an editor confirmed
// as it was opened changes nothing (a FLOAT is never written back through its text), and one
// confirmed empty on NULL leaves it NULL.
bool TextChangesValue(const SqlColumn& column, const SqlValue& shown, const std::string& text);

}  // namespace dravn
