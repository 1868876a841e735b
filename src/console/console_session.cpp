/*
 * Binds the console's table and database operations to a Session, so that the caller only passes
 * the session. Each wrapper forwards to the overload that takes a connection, using
 * session.DatabaseConnection. CreateCompanyDatabase also receives the session's RunSQL through
 * SessionRunSQL, so its logged statements go through the session. RefreshTableState is the only
 * wrapper that writes back to the session: it copies the two document flags from the state it
 * read.
 */
#include "console/console_session.h"

#include "console/database_admin.h"
#include "session/session.h"

namespace dravn {

RunSqlFn SessionRunSQL(Session& session) {
    // The lambda captures the session by reference, so the returned function must not be called
    // after the session is gone.
    return [&session](const std::string& statement) { return session.RunSQL(statement); };
}

TableState RefreshTableState(Session& session, const std::vector<std::string>& dravnTables) {
    // This calls the connection overload. The flags are copied only after it returns, so a refresh
    // that throws leaves the session's flags as they were.
    TableState state = RefreshTableState(session.DatabaseConnection, dravnTables);
    // The one place where the refresh's rule sets the session's document flags.
    session.DocumentsInBlobTable = state.DocumentsInBlobTable;
    session.DocumentBlobsSplit = state.DocumentBlobsSplit;
    return state;
}

std::vector<std::string> LoadDatabaseList(Session& session, bool showSystemDatabases) {
    return FilterDatabaseList(session.DatabaseConnection.databases(), showSystemDatabases);
}

bool CreateCompanyDatabase(Session& session, const SchemaScript& script, UserInteraction& ui,
                           const std::string& name, const std::function<void()>& refreshTableState) {
    return CreateCompanyDatabase(session.DatabaseConnection, script, SessionRunSQL(session), ui, name,
                                 refreshTableState);
}

bool DropCompanyDatabase(Session& session, UserInteraction& ui, const std::string& name,
                         const std::function<void()>& loadDatabaseList) {
    return DropCompanyDatabase(session.DatabaseConnection, ui, name, loadDatabaseList);
}

}  // namespace dravn
