// The table browser's SELECT as the tab "Datatabell" builds it from its sentence panel
// "SELECT <columns> FROM <table> WHERE <condition>" and its field list, and the chunk queries that
// read the rows of that SELECT a few at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/table_state.h"
#include "mysql/sql_connection.h"

namespace dravn {

// The three parts of the browser's SELECT. The column list and the WHERE text are the
// administrator's own SQL and go to the server as they are.
struct BrowserQuery {
    std::string table;
    std::string columns = "*";
    std::string where;
    bool operator==(const BrowserQuery&) const = default;
};

// "SELECT " + columns + " FROM " + table, and " WHERE " + where when there is a condition.
std::string BrowserSelectText(const BrowserQuery& query);

// The column list of the checked fields: their names in list order joined with "," (no spaces);
// "*" when every field is checked (an empty list counts as all checked). When none is checked,
// every field is checked and the list is "*".
std::string BrowserColumnList(std::vector<CheckedName>& fields);

// The sentence panel and the field list of the tab, without the widgets: what the tab shows and
// the SELECT it runs.
class BrowserSentence {
  public:
    // The names of the table choice (RefreshTableState fills it); no item is selected.
    void setTables(std::vector<std::string> names);
    const std::vector<std::string>& tables() const { return tables_; }
    // The selected item of the table choice, -1 when none.
    int selectedTable() const { return selected_; }
    // The text of the table choice: the selected name or what was typed.
    const std::string& tableText() const { return tableText_; }
    // The text of the table choice was typed or changed (TableComboChange); no item is selected.
    void typeTable(std::string text);
    // "Sjekk og opprett felt" is offered while the table choice has text.
    bool offersColumnUpgrade() const { return !tableText_.empty(); }

    // The drop-down list closed (TableComboCloseUp) with the item at index chosen, or -1 when
    // none was chosen (then nothing happens and nothing is returned). A chosen table clears the
    // WHERE text, fills the field list with its fields (fieldNames is asked for the table's
    // columns), checks the first, and returns the query to run.
    std::optional<BrowserQuery> chooseTable(
        int index, const std::function<std::vector<std::string>(const std::string&)>& fieldNames);

    // A check box of the field list was clicked: its check changes and the query runs again at
    // once (FieldListClickCheck). Returns the query to run.
    BrowserQuery clickField(std::size_t index);
    // "Oppdater": the query with the current field list and WHERE text (RunBrowserQuery). A table
    // name typed into the table choice (none selected) that is not the table the field list shows
    // counts as a newly chosen table: fieldNames fills the list with its fields and the first is
    // checked, as choosing it from the list does (the WHERE text stays).
    BrowserQuery runQuery(const std::function<std::vector<std::string>(const std::string&)>& fieldNames = {});

    // "Sjekk og opprett felt" (AddFieldButtonClick): when the table choice has text, the column
    // upgrade runs for it (addMissingColumns returns the table's columns afterwards) and every
    // field is checked. The query is not run again. False when there was no table text.
    bool upgradeColumns(const std::function<std::vector<std::string>(const std::string&)>& addMissingColumns);

    // The field list, which other tabs also fill with the columns of the table they work on.
    std::vector<CheckedName>& fields() { return fields_; }
    // Fills the field list with the fields of another table (or of none, as other tabs do).
    void setFields(const std::vector<std::string>& names, bool checked, const std::string& table = {});
    // The text of the SELECT edit (design text "*"); replaced by each run.
    const std::string& selectText() const { return selectText_; }
    void setSelectText(std::string text) { selectText_ = std::move(text); }
    const std::string& whereText() const { return where_; }
    void setWhereText(std::string text) { where_ = std::move(text); }

