// Creating a company database from the schema script, and removing a database.
//
// The database name is typed by the administrator and goes into the statements unquoted, and the
// schema script runs with several statements per command; so a name is first checked to be a plain
// identifier, and anything else is refused before a statement is sent.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/sql_runner.h"

namespace dravn {

class SqlConnection;
class SchemaScript;
class UserInteraction;

// What is wrong with a typed database name, as one sentence; empty for a plain identifier
// (1 to 64 characters from A-Z, a-z, 0-9, "_" and "$", not digits only).
std::string DatabaseNameProblem(std::string_view name);
// "Ugyldig databasenamn: " + name + ". " + the problem.
std::string InvalidDatabaseNameMessage(std::string_view name);
// The server's own databases (mysql, information_schema, performance_schema, sys), in any letter
// case (on some servers names ignore it).
bool IsServerOwnDatabase(std::string_view name);
// The refusal of the server's own databases.
std::string SystemDatabaseMessage(std::string_view name);
// The message for a creation whose name the server already holds.
std::string DatabaseExistsMessage(std::string_view name);

// The create button is offered when the typed text is not empty and not a listed database
// (letter case ignored).
bool OfferDatabaseCreation(std::string_view text, const std::vector<std::string>& listedDatabases);

// The steps of creating a company database, in this order:
//  1. RunSQL("CREATE DATABASE " + name);
//  2. make it the connection's current database; refreshTableState();
//  3. the whole schema script as one command (several statements), not logged;
//  4. refreshTableState();
//  5. RunSQL with the seed row of `groups` (group 100, "Brukere").
// A name that is not a plain identifier (IsPlainIdentifier: A-Z, a-z, 0-9, "_", "$", not digits
// only) is refused with InvalidDatabaseNameMessage, and a name of the server's own databases with
// SystemDatabaseMessage; nothing is sent and the result is false. A name the server already holds
// (perhaps under a letter case the list does not show) ends at step 1 with DatabaseExistsMessage
// and false. Any other server error ends the steps at the failing statement and reaches the caller
// as SqlError; what was created before stays.
bool CreateCompanyDatabase(SqlConnection& db, const SchemaScript& script, const RunSqlFn& RunSQL,
                           UserInteraction& ui, const std::string& name,
                           const std::function<void()>& refreshTableState);

// The seed row of every new database.
inline constexpr const char* kSeedGroupsRow =
    "INSERT INTO groups (group_id, group_name) VALUES (\"100\", \"Brukere\")";

// Removing a database: asks "Vil du virkelig slette heile databasa " + name + "?" (preset no)
// and on yes runs "DROP DATABASE " + name on the connection (not logged). Then, whatever the
// answer, loadDatabaseList(). A name that is not a plain identifier is refused with
// InvalidDatabaseNameMessage, and the server's own databases with SystemDatabaseMessage, before
// the question; nothing is asked or sent and the list is kept.
// A failing DROP reaches the caller as SqlError and the list is not reloaded.
// Returns true when the database was dropped.
bool DropCompanyDatabase(SqlConnection& db, UserInteraction& ui, const std::string& name,
                         const std::function<void()>& loadDatabaseList);

}  // namespace dravn
