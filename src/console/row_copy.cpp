/*
 * Helpers for copying a table's rows from one MySQL connection into a table of another. Tables and
 * column metadata are read with SHOW statements, and source and target columns are paired by name.
 * From that pairing comes the SELECT that reads the source in a form the target's INSERT
 * placeholders accept. MatchColumns fills the parallel vectors of a ColumnMatch, one entry per
 * matched column at the same index, and RefuseErrorValuesByText and SelectMatchSql read them index
 * by index. RaiseForTable rethrows the exception being handled with the table's name in front.
 */
#include "console/row_copy.h"

#include <exception>

#include "console/operation.h"
#include "foundation/text_date.h"
#include "mysql/sql_text.h"

namespace dravn {

std::vector<TableEntry> ListTables(SqlConnection& db) {
    std::vector<TableEntry> tables;
    SqlCursor c = db.query("SHOW FULL TABLES");
    while (c.next()) {
        const SqlRow& row = c.row();
        // The second column of SHOW FULL TABLES is the table type, "VIEW" for views and "BASE
        // TABLE" otherwise.
        tables.push_back({row.at(0).value_or(std::string()), row.size() > 1 && row[1] == "VIEW"});
    }
    return tables;
}

std::vector<TableColumn> ReadTableColumns(SqlConnection& db, const std::string& table) {
    std::vector<TableColumn> columns;
    SqlCursor c = db.query("SHOW FULL COLUMNS FROM " + QuoteIdentifier(table));
    // columnIndex gives a negative index for a column the result lacks, so every use below is
    // guarded. Column 0 is the column's name.
    const int type = c.columnIndex("Type");
    const int extra = c.columnIndex("Extra");
    const int collation = c.columnIndex("Collation");
    const int key = c.columnIndex("Key");
    while (c.next()) {
        const SqlRow& row = c.row();
        TableColumn column;
        column.name = row.at(0).value_or(std::string());
        if (extra >= 0 && row[extra]) {
            // Extra holds text such as "VIRTUAL GENERATED", "STORED GENERATED" or "INVISIBLE".
            column.generated = row[extra]->find("GENERATED") != std::string::npos;
            column.invisible = row[extra]->find("INVISIBLE") != std::string::npos;
        }
        if (type >= 0 && row[type])
            column.type = *row[type];
        column.primaryKey = key >= 0 && row[key] == "PRI";
        // A collation's name begins with its character set's name.
        if (collation >= 0 && row[collation]) {
            column.collation = *row[collation];
            // For example, "utf8mb4_0900_ai_ci" gives "utf8mb4", and "binary", which has no '_',
            // is kept whole. Columns without a collation, such as numbers, leave charset empty.
            column.charset = column.collation.substr(0, column.collation.find('_'));
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

bool IsEnumOrSet(const TableColumn& column) {
    return column.type.starts_with("enum(") || column.type.starts_with("set(");
}

bool IsYear2(const TableColumn& column) {
    return column.type.starts_with("year(2)");
}

namespace {

// Prefixes also cover longer type names: "date" matches "datetime", "time" matches "timestamp",
// and "int" matches "int unsigned".
bool HasPrefix(const std::string& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

// Types whose values the server takes back from the form a binary read gives them: numbers, times,
// bytes, spatial values and texts.
bool TakesReadForm(const TableColumn& column) {
    // Any column with a collation counts as text, whatever its type.
    return !column.collation.empty() || HasPrefix(column.type, {"tinyint",
                                                                "smallint",
                                                                "mediumint",
                                                                "int",
                                                                "bigint",
                                                                "decimal",
                                                                "float",
                                                                "double",
                                                                "real",
                                                                "bit",
                                                                "year",
                                                                "date",
                                                                "time",
                                                                "binary",
                                                                "varbinary",
                                                                "tinyblob",
                                                                "blob",
                                                                "mediumblob",
                                                                "longblob",
                                                                "geometry",
                                                                "point",
                                                                "linestring",
                                                                "polygon",
                                                                "multipoint",
                                                                "multilinestring",
                                                                "multipolygon",
                                                                "geometrycollection"});
}

}  // namespace

// Each source column takes the first non-generated target column whose name is equal ignoring
// case. Source columns without a match are left out, and the order follows the source.
ColumnMatch MatchColumns(const std::vector<TableColumn>& source, const std::vector<TableColumn>& target) {
    ColumnMatch match;
    for (const TableColumn& column : source) {
        for (const TableColumn& to : target) {
            if (to.generated || !SameTextIgnoringCase(to.name, column.name))
                continue;
            const std::string name = QuoteIdentifier(column.name);
            std::string read = name;
            std::string placeholder = "?";
            bool enumNumber = false;
            // Enum and set columns with identical definitions are read as their numbers, so the
            // member index copies exactly. Only enum is flagged in enumNumbers.
            if (IsEnumOrSet(column) && IsEnumOrSet(to) && column.type == to.type) {
                read = name + "+0";
                enumNumber = column.type.starts_with("enum(");
            } else if (IsYear2(to) && !IsYear2(column)) {
                // The zero year as a number would be read as 2000.
                read = "IF(" + name + "+0=0, '0000', " + name + ")";
            } else if (IsYear2(column)) {
                read = "CASE WHEN YEAR(" + name + ") BETWEEN 1970 AND 2069 THEN YEAR(" + name + ") WHEN " +
                       name + " IS NOT NULL THEN '0000' END";
            } else if (!column.charset.empty() && column.charset != "binary" &&
                       column.charset != to.charset) {
                placeholder = "CONVERT(? USING " + column.charset + ")";
            } else if (!TakesReadForm(to)) {
                placeholder = "CONVERT(? USING utf8mb4)";
            }
            match.readNames.push_back(column.name);
            match.writeNames.push_back(to.name);
            match.targetColumns.push_back(to);
            match.readExpressions.push_back(read);
            match.placeholders.push_back(placeholder);
            match.enumNumbers.push_back(enumNumber ? 1 : 0);
            break;
        }
    }
    return match;
}

void RefuseErrorValuesByText(SqlConnection& source, const std::string& table, const ColumnMatch& match) {
    for (std::size_t i = 0; i < match.readNames.size(); ++i) {
        // Only target enum columns that are read by their plain name and not as numbers are
        // probed.
        if (match.enumNumbers[i] || !match.targetColumns[i].type.starts_with("enum(") ||
            match.readExpressions[i] != QuoteIdentifier(match.readNames[i]))
            continue;
        const std::string name = QuoteIdentifier(match.readNames[i]);
        // queryValue gives a value only when such a row exists, and LIMIT 1 stops the probe at the
        // first. The enum error value has index 0, so +0=0 finds it.
        if (source.queryValue("SELECT 1 FROM " + QuoteIdentifier(table) + " WHERE " + name + "+0=0 LIMIT 1"))
            throw std::runtime_error("kolonnen " + match.readNames[i] +
                                     " har feilverdien til ENUM (0), som den lokale kolonnen med andre "
                                     "medlemer ikkje kan ta imot");
    }
}

std::string SelectMatchSql(const std::string& table, const ColumnMatch& match) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < match.readExpressions.size(); ++i)
        sql += (i ? "," : "") + match.readExpressions[i];
    return sql + " FROM " + QuoteIdentifier(table);
}

std::int64_t EstimatedRows(SqlConnection& db, const std::string& table) {
    SqlValue v = db.queryValue(
        "SELECT TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=" +
        db.quote(table));
    // TABLE_ROWS is NULL for views, which gives 0.
    return v ? std::stoll(*v) : 0;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Must be called from inside a catch handler, since the bare throw rethrows the exception being
// handled. OperationCancelled passes through unchanged, and an SqlError keeps its number and
// state. Any other std::exception becomes an SqlError with number 0 and SQLSTATE HY000, and
// exceptions not derived from std::exception leave unchanged.
void RaiseForTable(const std::string& table) {
    const std::string prefix = "Tabellen " + table + ": ";
    try {
        throw;
    } catch (const OperationCancelled&) {
        throw;
    } catch (const SqlError& e) {
        throw SqlError(e.number(), e.sqlState(), prefix + e.what());
    } catch (const std::exception& e) {
        throw SqlError(0, "HY000", prefix + e.what());
    }
}

}  // namespace dravn
