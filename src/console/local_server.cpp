/*
 * Connects to the workstation's own MySQL server as the target of copies and replication.
 * PrepareLocalTarget does the planning. It asks the password once, opens a connection without a
 * database, refuses when IsSameServer finds the console's own server, and records in a LocalTarget
 * what FindMissingOnLocal reports missing, together with the schema text needed to create it.
 * OpenLocalTarget runs later with that LocalTarget. It creates the missing parts, relaxes the date
 * mode, waits for the per-database named lock and drops tables that cut-off runs left behind. Only
 * then does it hand the connection to the operation.
 */
#include "console/local_server.h"

#include <random>

#include "console/database_admin.h"
#include "console/operation.h"
#include "console/row_copy.h"
#include "foundation/text_date.h"
#include "foundation/user_interaction.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"

namespace dravn {

// Only where and how to connect is kept; the password and the database are left out, so these
// settings hold no secret.
LocalServerSettings LocalServerSettingsOf(const ConnectOptions& options) {
    return {options.server,     options.user,  options.unixSocket,
            options.requireTls, options.tlsCa, options.tlsPeerSha1};
}

// An empty database leaves no default database selected, which lets a connection open even when
// the company database does not exist yet.
ConnectOptions LocalServerOptions(const LocalServerSettings& settings, const std::string& password,
                                  const std::string& database) {
    ConnectOptions o;
    o.server = settings.server;
    o.user = settings.user;
    o.password = password;
    o.unixSocket = settings.unixSocket;
    o.database = database;
    o.requireTls = settings.requireTls;
    o.tlsCa = settings.tlsCa;
    o.tlsPeerSha1 = settings.tlsPeerSha1;
    return o;
}

bool IsSameServer(SqlConnection& first, SqlConnection& second) {
    // Four random numbers make the name unlikely to match a lock that any other session holds,
    // since such a match would make a different server look like the same one.
    std::random_device random;
    std::string name = "dravn6sqladm_same_server_";
    for (int i = 0; i < 4; ++i)
        name += std::to_string(random());
    const std::string lock = first.quote(name);
    // With timeout 0 the lock is taken at once or not at all; any answer other than "1" throws
    // instead of guessing.
    if (first.queryValue("SELECT GET_LOCK(" + lock + ", 0)") != "1")
        throw SqlError(0, "HY000", "Kunne ikkje ta låsen " + name + " for å kjenne att serveren");
    SqlValue holder;
    try {
        // IS_USED_LOCK gives the holder's connection id only on the server where the lock is held;
        // another server does not know the name and answers NULL.
        holder = second.queryValue("SELECT IS_USED_LOCK(" + second.quote(name) + ")");
    } catch (...) {
        // The lock is released before rethrowing, so a failure on the second connection does not
        // leave it held for the rest of the first session.
        first.queryValue("SELECT RELEASE_LOCK(" + lock + ")");
        throw;
    }
    first.queryValue("SELECT RELEASE_LOCK(" + lock + ")");
    // A non-NULL holder is the only case that counts as the same server.
    return holder.has_value();
}

namespace {

std::string Where(const LocalServerSettings& settings) {
    return "på den lokale serveren (" + settings.server + ")";
}

}  // namespace

std::string SameServerMessage(const LocalServerSettings& settings, LocalTargetUse use) {
    return "Den lokale serveren (" + settings.server + ") er den same serveren som konsollen er kopla til. " +
           (use == LocalTargetUse::Copy
                ? "Ingenting vart kopiert: kopieringa ville ha tømt tabellane ho kopierer frå."
                : "Ingenting vart replikert: ein database kan ikkje replikerast til seg sjølv.");
}

MissingOnLocal FindMissingOnLocal(SqlConnection& local, const std::string& database,
                                  const std::vector<std::string>& tables) {
    MissingOnLocal missing;
    // When the lookup gives no value, the database is missing, and the tables are not looked for,
    // because the whole schema will be created.
    if (!local.queryValue("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=" +
                          local.quote(database))) {
        missing.databaseMissing = true;
        return missing;
    }
    std::vector<std::string> present;
    SqlCursor c = local.query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=" +
                              local.quote(database));
    while (c.next())
        present.push_back(c.row().at(0).value_or(std::string()));
    for (const std::string& table : tables) {
        // Case is ignored, so a schema table "Orders" is present when the server lists "orders";
        // missing names keep the schema's spelling.
        if (!ListContainsIgnoringCase(present, table))
            missing.tables.push_back(table);
    }
    return missing;
}

std::string MissingOnLocalText(const MissingOnLocal& missing, const std::string& database,
                               const LocalServerSettings& settings) {
    // A missing database outranks tables; its tables list is empty then.
    if (missing.databaseMissing)
        return "Databasen " + database + " finst ikkje " + Where(settings) + ".";
    if (missing.tables.empty())
        return {};
    // One name gives "Tabellen", two or more give "Tabellane".
    return (missing.tables.size() == 1 ? "Tabellen " : "Tabellane ") + JoinNames(missing.tables) +
           " finst ikkje i databasen " + database + " " + Where(settings) + ".";
}

