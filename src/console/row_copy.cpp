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
        tables.push_back({row.at(0).value_or(std::string()), row.size() > 1 && row[1] == "VIEW"});
    }
    return tables;
}

std::vector<TableColumn> ReadTableColumns(SqlConnection& db, const std::string& table) {
    std::vector<TableColumn> columns;
    SqlCursor c = db.query("SHOW FULL COLUMNS FROM " + QuoteIdentifier(table));
    const int type = c.columnIndex("Type");
    const int extra = c.columnIndex("Extra");
    const int collation = c.columnIndex("Collation");
    const int key = c.columnIndex("Key");
    while (c.next()) {
        const SqlRow& row = c.row();
        TableColumn column;
        column.name = row.at(0).value_or(std::string());
        if (extra >= 0 && row[extra]) {
            column.generated = row[extra]->find("GENERATED") != std::string::npos;
            column.invisible = row[extra]->find("INVISIBLE") != std::string::npos;
        }
        if (type >= 0 && row[type])
            column.type = *row[type];
        column.primaryKey = key >= 0 && row[key] == "PRI";
        // A collation's name begins with its character set's name.
        if (collation >= 0 && row[collation]) {
            column.collation = *row[collation];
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

ColumnMatch MatchColumns(const std::vector<TableColumn>& source, const std::vector<TableColumn>& target) {
    ColumnMatch match;
    for (const TableColumn& column : source) {
        for (const TableColumn& to : target) {
            if (!to.generated && SameTextIgnoringCase(to.name, column.name)) {
                match.readNames.push_back(column.name);
                match.writeNames.push_back(to.name);
                match.targetColumns.push_back(to);
                match.sameCharsets = match.sameCharsets && to.charset == column.charset;
                break;
            }
        }
    }
    return match;
}

std::string SelectColumnsSql(const std::string& table, const std::vector<std::string>& columns) {
    std::string sql = "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? "," : "") + QuoteIdentifier(columns[i]);
    return sql + " FROM " + QuoteIdentifier(table);
}

std::int64_t EstimatedRows(SqlConnection& db, const std::string& table) {
    SqlValue v = db.queryValue(
        "SELECT TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=" +
        db.quote(table));
    return v ? std::stoll(*v) : 0;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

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
