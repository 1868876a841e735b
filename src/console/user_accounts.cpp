/*
 * Builds the statements and messages for the users table and the server accounts. CreateUser runs
 * them in order: a name check, the INSERT of the users row with a full-rights text made from the
 * schema's tables, then, if asked for, CREATE USER, GRANT and FLUSH PRIVILEGES. The password goes
 * to every RunSQL call as a secret. Each account step that fails is reported to the person and
 * ends the call with the partial result; it is not thrown. Deactivating and activating rewrite a
 * row's group, active flag and rights text by id.
 */
#include "console/user_accounts.h"

#include <algorithm>

#include "console/password_hash.h"
#include "foundation/user_interaction.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"
#include "session/session.h"

namespace dravn {

RunSqlHidingFn SessionRunSQLHiding(Session& session) {
    // The session is captured by reference, so the returned function must not outlive it.
    return [&session](const std::string& statement, const std::vector<std::string>& secrets) {
        return session.RunSQL(statement, secrets);
    };
}

std::string UserRowQuery(std::int64_t id) {
    return "select * from users where id=" + std::to_string(id);
}

bool UserRowActive(const SqlValue& activ) {
    // NULL, "0" and any other text than exactly "1" count as inactive.
    return activ && *activ == "1";
}

std::vector<std::string> DravnTableNames(const SchemaScript& script) {
    std::vector<std::string> names = script.tableNames();
    // std::sort compares bytes, so upper-case names sort before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

std::string FullRightsParameter(const std::vector<std::string>& dravnTables) {
    std::string text;
    // {"contact", "document"} gives
    // "contact=RWDIAF;\r\ndocument=RWDIAF;\r\ntask=RWDIAF;\r\nparticipant=RWDIAF;"; an empty list
    // gives only the last two lines.
    for (const std::string& table : dravnTables)
        text += table + "=RWDIAF;\r\n";
    return text + "task=RWDIAF;\r\nparticipant=RWDIAF;";
}

std::string NewUserStatement(const SqlConnection& db, const NewUser& user, const std::string& rights) {
    return "INSERT INTO users (usergroup, username, passwd, realname, email, defaultgroup, parameter, "
           "initials, activ) VALUES (\"100\", " +
           db.quote(user.username) + ", " + db.quote(user.password) + ", " + db.quote(user.realname) + ", " +
           db.quote(user.email) + ", \"100\", '" + rights + "', " + db.quote(user.initials) + ",\"1\")";
}

bool SendPasswordHash(const std::string& serverVersion) {
    // The version text alone decides: any version string containing "MariaDB" selects the hash.
    return serverVersion.find("MariaDB") != std::string::npos;
}

namespace {

std::string Account(const SqlConnection& db, const std::string& username) {
    // The host '%' lets the account sign on from any host.
    return db.quote(username) + "@'%'";
}

}  // namespace

std::string CreateAccountStatement(const SqlConnection& db, const std::string& username,
                                   const std::string& password) {
    std::string identified = SendPasswordHash(db.serverVersion())
                                 ? "IDENTIFIED BY PASSWORD '" + NativePasswordHash(password) + "'"
                                 : "IDENTIFIED BY " + db.quote(password);
    return "CREATE USER " + Account(db, username) + " " + identified;
}

std::string GrantStatement(const SqlConnection& db, const std::string& database,
                           const std::string& username) {
    // In the database name of a GRANT "_" and "%" match any character; escaped, they match only
    // themselves, so the rights reach no other database whose name merely fits the pattern.
    std::string name;
    for (char ch : database) {
        // "my_db" becomes "my\_db", and a backslash is doubled.
        if (ch == '_' || ch == '%' || ch == '\\')
            name += '\\';
        name += ch;
    }
    return "GRANT DELETE, INSERT, SELECT, UPDATE ON " + QuoteIdentifier(name) + ".* TO " +
           Account(db, username);
}

std::string AccountNotCreatedMessage(const std::string& username, const std::string& serverText) {
    return "Brukaren " + username +
           " er oppretta i tabellen users, men kontoen på serveren vart ikkje oppretta.\n" + serverText;
}

std::string AccountWithoutRightsMessage(const std::string& username, const std::string& serverText) {
    return "Brukaren " + username +
           " er oppretta i tabellen users, og kontoen på serveren er oppretta, men rettane vart ikkje "
           "gitt.\n" +
           serverText;
}

std::optional<ExistingUser> UserNameTaken(SqlConnection& db, const std::string& username) {
    // The server compares: `username` = '' holds also for a name of spaces, which counts as empty.
    SqlResult found = db.queryAll("SELECT id, username FROM users WHERE username = " + db.quote(username) +
                                  " AND username <> '' ORDER BY id LIMIT 1");
    if (found.rows.empty())
        return std::nullopt;
    return ExistingUser{std::stoll(found.rows[0][0].value_or("0")), found.rows[0][1].value_or("")};
}

std::string UserNameTakenMessage(const std::string& username, const ExistingUser& existing) {
    std::string text = "Brukarnamnet «" + username + "» finst alt i tabellen users";
    // The stored spelling is shown only when it differs byte for byte, such as "Ola " for a typed
    // "ola".
    if (existing.username != username)
        text += " (som «" + existing.username + "»)";
    return text + ", hos brukaren med id " + std::to_string(existing.id) +
           ". Innlogginga finn brukaren på namnet, der store og små bokstavar og mellomrom til slutt ikkje "
           "tel, så to brukarar kan ikkje ha same namn. Vel eit anna brukarnamn; ingenting er oppretta.";
}

CreatedUser CreateUser(SqlConnection& db, const RunSqlHidingFn& RunSQL, UserInteraction& ui,
                       const std::vector<std::string>& dravnTables, const NewUser& user) {
    std::optional<ExistingUser> existing;
    try {
        // A failed check does not stop the creation.
        existing = UserNameTaken(db, user.username);
    } catch (const SqlError&) {
        // No table `users` (or no user names in it): the INSERT below says so in the server's words.
    }
    if (existing) {
        ui.showMessage(UserNameTakenMessage(user.username, *existing));
        return {NewUserResult::NameTaken, existing->id};
    }
    // Both forms are masked, as typed and as escaped, so the password is hidden whichever form
    // appears in a statement or in an error text.
    const std::vector<std::string> secrets = {user.password, db.escape(user.password)};
    RunSQL(NewUserStatement(db, user, FullRightsParameter(dravnTables)), secrets);
    // The id is read right after the INSERT, before any further statement.
    CreatedUser created{NewUserResult::RowCreated, static_cast<std::int64_t>(db.lastInsertId())};
    if (!user.serverAccount)
        return created;
    // The result is set to failure before the account steps, so each early return reports
    // AccountFailed; only reaching the end gives AccountCreated.
    created.result = NewUserResult::AccountFailed;
    try {
        RunSQL(CreateAccountStatement(db, user.username, user.password), secrets);
    } catch (const SqlError& e) {
        ui.showMessage(AccountNotCreatedMessage(user.username, e.what()));
        return created;
    }
    try {
        // The rights cover the connection's current database, the one that got the users row.
        RunSQL(GrantStatement(db, db.currentDatabase(), user.username), secrets);
        RunSQL(kFlushPrivileges, secrets);
    } catch (const SqlError& e) {
        ui.showMessage(AccountWithoutRightsMessage(user.username, e.what()));
        return created;
    }
    created.result = NewUserResult::AccountCreated;
    return created;
}

std::string DeactivateUserStatement(std::int64_t id) {
    // Deactivating sets group 147, activ 0 and an empty rights text.
    return "UPDATE users set defaultgroup=147, activ=0, parameter='' WHERE id=" + std::to_string(id);
}

std::string ActivateUserStatement(const std::string& rights, std::int64_t id) {
    return "UPDATE users set defaultgroup=100, activ=1, parameter='" + rights +
           "' WHERE id=" + std::to_string(id);
}

void DeactivateUser(const RunSqlFn& RunSQL, std::int64_t id) {
    RunSQL(DeactivateUserStatement(id));
}

void ActivateUser(const RunSqlFn& RunSQL, const std::vector<std::string>& dravnTables, std::int64_t id) {
    // The rights are rebuilt from the current schema tables; the row's earlier rights are not
    // restored.
    RunSQL(ActivateUserStatement(FullRightsParameter(dravnTables), id));
}

}  // namespace dravn
