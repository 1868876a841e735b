// Pieces shared by the operations that move a table's rows: dumps, copies to the workstation's
// server and the replication. What a table consists of, how many rows it has about, and errors
// that name the table they happened in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

class OperationContext;

// A table or view of the current database.
struct TableEntry {
    std::string name;
    bool isView = false;
};
// The tables and views of the connection's current database in the server's order.
std::vector<TableEntry> ListTables(SqlConnection& db);

// A column of a table as the server describes it.
struct TableColumn {
    std::string name;
    bool generated = false;   // a virtual or stored generated column: computed, never written
    bool invisible = false;   // left out of SELECT * (and of an INSERT without column names)
    std::string charset;      // the character set of a text column ("utf8mb3", "latin1"), else empty
    std::string type;         // the type as a column definition writes it ("varchar(50)", "int(11) unsigned")
    std::string collation;    // the collation of a text column ("utf8mb3_unicode_ci"), else empty
    bool primaryKey = false;  // part of the primary key
};
// The columns of a table of the current database in table order; a missing table raises the
// server's error.
std::vector<TableColumn> ReadTableColumns(SqlConnection& db, const std::string& table);

// ENUM and SET columns, whose values are members of a list and move by their numbers where both
// sides' lists are equal.
bool IsEnumOrSet(const TableColumn& column);
// A YEAR(2) column, whose text shows 2000 and the zero year alike.
bool IsYear2(const TableColumn& column);

// The columns that a source table and a target table both have, matched by name without regard to
// letter case: read under the source's name, written under the target's. Generated target columns
// are left out (they compute their own values).
//
// Rows move on connections in the character set `binary`, so every text arrives as the bytes its
// column holds, and each column is read and written in the form the target takes back exactly:
//  - ENUM and SET whose member lists are equal on both sides by their numbers (`col+0`); the
//    number 0 of an ENUM is its error value, which the writer lets through (BulkWriter);
//  - YEAR(2) as the text of YEAR(col) for the years 1970 to 2069 and '0000' for the zero year, and
//    the zero year of a YEAR going into a local YEAR(2) as '0000' (a number 0 would become 2000);
//  - a text whose column has another character set on the target as its bytes, written through
//    CONVERT(? USING <the source's set>), so the target server converts it into its column and a
//    character it cannot hold fails the write (strict mode) instead of becoming '?';
//  - values of types that the server takes back only as text (INET4, INET6, UUID and other types
//    of plugins) through CONVERT(? USING utf8mb4);
//  - everything else (numbers, FLOAT and DOUBLE, times, binary strings) as read.
struct ColumnMatch {
    std::vector<std::string> readNames;
    std::vector<std::string> writeNames;
    std::vector<TableColumn> targetColumns;    // the target's columns that receive them, in that order
    std::vector<std::string> readExpressions;  // the select list, one per column
    std::vector<std::string> placeholders;     // for each column the parameter of the INSERT ("?")
    std::vector<char> enumNumbers;             // 1 where an ENUM moves by its number
};
ColumnMatch MatchColumns(const std::vector<TableColumn>& source, const std::vector<TableColumn>& target);

// Where an ENUM's member lists differ, its values move by their text, and the error value (0) would
// arrive as a '' member: raises an error naming the column when the source table holds one.
void RefuseErrorValuesByText(SqlConnection& source, const std::string& table, const ColumnMatch& match);

// "SELECT <read expressions> FROM `table`".
std::string SelectMatchSql(const std::string& table, const ColumnMatch& match);

// The number of rows of a table of the current database as the server estimates it (exact for
// MyISAM tables), for progress; 0 when unknown.
std::int64_t EstimatedRows(SqlConnection& db, const std::string& table);

// The names joined with ", ".
std::string JoinNames(const std::vector<std::string>& names);

// Bytes of row values handed over at a time while a table is read; the reading and the writing
// side each hold a few such batches at most.
inline constexpr std::size_t kRowBatchBytes = 1u << 20;

// Runs `work` for one table. A server or file error that ends it is raised again with the table
// named first ("Tabellen orders: " + the error's text), keeping the server's error number; a stop
// request passes through unchanged.
template <typename Work>
void ForTable(const std::string& table, Work&& work);

[[noreturn]] void RaiseForTable(const std::string& table);

template <typename Work>
void ForTable(const std::string& table, Work&& work) {
    try {
        work();
    } catch (...) {
        RaiseForTable(table);
    }
}

}  // namespace dravn
