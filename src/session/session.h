// The database session of one run: the one server connection and its settings, SQL execution
// with logging and table rights, the signed-in staff member, the directory lookup, the
// saved-settings logon, and the connect cycle that ties them together.
//
// One Session is created by the executable after the foundation has started and lives until the
// end of the run; PrepareDatabaseConnection runs before the first window, ShutDownDatabase after
// the last. Everything runs on the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "mysql/sql_connection.h"
#include "mysql/sql_query.h"
#include "session/directory_lookup.h"
#include "session/server_trust.h"
#include "session/signed_in_user.h"

namespace dravn {

// The shared command through which statements without a result set run, bound to the session's
// connection. Auto-commit is the server's default and is never switched off.
class SqlCommand {
  public:
    explicit SqlCommand(SqlConnection& connection) : connection_(connection) {}
    SqlConnection& Connection() const { return connection_; }
    void Execute(const std::string& sql) { connection_.execute(sql); }

  private:
    SqlConnection& connection_;
};

// The state of the server connection, with the system's values.
enum class ConnectState : int {
    Idle = 0,
    Attempted = -1,  // a connection attempt is under way, or the last one failed
    Connected = 1,
};

class Session {
  public:
    explicit Session(Foundation& foundation);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Asked when a connection to the company server or to the directory fails; yes ends the
    // program at once with exit code 1.
    static constexpr const char* QuitQuestion =
        "Tilkoplinga til valideringstenaren feila. Det er truleg ikkje nettverksforbindelse. Vil du avslutte "
        "programmet?";

    // ---- Program-wide state -------------------------------------------------------------
    tConnectionSettings ConnectionSettings;
    SqlConnection DatabaseConnection;
    // Absent until the first successful iConnect; released by ShutDownDatabase.
    std::unique_ptr<SqlCommand> iSQLCommand;
    ConnectState ConnectionState = ConnectState::Idle;
    // Tables and views of the current database, refilled after each successful iConnect.
    std::vector<std::string> TableNameList;
    // The table `document` has no column `document_data` (contents lie in separate tables).
    bool DocumentsInBlobTable = false;
    // DocumentsInBlobTable and the database has `document_blob_1` (numbered content tables).
    bool DocumentBlobsSplit = false;
    tSignedInUser SignedInUser;
    // The zero moment until first needed, then today's local date (midnight).
    TimePoint WorkDate{};
    LogonData Logon;
    // The directory server that resolves e-mail and ID-card logons.
    DirectoryLookup Directory;

    // ---- Server connection --------------------------------------------------------------
    // Reads "DoNotCompressSQL" and "UseSSLConnection" of the current settings file.
    void PrepareDatabaseConnection();
    // Connects with ConnectionSettings. On failure asks whether to end the program (yes: the
    // program ends at once with exit code 1) and otherwise shows "Kan ikkje kople til " + server
    // with the server's or the client's reason (never a password).
    bool iConnect();
    // Closes the connection; false when it was not open.
    bool DisconnectDatabase();
    // Sets the two document flags from the current database; always true.
    bool DetectDocumentStorage();
    // End of run: sign-off, then the connection and the command are released. Never raises.
    void ShutDownDatabase();
    // The options iConnect hands to the connection for the current ConnectionSettings.
    ConnectOptions ConnectionOptions();
    // With "UseSSLConnection": the client certificate and key of the etc folder (and its CA file
    // when present), and encryption required, never a plain-text fallback; a certificate accepted
    // earlier in the run is bound to (ServerTrust::ApplyAccepted).
    void AddTlsOptions(ConnectOptions& options);
    // Settles whom encrypted options talk to before they are opened (ServerTrust::Secure), with
    // ServerTrustPolicy, or with the given policy. Raises SqlError 2026 on a refused certificate.
    void SecureConnection(ConnectOptions& options);
    void SecureConnection(ConnectOptions& options, const TrustPolicy& policy);
    // The known-servers file: "dravn_known_servers" in the user's own etc folder
    // (APPDATA/Brenmoto/etc/), whatever folder the settings come from.
    std::string KnownServersFile() const;
    // How a certificate nobody vouches for may be accepted: the console asks (the default), the
    // command line sets ask to null and gives --server-fingerprint.
    TrustPolicy ServerTrustPolicy;
    ServerTrust Trust;
    bool CompressConnection() const { return compress_; }

    // ---- SQL execution and table rights -------------------------------------------------
    // Runs one statement without result set, logged as "RunSQL: " + statement; passwords in
    // the statement (and the given secrets) are logged as ***. A server error reaches the caller,
    // with the same passwords hidden in its text. True whenever it returns.
    bool RunSQL(const std::string& statement, const std::vector<std::string>& secrets = {});
    // Opens the caller's query (its SQL text set before) on DatabaseConnection, read-only unless
    // the user may write the table; 0, or -1 when opening failed (logged and shown).
    int OpenTableQuery(SqlQuery& query, const std::string& name);
    bool HasTableRight(const std::string& key, char letter) const;
    bool HasWriteAccess(const std::string& key) const;
    bool IsSystemAdministrator() const;

    // ---- Sign-in ------------------------------------------------------------------------
    // Fills SignedInUser from the `users` row of the server user (or of the e-mail address
    // after a directory logon); true when an active row was read completely.
    bool SignInUser();
    // Returns when the user is a system administrator or types the server password; otherwise
    // asks the application to end.
    void RequireSystemAdministrator();
    // End-of-run updates of the user's row.
    void SignOffUser();
    // End of the user's working day as hh + TimeSeparator + mm.
    std::string EndOfWorkdayTime();
    // WorkDate at EndOfWorkdayTime.
    TimePoint EndOfWorkday();

    // ---- Saved-settings logon -----------------------------------------------------------
    // Connects with the server keys saved by an earlier directory logon, only to the saved
    // server as the saved user (false without either, nothing tried), and switches to the
    // user's own settings file (when an address was saved).
    bool ConnectOffline();

    // ---- Connect cycle ------------------------------------------------------------------
    // The connection a logon asks for, tried in order and stopping at the first success: the
    // server logon (method 1 only), the directory lookup with iConnect, then the saved settings.
    // After a connection the user signs in. `shown` lets the caller show the outcome (true when
    // connected) before the last step, the administrator rule, which runs in every case unless
    // the program is ending. A cancelled logon tries nothing. True when connected.
    bool ConnectCycle(LogonMethod method, const LogonValues& logon,
                      const std::function<void(bool connected)>& shown = {});
    // The other half of the cycle: disconnects, lets the caller show it, then the administrator
    // rule as above.
    void DisconnectCycle(const std::function<void()>& shown = {});
    // What the logon window handed over when it closed, as the cycle takes it.
    LogonValues HandedOverLogon() const;

  private:
    void LogLine(const std::string& text) { f_.log().LogLine(text); }
    // The last step of every connect cycle.
    void EndConnectCycle();
    bool ReadUserRow(const SqlResult& result);
    // Makes sure the sign-off statements reach the user's own row: see ShutDownDatabase.
    void PrepareSignOffConnection();

    Foundation& f_;
    bool compress_ = true;
    // The database whose `users` table held the signed-in user's row.
    std::string signInDatabase_;
};

}  // namespace dravn
