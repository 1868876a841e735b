/*
 * Derives the TableState shown for a database from its table list, the document table's field
 * names and the expected table names, and filters lists of databases. Every name comparison here
 * except IsSystemDatabase ignores case. ComputeTableState works on the lists alone.
 * RefreshTableState reads those lists from the connection and then sets Database.
 */
#include "console/table_state.h"

#include <algorithm>

#include "foundation/text_date.h"
#include "mysql/sql_connection.h"

namespace dravn {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

bool ListContains(const std::vector<std::string>& list, std::string_view name) {
    return ListContainsIgnoringCase(list, name);
}

bool ListContains(const std::vector<CheckedName>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const CheckedName& item) { return SameTextIgnoringCase(item.name, name); });
}

DocumentStorage DocumentStorageOfTables(const std::vector<std::string>& documentFields,
                                        const std::vector<std::string>& tables) {
    // The first flag is true when the document table has no document_data field, the second when a
    // document_blob_1 table exists, in the member order of DocumentStorage.
    return {!ListContains(documentFields, "document_data"), ListContains(tables, "document_blob_1")};
}

TableState ComputeTableState(std::vector<std::string> documentFields, const std::vector<std::string>& tables,
                             const std::vector<std::string>& dravnTables) {
    TableState state;
    // Must run before documentFields is moved into FieldList on the next line.
    const DocumentStorage storage = DocumentStorageOfTables(documentFields, tables);
    state.FieldList = std::move(documentFields);
    state.DocumentsInBlobTable = storage.InBlobTable;
    state.DocumentBlobsSplit = storage.BlobsSplit;
    state.TableCombo = tables;
    // Each expected table is listed with whether the server has it.
    for (const std::string& name : dravnTables)
        state.DravnTables.push_back({name, ListContains(tables, name)});
    for (const std::string& name : tables) {
        // Names containing _backup_dv6_ are left out of ServerTables only; TableCombo and
        // BackupTables keep every table.
        if (Contains(name, "_backup_dv6_"))
            continue;
        // The flag is set for expected tables and for any document_blob_ table.
        state.ServerTables.push_back(
            {name, ListContains(dravnTables, name) || Contains(name, "document_blob_")});
    }
    state.BackupTables = tables;
    return state;
}

TableState RefreshTableState(SqlConnection& db, const std::vector<std::string>& dravnTables) {
    std::vector<std::string> fields = db.fieldNames("document");
    TableState state = ComputeTableState(std::move(fields), db.tableNames(), dravnTables);
    state.Database = db.currentDatabase();
    return state;
}

// An exact, case-sensitive match against the four server schemas.
bool IsSystemDatabase(std::string_view name) {
    return name == "mysql" || name == "information_schema" || name == "performance_schema" || name == "sys";
}

std::vector<std::string> FilterDatabaseList(std::vector<std::string> databases, bool showSystemDatabases) {
    if (!showSystemDatabases)
        std::erase_if(databases, [](const std::string& name) { return IsSystemDatabase(name); });
    return databases;
}

bool DatabaseListed(const std::vector<std::string>& listed, std::string_view name) {
    return ListContains(listed, name);
}

}  // namespace dravn
