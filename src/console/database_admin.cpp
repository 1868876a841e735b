/*
 * Checks typed database names and words the refusals, then creates or drops a company database.
 * Both operations refuse a name that is not a plain identifier, or that names one of the server's
 * own databases, before anything is sent. Creation runs CREATE DATABASE through the logged RunSQL.
 * It turns only the server's "database exists" error into a message, then selects the new
 * database, runs the schema script and writes the seed row. Dropping asks first and reloads the
 * list afterwards.
 */
#include "console/database_admin.h"

#include "console/table_state.h"
#include "foundation/text_date.h"
#include "foundation/user_interaction.h"
#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"

namespace dravn {

// The comparison ignores letter case, so "MySQL" is refused as well as "mysql".
bool IsServerOwnDatabase(std::string_view name) {
    for (const char* own : {"mysql", "information_schema", "performance_schema", "sys"})
        if (SameTextIgnoringCase(name, own))
            return true;
    return false;
}

std::string DatabaseNameProblem(std::string_view name) {
    // A plain identifier returns nothing at once, so the checks below only ever explain why a name
    // was refused.
    if (IsPlainIdentifier(name))
        return {};
    if (name.empty())
        return "Skriv inn eit namn.";
    // For example, a 70-character name gives "(det har 70)". The count is in bytes, so each æ, ø
    // or å counts as two.
    if (name.size() > 64)
        return "Namnet kan vere høgst 64 teikn langt (det har " + std::to_string(name.size()) + ").";
    // Only the first byte that is not allowed is reported.
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(name[i]);
        const bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                             (ch >= '0' && ch <= '9') || ch == '_' || ch == '$';
        if (allowed)
            continue;
        // The whole character, also when it takes several bytes (æ, ø, å).
        size_t length = 1;
        // UTF-8 continuation bytes have the top bits 10. For "ø", which is two bytes, length
        // becomes 2 and the whole character is quoted.
        while (i + length < name.size() && (static_cast<unsigned char>(name[i + length]) & 0xC0) == 0x80)
            ++length;
        // A space is named by a word, because a quoted blank would not be visible.
        const std::string shown = ch == ' ' ? "mellomrom" : "«" + std::string(name.substr(i, length)) + "»";
        return "Teiknet " + shown +
               " er ikkje tillate: bruk berre bokstavane a-z og A-Z (ikkje æ, ø eller å), siffer, _ og $.";
    }
    // This is reached when every byte is allowed and the length is within 64 but IsPlainIdentifier
    // still refused the name, which the message gives as digits only.
    return "Namnet kan ikkje vere berre siffer; ta med minst éin bokstav, _ eller $.";
}

std::string InvalidDatabaseNameMessage(std::string_view name) {
    return "Ugyldig databasenamn: " + std::string(name) + ". " + DatabaseNameProblem(name);
}

std::string SystemDatabaseMessage(std::string_view name) {
    return "Databasen " + std::string(name) +
           " høyrer til sjølve databasetenaren og kan ikkje brukast eller slettast her.";
}

std::string DatabaseExistsMessage(std::string_view name) {
    return "Databasen " + std::string(name) +
           " finst allereie på tenaren. Vel han frå lista, eller skriv inn eit anna namn.";
}

bool OfferDatabaseCreation(std::string_view text, const std::vector<std::string>& listedDatabases) {
    return !text.empty() && !DatabaseListed(listedDatabases, text);
}

bool CreateCompanyDatabase(SqlConnection& db, const SchemaScript& script, const RunSqlFn& RunSQL,
                           UserInteraction& ui, const std::string& name,
                           const std::function<void()>& refreshTableState) {
    if (!IsPlainIdentifier(name)) {
        ui.showMessage(InvalidDatabaseNameMessage(name));
        return false;
    }
    if (IsServerOwnDatabase(name)) {
        ui.showMessage(SystemDatabaseMessage(name));
        return false;
    }
    try {
        // The name goes into the statement unquoted, which is why it had to pass IsPlainIdentifier
        // above.
        RunSQL("CREATE DATABASE " + name);
    } catch (const SqlError& e) {
        // Only the server's "database exists" number becomes a message. Any other SqlError reaches
        // the caller.
        if (e.number() != sqlerr::DatabaseExists)
            throw;
        ui.showMessage(DatabaseExistsMessage(name));
        return false;
    }
    // The new database must be current before the refresh and before the script, which runs on the
    // connection's current database.
    db.selectDatabase(name);
    // Refreshing before the script means the caller's table state already shows the new database
    // if the script then throws.
    refreshTableState();
    db.executeScript(script.text());
    refreshTableState();
    // The seed row goes through RunSQL, so it is logged, unlike the script.
    RunSQL(kSeedGroupsRow);
    return true;
}

bool DropCompanyDatabase(SqlConnection& db, UserInteraction& ui, const std::string& name,
                         const std::function<void()>& loadDatabaseList) {
    if (!IsPlainIdentifier(name)) {
        ui.showMessage(InvalidDatabaseNameMessage(name));
        return false;
    }
    if (IsServerOwnDatabase(name)) {
        ui.showMessage(SystemDatabaseMessage(name));
        return false;
    }
    // The false argument makes "no" the preset answer.
    bool drop = ui.askYesNo("Vil du virkelig slette heile databasa " + name + "?", false);
    if (drop)
        db.execute("DROP DATABASE " + name);
    // The list is reloaded after either answer, but not when the DROP throws.
    loadDatabaseList();
    return drop;
}

}  // namespace dravn
