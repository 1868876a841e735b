// The staff users of the company database: rows of the table `users` with their rights texts,
// and on request an account on the database server for a new user.
//
// Every text typed for a new user (name, e-mail, initials, user name, password) is escaped on
// the connection, so it reaches the row exactly as typed and can never change a statement.
// The password is kept out of the program log (the users row keeps it as typed, since the
// suite's other programs read it there), and out of the server's process list and general query
// log: the server account gets the server's native password hash, computed here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/sql_runner.h"
#include "mysql/sql_connection.h"

namespace dravn {

class Session;
class SchemaScript;
class UserInteraction;

// RunSQL that shows the given secrets as *** in the log line and in a server error's text (the
// session's RunSQL(statement, secrets)); a server error reaches the caller.
using RunSqlHidingFn =
    std::function<bool(const std::string& statement, const std::vector<std::string>& secrets)>;

// The session's RunSQL with secrets.
RunSqlHidingFn SessionRunSQLHiding(Session& session);

// ---- The users grid -------------------------------------------------------------------------

// The grid's query.
inline constexpr const char* kUserGridQuery = "select * from users order by realname";
// The query that re-reads one row of the grid after it was changed.
std::string UserRowQuery(std::int64_t id);

// The grid's columns in order: field and title.
struct UserGridColumn {
    const char* field;
    const char* title;
};
inline constexpr UserGridColumn kUserGridColumns[] = {
    {"realname", "navn"},          {"email", "epost"},         {"initials", "initialer"},
    {"mobilephone", "mobil"},      {"username", "brukernavn"}, {"defaultgroup", "gruppe"},
    {"logoncount", "pålogginger"},
};

// A row whose `activ` is 1 is drawn in black; any other value (0, NULL) draws the whole row in
// gray (RGB 128,128,128).
bool UserRowActive(const SqlValue& activ);

// ---- Rights ---------------------------------------------------------------------------------

// The schema's tables in the order of the list DravnTables, which keeps itself sorted.
std::vector<std::string> DravnTableNames(const SchemaScript& script);

// The full-rights text: name + "=RWDIAF;" + CR LF for every name of dravnTables in list order,
// then "task=RWDIAF;" + CR LF and "participant=RWDIAF;" without a line end (41 lines for the
// company schema).
std::string FullRightsParameter(const std::vector<std::string>& dravnTables);

// ---- New users ------------------------------------------------------------------------------

struct NewUser {
    std::string realname;
    std::string email;
    std::string initials;
    std::string username;
    std::string password;
    // Also create an account on the database server ("Opprett på server").
    bool serverAccount = false;
};

// INSERT INTO users (usergroup, username, passwd, realname, email, defaultgroup, parameter,
// initials, activ) VALUES ("100", 'name', 'password', 'full name', 'e-mail', "100", 'rights',
// 'initials',"1") with the typed texts escaped on the connection.
std::string NewUserStatement(const SqlConnection& db, const NewUser& user, const std::string& rights);

// True for servers that do not hide passwords of account statements in their own logs
// (MariaDB): the account then gets the password's native hash, never the password itself.
bool SendPasswordHash(const std::string& serverVersion);

// CREATE USER 'name'@'%' IDENTIFIED BY PASSWORD '*hash' (with SendPasswordHash), else
// CREATE USER 'name'@'%' IDENTIFIED BY 'password'; the name is an escaped literal.
std::string CreateAccountStatement(const SqlConnection& db, const std::string& username,
                                   const std::string& password);
// GRANT DELETE, INSERT, SELECT, UPDATE ON `database`.* TO 'name'@'%': the data rights on the
// company database only, never on the server's own schema; "_", "%" and "\" in the name are
// escaped with "\", so that the name is no pattern that other databases fit.
std::string GrantStatement(const SqlConnection& db, const std::string& database, const std::string& username);
inline constexpr const char* kFlushPrivileges = "FLUSH PRIVILEGES";

// "Brukaren " + user name + " er oppretta i tabellen users, men kontoen på serveren vart ikkje
// oppretta." + newline + the server's text.
std::string AccountNotCreatedMessage(const std::string& username, const std::string& serverText);
// "Brukaren " + user name + " er oppretta i tabellen users, og kontoen på serveren er oppretta,
// men rettane vart ikkje gitt." + newline + the server's text.
std::string AccountWithoutRightsMessage(const std::string& username, const std::string& serverText);

// The id and the spelling of a user whose user name the server takes for this one, compared as
// the sign-in looks users up: by the column's collation, so case and trailing spaces do not count.
// Nothing for a free name, and always nothing for an empty one (several users may sign on by
// e-mail only).
struct ExistingUser {
    std::int64_t id = 0;
    std::string username;
};
std::optional<ExistingUser> UserNameTaken(SqlConnection& db, const std::string& username);
// "Brukarnamnet «name» finst alt ..." for a name already taken.
std::string UserNameTakenMessage(const std::string& username, const ExistingUser& existing);

enum class NewUserResult {
    NameTaken,       // nothing written: the user name is taken (the message said by whom)
    RowCreated,      // the users row only (no server account asked for)
    AccountCreated,  // the row and the server account with its rights
    AccountFailed,   // the row, but the server account failed (the message said which part)
};

struct CreatedUser {
    NewUserResult result = NewUserResult::RowCreated;
    // The `id` the server gave the users row.
    std::int64_t id = 0;
};

// Creates a user on the connection's current database, in this order:
//  0. a user name already in `users` (UserNameTaken) is refused: the person is told with
//     UserNameTakenMessage, nothing is written and the result is NameTaken (with the other
//     user's id);
//  1. RunSQL(NewUserStatement) with the full-rights text of dravnTables;
//  2. when user.serverAccount: RunSQL(CreateAccountStatement), RunSQL(GrantStatement) for the
//     connection's current database, RunSQL(kFlushPrivileges).
// The password (as typed and as escaped) is passed to RunSQL as a secret. Nothing typed is
// checked but the user name: empty texts are allowed. A failing INSERT reaches the caller as SqlError and
// nothing else is sent. A failing account statement leaves the row in place: the person is told with
// AccountNotCreatedMessage (CREATE USER failed) or AccountWithoutRightsMessage (GRANT or FLUSH
// failed), and the result is AccountFailed. The caller then re-reads the grid.
CreatedUser CreateUser(SqlConnection& db, const RunSqlHidingFn& RunSQL, UserInteraction& ui,
                       const std::vector<std::string>& dravnTables, const NewUser& user);

// ---- Deactivate and activate ----------------------------------------------------------------
// Neither touches the user's server account. The caller re-reads the row (UserRowQuery).

// "UPDATE users set defaultgroup=147, activ=0, parameter='' WHERE id=" + id
std::string DeactivateUserStatement(std::int64_t id);
// "UPDATE users set defaultgroup=100, activ=1, parameter='" + rights + "' WHERE id=" + id
std::string ActivateUserStatement(const std::string& rights, std::int64_t id);

void DeactivateUser(const RunSqlFn& RunSQL, std::int64_t id);
// Activates with the full-rights text of dravnTables.
void ActivateUser(const RunSqlFn& RunSQL, const std::vector<std::string>& dravnTables, std::int64_t id);

}  // namespace dravn