  private:
    std::vector<std::string> tables_;
    int selected_ = -1;
    std::string tableText_;
    std::vector<CheckedName> fields_;
    // The table whose fields the field list shows (empty when another tab filled it).
    std::string fieldsTable_;
    std::string selectText_ = "*";
    std::string where_;
};

// How the browser reads the rows of a query.
enum class BrowserPaging {
    // In the order of the primary key, each chunk after the last key read: stable chunks from
    // short queries, with no result left open between them.
    ByKey,
    // In the order the server gives (a view, a table without a primary key, a source that is not
    // a table): chunks by LIMIT and OFFSET, which may shift while others change the table.
    ServerOrder,
    // A condition with its own ORDER BY and LIMIT on a table with a primary key: in that order with
    // the key after it (so that ties have one order), chunks by LIMIT and OFFSET within the text's
    // own LIMIT.
    Ordered,
    // Any other condition with clauses of its own (GROUP BY, HAVING, UNION, ...): the statement as
    // built, read whole at once, so that no chunk can repeat or skip a row.
    Whole,
};

// The WHERE text split where the condition ends: the first ORDER BY, GROUP BY, HAVING, LIMIT,
// UNION, EXCEPT or INTERSECT outside quotes, comments and parentheses.
struct WhereClauses {
    std::string condition;    // the text before that word (the whole text when there is none)
    bool hasClauses = false;  // such a word was found
    std::string grouping;     // "GROUP BY", "HAVING", "UNION", ... when one of those was found
    // The clauses are only [ORDER BY list] [LIMIT count | LIMIT offset, count | LIMIT count OFFSET
    // offset] with whole numbers: the browser can page them itself.
    bool pageable = false;
    std::string orderBy;                 // the ORDER BY list as typed (empty: none)
    std::optional<std::uint64_t> limit;  // the LIMIT's count
    std::uint64_t offset = 0;            // the LIMIT's offset
};
WhereClauses SplitWhereText(const std::string& where);

// A column as the browser reads it.
struct BrowserColumn {
    std::string name;
    // The table column's own description (kind, binary, ...); for a blob read by size, the blob's.
    SqlColumn column;
    // A blob: the grid reads only its size (OCTET_LENGTH); the contents are read on demand.
    bool sizeOnly = false;
    // The members of an ENUM or SET key column, in the order of their numbers, which is the order
    // the key sorts by (a comparison with a member's text compares texts).
    std::vector<std::string> members;
    bool isSet = false;
};

// Everything the chunk queries of one opened query need; built once when the query opens and
// shared, unchanged, with the loader thread.
struct BrowserPlan {
    BrowserQuery query;
    // The source as it goes into the SQL: the table's quoted name, or the text as typed.
    std::string from;
    // The column list of the chunk queries: the shown columns (blobs as their size), then the
    // hidden ones the browser needs (key columns left out of the list, `updated`).
    std::string selectList;
    std::vector<BrowserColumn> columns;  // every column read, shown ones first
    std::size_t shownColumns = 0;
    BrowserPaging paging = BrowserPaging::ServerOrder;
    std::vector<std::size_t> keyColumns;  // indices into columns, in key order (ByKey)
    int updatedColumn = -1;               // index of `updated` when the table has it
    bool isTable = false;                 // the source is a table of the current database
    // Count the rows of the SELECT itself rather than of the source (a column list that is not
    // plain column names may group or aggregate).
    bool countSelect = false;
    std::string readOnlyReason;  // empty: the rows may be edited
    std::string note;            // shown with the grid, such as that rows may shift
    WhereClauses where;          // the WHERE text split (Ordered, Whole)

    // Whether rows are found again by their key (edits, blob contents).
    bool keyed() const { return !keyColumns.empty(); }

    // Chunk of rows in key order: after (or from, with inclusive) the key, at most limit rows.
    // Without a key: from the first row.
    std::string chunkSql(const SqlConnection& c, const SqlRow* afterKey, bool inclusive,
                         std::size_t limit) const;
    // The key of the row at the position in key order (counted from the last row when fromEnd).
    std::string keyAtSql(std::size_t offset, bool fromEnd) const;
    // Chunk of rows at a position: in the server's order (ServerOrder), or in the order of the
    // text's ORDER BY and the key within its LIMIT (Ordered).
    std::string offsetSql(std::size_t offset, std::size_t limit) const;
    // Every row at once, in the order of the statement as built (Whole).
    std::string wholeSql() const;
    std::string countSql() const;
    // One row by its key, whatever the WHERE text (the row that was just written).
    std::string rowSql(const SqlConnection& c, const SqlRow& key) const;
    // " WHERE " + the condition that names the row by its key.
    std::string keyCondition(const SqlConnection& c, const SqlRow& key) const;
    // The key values of a row as read.
    SqlRow keyOf(const SqlRow& row) const;
};

// Describes how the query is read and whether its rows may be edited, from what the current
// database says about the table (on the given connection).
BrowserPlan PlanBrowserQuery(SqlConnection& c, const BrowserQuery& query);

// The literal that compares equal (with <=>) to the value as read from a column: a FLOAT as the
// double it holds exactly, texts byte for byte.
std::string ComparisonLiteral(const SqlConnection& c, const SqlColumn& column, const SqlValue& value);
// "<column> <=> <value as read>", exact for every kind.
std::string SameValueCondition(const SqlConnection& c, const BrowserColumn& column, const SqlValue& value);

}  // namespace dravn
