// The saved-settings logon: connecting with the server keys an earlier directory logon saved.
#include <algorithm>

#include "foundation/text_date.h"
#include "session/session.h"

namespace dravn {

bool Session::ConnectOffline() {
    Settings& s = f_.settings();
    if (s.ProgramTerminating)
        return false;
    const std::string server = ConnectionSettings.LogonToLocalIP ? s.ReadIniString("SavedMyServerLocalIP")
                                                                 : s.ReadIniString("SavedMyServerHostname");
    const std::string user = s.ReadIniString("SavedMyServerUserName");
    // Without a saved server and user there is nothing to connect to: empty settings would reach
    // the workstation's own server through the local socket as the operating-system user, which
    // the server may let in. Nothing is tried then.
    if (server.empty() || user.empty()) {
        LogLine("iConnect: Ingen lagra pålogging å kople til med");
        return false;
    }
    tSignedInUser& u = SignedInUser;
    u.RealName = s.ReadIniString("SavedMyLoginRealName");
    ConnectionSettings.User = user;
    ConnectionSettings.Server = server;
    ConnectionSettings.Database = s.ReadIniString("SavedMyServerDatabase");
    ConnectionSettings.Password = UnscrambleText(s.ReadIniString("SavedMyServerPassword"));
    u.Email = s.ReadIniString("SavedMyLoginEmailAddress");

    bool ok = iConnect();
    if (ok) {
        // The user's own settings file; without a saved address there is none (a file named
        // ".ini" would belong to nobody), and the current file stays.
        if (!u.Email.empty()) {
            // As the logon window names the file: a "/" cannot lead it into another folder.
            std::string name = u.Email;
            std::replace(name.begin(), name.end(), '/', '_');
            s.LogonIniFileName = name + ".ini";
            s.SwitchSettingsFile(s.LogonIniFileName);
        }
        u.CompanyName = s.ReadIniString("Dravn_Navn");
        LogLine("iConnect: " + u.RealName + " pålogga utan nett som " + u.Initials + ", " + u.Email);
        u.LogonByEmail = true;
        Logon.CurrentLogonMethod = LogonMethod::SavedLogon;
    }
    return ok;
}

}  // namespace dravn