std::vector<std::string> LocalTarget::plannedSteps() const {
    std::vector<std::string> lines;
    if (missing.databaseMissing)
        lines.push_back("CREATE DATABASE " + QuoteIdentifier(database));
    // PrepareLocalTarget fills tableStatements only when the database exists, so the list is
    // either the CREATE DATABASE line or the table statements.
    lines.insert(lines.end(), tableStatements.begin(), tableStatements.end());
    return lines;
}

Plan<LocalTarget> PrepareLocalTarget(UserInteraction& ui, SqlConnection& remote, const SchemaScript& script,
                                     const std::string& database, const std::vector<std::string>& tables,
                                     const LocalServerSettings& settings, bool createMissing,
                                     LocalTargetUse use) {
    const bool copy = use == LocalTargetUse::Copy;
    std::optional<std::string> password = ui.askLocalServerPassword(settings.user, settings.server);
    // A cancelled password declines without a message, while the nullptr returns below mean a
    // refusal already shown.
    if (!password)
        return Plan<LocalTarget>::Declined();
    auto planned = std::make_unique<LocalTarget>();
    LocalTarget& target = *planned;
    target.settings = settings;
    target.database = database;
    target.options = LocalServerOptions(settings, *password, database);

    SqlConnection local;
    try {
        // No database is selected here, so the connection succeeds whether or not the database
        // exists.
        local.open(LocalServerOptions(settings, *password, {}));
        if (IsSameServer(remote, local)) {
            ui.showMessage(SameServerMessage(settings, use));
            return nullptr;
        }
        target.missing = FindMissingOnLocal(local, database, tables);
    } catch (const SqlError& e) {
        // HideSecrets takes the password out of the server's error text before it is shown.
        ui.showMessage("Kan ikkje kople til den lokale serveren (" + settings.server +
                       "): " + HideSecrets(e.what(), {*password}));
        return nullptr;
    }
    // With nothing missing the plan is complete and no question is asked.
    if (target.missing.empty())
        return planned;

    const std::string text = MissingOnLocalText(target.missing, database, settings);
    // createMissing skips the question; the question's default answer is no.
    if (!createMissing &&
        !ui.askYesNo(text + "\nVil du opprette " +
                         (target.missing.databaseMissing ? "databasen" : "det som manglar") +
                         " frå skjemaet og halde fram med " + (copy ? "kopieringa?" : "replikeringa?"),
                     false))
        return Plan<LocalTarget>::Declined();
    if (target.missing.databaseMissing) {
        target.schemaScript = script.text();
    } else {
        for (const std::string& table : target.missing.tables) {
            std::string statement;
            // Every schema name is scanned, so the last case-insensitive match supplies the
            // statement.
            for (const std::string& name : script.tableNames()) {
                if (SameTextIgnoringCase(name, table))
                    statement = script.tableStatement(name);
            }
            // A missing table that the schema does not define stops the plan.
            if (statement.empty()) {
                ui.showMessage(text + "\nSkjemaet har ingen tabell " + table + ". Ingenting vart " +
                               (copy ? "kopiert." : "replikert."));
                return nullptr;
            }
            target.tableStatements.push_back(statement);
        }
    }
    return planned;
}

std::unique_ptr<SqlConnection> OpenLocalTarget(const LocalTarget& target, const OperationContext& context) {
    ConnectOptions options = target.options;
    // Connecting with a database that does not exist yet would fail, so it is selected only after
    // CREATE DATABASE.
    if (target.missing.databaseMissing)
        options.database.clear();
    auto local = OpenOperationConnection(options, true);
    RunSqlFn RunSQL = OperationRunSQL(*local, context);
    if (target.missing.databaseMissing) {
        // As the database tab creates a company database: the database, the whole schema (not
        // logged) and the seed row of `groups`.
        RunSQL("CREATE DATABASE " + QuoteIdentifier(target.database));
        local->selectDatabase(target.database);
        local->executeScript(target.schemaScript);
        RunSQL(kSeedGroupsRow);
    }
    for (const std::string& statement : target.tableStatements)
        RunSQL(statement);
    // Invalid dates that the source holds (2001-02-29, stored under ALLOW_INVALID_DATES) are
    // written as they are; the strict mode stays.
    local->execute("SET SESSION sql_mode=CONCAT(@@SESSION.sql_mode, ',ALLOW_INVALID_DATES')");
    // One run at a time writes into the database: the lock is held until the connection closes.
    // Holding it, the run removes the tables that earlier runs built beside their tables and left
    // behind when they were cut off (a crash of either side); no running copy holds one then.
    const std::string lock = local->quote(kLocalTargetLockPrefix + target.database);
    // One-second waits with a stop check between them let a stop request end the wait while
    // another run holds the database.
    while (local->queryValue("SELECT GET_LOCK(" + lock + ", 1)") != "1")
        context.checkStop();
    // The escaped underscore matches only a literal "_dv6copy" or "_dv6old" suffix, and only base
    // tables are listed.
    SqlResult leftovers = local->queryAll(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
        "TABLE_TYPE='BASE TABLE' AND (TABLE_NAME LIKE '%\\_dv6copy' OR TABLE_NAME LIKE '%\\_dv6old')");
    for (const SqlRow& row : leftovers.rows)
        RunSQL("DROP TABLE IF EXISTS " + QuoteIdentifier(row.at(0).value_or(std::string())));
    return local;
}

}  // namespace dravn
