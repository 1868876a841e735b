// The rows of a query as text for standard output: a header line of column names, then one line
// per row exactly as the server's own SELECT ... INTO OUTFILE writes it with its default options,
// so that LOAD DATA reads the rows back:
//   - fields separated by a tab, lines ended by a line feed, nothing around the values;
//   - NULL as \N; inside a value a tab, line feed, carriage return, backslash and NUL byte as
//     \t, \n, \r, \\ and \0, so that every row is one line (LOAD DATA reads them back);
//   - text in UTF-8 (the connection's character set), the bytes of binary columns unchanged;
//   - numbers, dates and times as the server prints them, times in the session's time zone.
// Two things differ from the server's file, both so that the values come back unchanged:
//   - a FLOAT or DOUBLE is written as the server writes it wherever that text reads back as the
//     same value; where it would not (the server rounds a FLOAT to six significant digits:
//     1234567.875 becomes 1234570), with as many digits as it takes to come back to the same bits;
//   - a BIT value's bytes are escaped like any other value (the server leaves a tab or a line
//     feed in a BIT value bare, which breaks the line apart).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "console/value_text.h"
#include "mysql/sql_connection.h"

namespace dravn {

// Appends one field of a list that scripts read, on one line whatever it holds: a tab, a line
// feed, a carriage return, a backslash and a NUL byte as the two characters \t, \n, \r, \\ and
// \0 (as `mariadb --batch` writes them, and as LOAD DATA reads them back).
void AppendListField(std::string& out, std::string_view field);

// Appends one value as a field of the list: \N for NULL, else AppendListField.
void AppendOutfileValue(std::string& out, const SqlValue& value);

// Appends one row, or the header line of the column names, ending with a line feed.
void AppendOutfileRow(std::string& out, const std::vector<SqlColumn>& columns, const SqlRow& row);
void AppendOutfileHeader(std::string& out, const std::vector<SqlColumn>& columns);

// Runs the query as a streamed read on the connection and hands the header and the rows to write
// in pieces of about a megabyte; memory stays flat whatever the size of the result. Returns the
// number of rows. A refused statement raises SqlError before anything is written.
std::uint64_t WriteSelectOutput(SqlConnection& connection, const std::string& sql,
                                const std::function<void(std::string_view)>& write);
// The same into a file or a stream, flushed at the end; a write error (a full disk, a closed pipe)
// raises std::runtime_error.
std::uint64_t WriteSelectOutput(SqlConnection& connection, const std::string& sql, std::FILE* out);
std::uint64_t WriteSelectOutput(SqlConnection& connection, const std::string& sql, std::ostream& out);

}  // namespace dravn
