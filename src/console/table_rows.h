// Reading a table's rows for a file: which value each column gives and the literal that stores it
// back unchanged. Dumps write these literals; whatever computes a digest over a dump's rows, or
// reads a loaded table back to compare, reads it through the same reader.
//
// How each column is read and written:
//  - integers and DECIMAL as their digits; FLOAT and DOUBLE (read in binary form, bit-exact) with
//    an exponent and enough digits to give back the same bits;
//  - ENUM and SET by their numbers (`col+0`: the member's index, the bit mask), so that the error
//    value of an ENUM (0) and a '' member stay apart and a member whose text the connection's
//    character set cannot show still arrives; the numbers stand for the same members wherever the
//    column is created from the same definition, as a dump file does;
//  - YEAR(2) through YEAR(col), written as the four digits of the years 1970 to 2069 and as
//    '0000' for the zero year (its two-digit text "00" would be read as 2000);
//  - texts in utf8mb3, utf8mb4, latin1 and ascii as escaped text between single quotes (they
//    convert to and from utf8mb4 without loss); texts in any other character set as their bytes,
//    in a hexadecimal literal with the set's introducer (`_euckr X'FEF7'`), which the server
//    stores byte for byte;
//  - binary strings, BIT and spatial values as hexadecimal literals;
//  - times as their text; everything else (INET4, INET6, UUID, JSON) as escaped text.
// Every literal is a plain constant: a number, a quoted text, X'..' with or without an
// introducer, or NULL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/row_copy.h"
#include "mysql/row_pipe.h"

namespace dravn {

// How a column's values are written as literals.
enum class LiteralForm {
    Number,         // digits as read (integers, DECIMAL, ENUM and SET numbers)
    Floating,       // FLOAT, DOUBLE: the shortest exact text with an exponent
    Year2,          // YEAR(2) read as YEAR(col): 1970..2069 as four digits, else '0000'
    Text,           // escaped between single quotes (the connection's utf8mb4)
    Hex,            // X'..'
    IntroducedHex,  // _charset X'..'
};

struct RowColumn {
    std::string name;
    std::string select;  // the expression that reads it
    LiteralForm form = LiteralForm::Text;
    std::string charset;  // IntroducedHex: the introducer's character set
    bool primaryKey = false;
};

class TableRowReader {
  public:
    // The columns a file holds: every column that is not generated, invisible ones included, in
    // table order. The connection must read in utf8mb4, or with character_set_results binary
    // (no conversion of the results, which saves the server work): texts of other character
    // sets are converted in the query itself.
    TableRowReader(SqlConnection& db, std::string table);
    const std::string& table() const { return table_; }
    const std::vector<RowColumn>& columns() const { return columns_; }
    // "SELECT <expressions> FROM `table`" (rows in the server's order).
    std::string selectSql() const;
    // The literal that stores the value (as the reader's query gave it) back unchanged.
    void appendLiteral(std::string& out, std::size_t column, const SqlValue& value) const;
    // The same for a value that is not NULL.
    void appendLiteral(std::string& out, std::size_t column, std::string_view value) const;
    // The most bytes the literal of a value of this size (not NULL) takes.
    std::size_t literalBound(std::size_t column, std::size_t size) const {
        return 2 * size + columns_[column].charset.size() + 8;
    }
    // Writes the literal of a value that is not NULL at out, which has room for literalBound()
    // bytes; returns the end. For writers that fill a buffer of their own a row at a time.
    char* putLiteral(char* out, std::size_t column, std::string_view value) const;

  private:
    std::string table_;
    std::vector<RowColumn> columns_;
};

// True for the character sets whose texts convert to utf8mb4 and back byte for byte.
bool ConvertsWithoutLoss(const std::string& charset);
// True for the character sets whose texts are utf8mb4 as they are (utf8mb3 and ascii among them).
bool IsUtf8(const std::string& charset);

}  // namespace dravn
