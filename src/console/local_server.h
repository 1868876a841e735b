// The MySQL server of the workstation itself, as the target of the copies of the backup tab and of
// the replication: its connection (user root on localhost, the password asked once for each
// operation), the refusal when it is the very server the console is connected to, and the offer
// to create a missing database or missing tables from the company schema.
//
// Both operations plan with PrepareLocalTarget on the caller's thread and open their local
// connection with OpenLocalTarget, which first creates what is missing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/operation.h"
#include "mysql/sql_connection.h"

namespace dravn {

class OperationContext;
class SchemaScript;
class UserInteraction;

// How the workstation's server is reached. "localhost" goes through the local socket; an empty
// socket leaves the client library's default (MYSQL_UNIX_PORT).
struct LocalServerSettings {
    std::string server = "localhost";
    std::string user = "root";
    std::string unixSocket;
    // Encryption of a TCP connection to it, settled before planning (ConnectOptions' fields).
    bool requireTls = false;
    std::string tlsCa;
    std::string tlsPeerSha1;
};

// The server, user, socket and encryption of connection options (the password is asked for at
// planning).
LocalServerSettings LocalServerSettingsOf(const ConnectOptions& options);

// The options of a connection to the local server with the password and the database (empty: none).
ConnectOptions LocalServerOptions(const LocalServerSettings& settings, const std::string& password,
                                  const std::string& database);

// True when the two connections reach one and the same server. A uniquely named lock taken with
// GET_LOCK on the first is asked for with IS_USED_LOCK on the second: the addresses cannot tell
// (one server answers on its socket and on 127.0.0.1), nor can @@server_id (1 on every default
// server) or @@hostname (shared by the servers of one machine).
bool IsSameServer(SqlConnection& first, SqlConnection& second);

// What the local target is for; it decides the words of the messages and the question.
enum class LocalTargetUse { Copy, Replication };

// The message when the local server is the server the console is connected to.
std::string SameServerMessage(const LocalServerSettings& settings, LocalTargetUse use = LocalTargetUse::Copy);

// What the local server lacks of what a copy needs.
struct MissingOnLocal {
    bool databaseMissing = false;
    std::vector<std::string> tables;  // missing tables of an existing database
    bool empty() const { return !databaseMissing && tables.empty(); }
};

// Looks on the local connection for the database and, when it exists, for the tables (the
// names as the schema spells them; compared without regard to letter case).
MissingOnLocal FindMissingOnLocal(SqlConnection& local, const std::string& database,
                                  const std::vector<std::string>& tables);

// "Databasen x finst ikkje på den lokale serveren (localhost)." or
// "Tabellen t finst ikkje i databasen x på den lokale serveren (localhost)." (several:
// "Tabellane a, b finst ikkje ...").
std::string MissingOnLocalText(const MissingOnLocal& missing, const std::string& database,
                               const LocalServerSettings& settings);

// The copy target settled at planning.
struct LocalTarget {
    LocalServerSettings settings;
    // With the password and the database selected; a missing database is created first.
    ConnectOptions options;
    std::string database;
    MissingOnLocal missing;
    // What the run creates before it copies: the whole company schema when the database is
    // missing (as the database tab creates a company database), else each missing table's
    // statement of the schema.
    std::string schemaScript;
    std::vector<std::string> tableStatements;

    // The planned creation, one line each: "CREATE DATABASE `x`" and the tables' statements.
    std::vector<std::string> plannedSteps() const;
};

// Planning of an operation that writes to the local server, on the caller's thread:
//  1. asks the password of the user on the local server, once; Cancel: nothing (no message);
//  2. connects; a failure shows "Kan ikkje kople til den lokale serveren (localhost): " + the
//     error and gives nothing;
//  3. refuses with SameServerMessage, nothing changed, when the local server is the server of
//     `remote` (the console's connection);
//  4. when the database or some of the tables are missing, names them (MissingOnLocalText) and
//     asks whether to create them from the schema and go on (createMissing: yes without asking);
//     no: nothing.
// Nothing is declined when the person cancelled the password or said no, refused after a refusal
// or an error.
Plan<LocalTarget> PrepareLocalTarget(UserInteraction& ui, SqlConnection& remote, const SchemaScript& script,
                                     const std::string& database, const std::vector<std::string>& tables,
                                     const LocalServerSettings& settings, bool createMissing,
                                     LocalTargetUse use = LocalTargetUse::Copy);

// The named lock (GET_LOCK) that a copy or replication holds on the local server for its run: this
// prefix + the database's name.
inline constexpr const char* kLocalTargetLockPrefix = "dravn6sqladm.local-target.";

// Opens the operation's connection to the local server and creates what the target lacks:
// CREATE DATABASE, the schema script and the seed row of `groups` for a missing database, else the
// missing tables' statements; statements through RunSQL. The connection has the database selected
// and runs in the session settings for moving rows (time zone '+00:00', strict, invalid dates
// allowed). It then waits (honouring a stop request) for the database's lock
// (kLocalTargetLockPrefix), which it holds until it closes, and drops the `..._dv6copy` and
// `..._dv6old` tables that runs cut off earlier left beside their tables.
std::unique_ptr<SqlConnection> OpenLocalTarget(const LocalTarget& target, const OperationContext& context);

}  // namespace dravn
