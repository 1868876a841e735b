// The connect cycle behind the main window's server button, without any window: the logon's
// method and values come from the caller (the logon window, or the command line).
#include "session/session.h"

namespace dravn {

LogonValues Session::HandedOverLogon() const {
    LogonValues v;
    v.Server = ConnectionSettings.Server;
    v.Database = ConnectionSettings.Database;
    v.User = ConnectionSettings.User;
    v.Password = ConnectionSettings.Password;
    v.Email = SignedInUser.Email;
    v.LogonPassword = Logon.LogonPassword;
    v.CardCode = SignedInUser.CardCode;
    v.LogonToLocalIP = ConnectionSettings.LogonToLocalIP;
    v.UseSSLConnection = ConnectionSettings.UseSSLConnection;
    return v;
}

bool Session::ConnectCycle(LogonMethod method, const LogonValues& logon,
                           const std::function<void(bool connected)>& shown) {
    bool connected = false;
    // A cancelled logon ends the program: nothing is tried, and nobody is asked anything.
    if (method != LogonMethod::Cancelled && !f_.settings().ProgramTerminating) {
        Logon.CurrentLogonMethod = method;
        tConnectionSettings& c = ConnectionSettings;
        c.Server = logon.Server;
        c.Database = logon.Database;
        c.User = logon.User;
        c.Password = logon.Password;
        c.LogonToLocalIP = logon.LogonToLocalIP;
        c.UseSSLConnection = logon.UseSSLConnection;
        SignedInUser.Email = logon.Email;
        Logon.LogonPassword = logon.LogonPassword;
        SignedInUser.CardCode = logon.CardCode;

        // Tried in order, stopping at the first success.
        if (method == LogonMethod::ServerLogon)
            connected = iConnect();
        if (!connected &&
            Directory.LookupUserInDirectory(SignedInUser.Email, Logon.LogonPassword, SignedInUser.CardCode))
            connected = iConnect();
        if (!connected)
            connected = ConnectOffline();

        if (connected) {
            // A server without the staff table (no database chosen, or a database that is not a
            // company database yet) cannot sign the user in; that has been reported and logged,
            // and the administrator rule decides whether the session may go on.
            try {
                SignInUser();
            } catch (const SqlError& e) {
                LogLine("SQLERROR: " + std::string(e.what()));
            }
        }
    }
    if (shown)
        shown(connected);
    EndConnectCycle();
    return connected;
}

void Session::DisconnectCycle(const std::function<void()>& shown) {
    DisconnectDatabase();
    if (shown)
        shown();
    EndConnectCycle();
}

void Session::EndConnectCycle() {
    // While the program is ending (a cancelled logon, a wrong directory password) nobody is
    // asked for a password on the way out.
    if (!f_.settings().ProgramTerminating)
        RequireSystemAdministrator();
}

}  // namespace dravn
