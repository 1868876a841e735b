// Building SQL text safely: identifiers, literals and the numbers of floating columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

// True for a plain identifier: 1 to 64 characters from A-Z, a-z, 0-9, "_" and "$", not digits
// only. Names typed by a person (databases, tables) must pass this before they go into SQL.
bool IsPlainIdentifier(std::string_view name);

// The name between backquotes, with any backquote in it doubled.
std::string QuoteIdentifier(std::string_view name);

// Shortest text of a DOUBLE that reads back as the same value.
std::string FormatDouble(double d);
// Shortest text of a FLOAT that the server, reading it as a DOUBLE and storing it in a FLOAT
// column, turns into the same float again.
std::string FormatFloat(float f);
// The same texts written at buf, which holds kFormattedNumberBytes; return the end.
inline constexpr std::size_t kFormattedNumberBytes = 64;
char* FormatDouble(char* buf, double d);
char* FormatFloat(char* buf, float f);

// The SQL literal that stores the value unchanged in a column of the given kind:
// NULL; numbers as they are (floating numbers as DOUBLE literals, never as decimals); bytes of
// binary columns as _binary strings; BIT values as hexadecimal; everything else as an escaped
// text between single quotes.
std::string SqlLiteral(const SqlConnection& connection, const SqlColumn& column, const SqlValue& value);

// Passwords in statements, kept out of logs and messages. A password literal is a quoted text
// after the keyword IDENTIFIED (every one up to the end of the statement, so that a malformed
// statement does not show its password either), inside PASSWORD(...) or OLD_PASSWORD(...), or
// after "=" in SET PASSWORD. The SQL inside an executable comment (/*! ... */, /*M! ... */) counts
// as SQL, since the server runs it; a literal without its closing quote runs to the end.
// Hiding takes time in proportion to the text and the secrets: each part to hide is found in the
// text as given and replaced once, so a secret that looks like a mask (made of "*") cannot make
// the text grow; parts that overlap or touch share one mask.
// True for the name of a setting or a column that holds a password: it contains "pass" or "pwd"
// in any letter case. Values under such names are kept out of logs.
bool IsSecretName(std::string_view name);
// The password literals of a statement, as written between their quotes.
std::vector<std::string> PasswordLiterals(std::string_view sql);
// The statement with each password literal replaced by '***'.
std::string HidePasswords(std::string_view sql);
// The text with every occurrence of each non-empty secret replaced by "***".
std::string HideSecrets(std::string_view text, const std::vector<std::string>& secrets);
// The statement for a log: password literals as '***', every occurrence of a secret as ***.
std::string HideInStatement(std::string_view sql, const std::vector<std::string>& secrets);
// A server's error text about the statement: every occurrence of a secret as ***, and where the
// text quotes the statement ("near '...'", cut short by the server), every part of the quote
// that lies over a password literal or a secret of the statement, also the first part of one.
std::string HideInServerError(std::string_view error, std::string_view sql,
                              const std::vector<std::string>& secrets);

}  // namespace dravn
