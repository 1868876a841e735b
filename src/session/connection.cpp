// The server connection: preparing, connecting, disconnecting, the document-storage flags and
// the release at the end of the run.
#include <filesystem>

#include "foundation/text_date.h"
#include "mysql/sql_text.h"
#include "session/session.h"

namespace dravn {

Session::Session(Foundation& foundation)
    : Directory(foundation, *this),
      Trust(foundation.folders().BaseFolder() + "etc/dravn_known_servers",
            [&foundation](const std::string& line) { foundation.LogLine(line); }),
      f_(foundation) {
    ServerTrustPolicy.ask = &foundation.ui();
}

std::string Session::KnownServersFile() const {
    return Trust.Known().path();
}

void Session::SecureConnection(ConnectOptions& o) {
    SecureConnection(o, ServerTrustPolicy);
}

void Session::SecureConnection(ConnectOptions& o, const TrustPolicy& policy) {
    if (WantsTls(o)) {
        // The known-servers file lives in the user's own etc folder, also when the settings come
        // from the working folder.
        std::error_code ec;
        std::filesystem::create_directories(f_.folders().BaseFolder() + "etc", ec);
    }
    Trust.Secure(o, policy);
}

void Session::PrepareDatabaseConnection() {
    ConnectionState = ConnectState::Attempted;
    LogLine("iConnect: Klargjer tilkopling til SQL-tenar");
    Settings& s = f_.settings();
    compress_ = !s.ReadIniBool("DoNotCompressSQL");
    ConnectionSettings.UseSSLConnection = s.ReadIniBool("UseSSLConnection");
    ConnectionState = ConnectState::Idle;
}

ConnectOptions Session::ConnectionOptions() {
    ConnectOptions o;
    o.server = ConnectionSettings.Server;
    o.database = ConnectionSettings.Database;
    o.user = ConnectionSettings.User;
    o.password = ConnectionSettings.Password;
    o.compress = compress_;
    o.unixSocket = f_.host().env("MYSQL_UNIX_PORT").value_or(std::string());
    // Long statements (OPTIMIZE, copies) may run for minutes: no read time-out.
    o.connectTimeout = 15;
    AddTlsOptions(o);
    return o;
}

void Session::AddTlsOptions(ConnectOptions& o) {
    if (!ConnectionSettings.UseSSLConnection)
        return;
    std::string etc = f_.folders().GetFolder("etc");
    o.requireTls = true;
    o.tlsCert = etc + "brenmoto_cert.pem";
    o.tlsKey = etc + "brenmoto_key.pem";
    std::error_code ec;
    if (std::filesystem::is_regular_file(etc + "brenmoto_ca.pem", ec))
        o.tlsCa = etc + "brenmoto_ca.pem";
    Trust.ApplyAccepted(o);
}

bool Session::iConnect() {
    Settings& s = f_.settings();
    if (s.ProgramTerminating)
        return false;
    bool result = false;
    ConnectionState = ConnectState::Attempted;
    DocumentsInBlobTable = false;
    DocumentBlobsSplit = false;

    bool failed = false;
    std::string reason;
    try {
        ConnectOptions o = ConnectionOptions();
        LogLine("iConnect: " + ConnectionSettings.User + "@" + ConnectionSettings.Server +
                " DB: " + ConnectionSettings.Database);
        SecureConnection(o);
        DatabaseConnection.open(o);
    } catch (const SqlError& e) {
        failed = true;
        // The client's text names user and server; the password is hidden should it ever appear.
        reason = HideSecrets(e.what(), {ConnectionSettings.Password});
        LogLine("iConnect: " + reason);
    }
    if (failed) {
        if (f_.ui().askYesNo(QuitQuestion, true)) {
            s.ProgramTerminating = true;
            f_.ui().terminateProgram(1);
        }
    }

    if (!s.ProgramTerminating && DatabaseConnection.isOpen()) {
        result = true;
        ConnectionState = ConnectState::Connected;
        iSQLCommand = std::make_unique<SqlCommand>(DatabaseConnection);
        LogLine("iConnect: Tilkopla");
        TableNameList = DatabaseConnection.tableNames();
    }

    if (ConnectionState == ConnectState::Connected) {
        DetectDocumentStorage();
    } else if (ConnectionState == ConnectState::Attempted) {
        // The server's or the client's reason follows the server name, so the cause is not only in
        // the log.
        f_.ui().showMessage("Kan ikkje kople til " + ConnectionSettings.Server +
                            (reason.empty() ? "" : "\n\n" + reason));
    }
    return result;
}

bool Session::DisconnectDatabase() {
    if (!DatabaseConnection.isOpen())
        return false;
    DatabaseConnection.close();
    ConnectionState = ConnectState::Idle;
    LogLine("iConnect: Fråkopla");
    return true;
}

bool Session::DetectDocumentStorage() {
    std::vector<std::string> fields = DatabaseConnection.fieldNames("document");
    DocumentsInBlobTable = !ListContainsIgnoringCase(fields, "document_data");
    if (DocumentsInBlobTable)
        DocumentBlobsSplit = ListContainsIgnoringCase(TableNameList, "document_blob_1");
    return true;
}

void Session::PrepareSignOffConnection() {
    if (SignedInUser.Id == 0 || signInDatabase_.empty())
        return;
    try {
        if (!DatabaseConnection.isOpen()) {
            // The main window closes the connection as it closes, and the user may have
            // disconnected earlier: the connection is opened again, without questions, so that
            // the sign-off still reaches the user's row.
            ConnectOptions o = ConnectionOptions();
            o.database = signInDatabase_;
            o.connectTimeout = 5;
            DatabaseConnection.open(o);
            LogLine("iConnect: Tilkopla for avlogging");
        } else if (DatabaseConnection.currentDatabase() != signInDatabase_) {
            // Another company database may be current by now; its `users` row with the same id
            // belongs to somebody else.
            DatabaseConnection.selectDatabase(signInDatabase_);
        }
    } catch (const SqlError& e) {
        LogLine("SQLERROR: " + std::string(e.what()));
    }
}

void Session::ShutDownDatabase() {
    PrepareSignOffConnection();
    try {
        SignOffUser();
    } catch (const SqlError& e) {
        // The user may have disconnected before the end, or the server may be gone: the program
        // still ends normally.
        LogLine("SQLERROR: " + std::string(e.what()));
    }
    iSQLCommand.reset();
    DatabaseConnection.close();
    Directory.BrenmotoConnection.close();
    ConnectionState = ConnectState::Idle;
    ConnectionSettings = tConnectionSettings{};
}

}  // namespace dravn
