// Comparing a table's rows between two servers value by value, and tables of values that a route
// through text would change.
#pragma once

#include <string>
#include <vector>

#include "console/row_copy.h"
#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"

namespace dravn::test {

// Every row of the table in id order, each as one line: every column (invisible and generated
// ones included) as the bytes the server holds (the connection reads with the character set
// binary; FLOAT and DOUBLE as the shortest text of their exact value, times as text), and ENUM
// and SET columns also as their numbers, since the text cannot tell a '' member from the error
// value; YEAR(2) also as YEAR(col), since its text shows 2000 and the zero year alike. The
// connection's character set is utf8mb4 again afterwards.
inline std::vector<std::string> RowBytes(SqlConnection& c, const std::string& table) {
    std::string select;
    for (const TableColumn& column : ReadTableColumns(c, table)) {
        const std::string name = QuoteIdentifier(column.name);
        select += (select.empty() ? "" : ",") + name;
        if (column.type.starts_with("enum(") || column.type.starts_with("set("))
            select += "," + name + "+0";
        if (column.type.starts_with("year(2)"))
            select += ",YEAR(" + name + ")";
    }
    c.setCharacterSet("binary");
    std::vector<std::string> rows;
    SqlCursor cursor = c.query("SELECT " + select + " FROM " + QuoteIdentifier(table) + " ORDER BY 1");
    while (cursor.next()) {
        std::string line;
        for (const SqlValue& v : cursor.row())
            line += (v ? "'" + *v + "'" : std::string("NULL")) + "|";
        rows.push_back(line);
    }
    c.setCharacterSet("utf8mb4");
    return rows;
}

// A table of one class of values that text changes on the way, with its rows; each is made
// under a non-strict mode that allows invalid dates, as such values come to be.
struct ValueClass {
    const char* name;
    const char* columns;  // after "id INT PRIMARY KEY, "
    const char* rows;     // VALUES of (id, ...)
};

inline const std::vector<ValueClass>& ValueClasses() {
    static const std::vector<ValueClass> classes = {
        {"enum_set",
         "e ENUM('','a','b'), e2 ENUM('x','y') NOT NULL, e3 ENUM('😀','b') CHARACTER SET utf8mb3,"
         " s SET('a','b','c') CHARACTER SET latin1",
         // 'zz' and 'q' are no members: the server stores the error value (0).
         "(1, 'zz', 'q', 1, 'a,c'), (2, '', 'y', 'b', ''), (3, 'b', 'x', NULL, NULL)"},
        {"charsets",
         "k VARCHAR(10) CHARACTER SET euckr, b5 VARCHAR(10) CHARACTER SET big5,"
         " sj TEXT CHARACTER SET sjis, u CHAR(4) CHARACTER SET ujis, l VARCHAR(10) CHARACTER SET latin1",
         // Bytes without a Unicode mapping, then ordinary text.
         "(1, _euckr X'FEF7', _big5 X'F9FE', _sjis X'F040', _ujis X'8FA2AF', 'æøå'),"
         " (2, _euckr X'B0A1', 'abc', '', NULL, '')"},
        {"year2", "y YEAR(2)", "(1, 2000), (2, '0000'), (3, 1970), (4, 2069), (5, NULL)"},
        {"invalid_dates", "d DATETIME(6), dd DATE, t TIMESTAMP(6) NULL",
         "(1, '2001-02-29 23:59:59.999999', '2001-02-30', '2001-02-28 23:59:59.999999'),"
         " (2, '0000-00-00 00:00:00', '2001-04-31', NULL)"},
        {"inet_uuid", "i4 INET4, i6 INET6, u UUID",
         "(1, '192.168.0.1', '::ffff:10.0.0.1', '123e4567-e89b-12d3-a456-426614174000'),"
         " (2, '0.0.0.0', '::', '00000000-0000-0000-0000-000000000000'), (3, NULL, 'fe80::1', NULL)"},
    };
    return classes;
}

// Creates the class's table under the given name and fills it.
inline void CreateValueClass(SqlConnection& c, const ValueClass& v, const std::string& table) {
    c.execute("SET SESSION sql_mode='ALLOW_INVALID_DATES'");
    c.execute("CREATE TABLE " + QuoteIdentifier(table) + " (id INT PRIMARY KEY, " + v.columns +
              ") DEFAULT CHARSET=utf8mb4");
    c.execute("INSERT INTO " + QuoteIdentifier(table) + " VALUES " + v.rows);
}

}  // namespace dravn::test
