// The directory lookup that turns an e-mail logon or an ID-card logon into the company's
// connection settings. The maker's directory server keeps one row per person (`contact`) and per
// customer company (`company`) in the database "brenmoto", with the company server's address,
// database and server account; the lookup finds the person, checks the password or the card
// code, fills ConnectionSettings and parts of SignedInUser, saves the found settings for later
// logons without the directory (ConnectOffline), counts the logon, and copies the settings the
// company keeps centrally (`userparameters`) into the current settings file.
//
// While it works, the status window shows what is happening; it is reached through the
// UserInteraction of the foundation. Passwords, card codes and the directory account never reach
// the log or a message, also when something fails.
#pragma once

#include <string>

#include "mysql/sql_connection.h"

namespace dravn {

class Foundation;
class Session;

// Where the directory is and the account the program signs on to it with. The account is held
// only in the suite's scrambled form and unscrambled just before use.
struct DirectoryServer {
    std::string HostName;
    std::string FixedAddress;  // used with "Bruk lokal IP"
    std::string ScrambledUser;
    std::string ScrambledPassword;

    // The configuration fixed at build time.
    static DirectoryServer BuiltIn();
};

class DirectoryLookup {
  public:
    DirectoryLookup(Foundation& foundation, Session& session);

    // Finds and checks the user in the directory and fills the connection settings; true when
    // the user was found, the password or card matched and the account is open. With neither an
    // e-mail address nor a card code, or while the program is ending, it returns false at once
    // and asks nothing. A wrong password ends the program.
    bool LookupUserInDirectory(const std::string& email, const std::string& password,
                               const std::string& card);
    // Connects BrenmotoConnection (a no-op when connected). The server: "localhost" when the first
    // argument is "test"; the fixed address with "Bruk lokal IP"; otherwise the host name, or the
    // "SQLUNIT_" settings when "SQLUNIT_server" is set. Encrypted whenever "SSL" is on.
    bool ConnectDirectory();
    // The options ConnectDirectory connects with, as described there.
    ConnectOptions DirectoryOptions();
    // Copies the rows of `userparameters` for the company, the user and the machine into the
    // current settings file, in the order usertag 1, 3, 5, 7 (so the narrowest wins); then the
    // status window closes and the directory is disconnected.
    void FetchRemoteSettings();
    // Shows the status window (made when absent).
    void ShowDirectoryWindow();
    // Logs the text and shows it in the status window, with the wait cursor when busy.
    void ShowDirectoryStatus(const std::string& text, bool busy);

    // The columns the lookup reads.
    std::string DirectoryFieldList =
        "company.companyname, company.company_domain, activ, realname, passwd, ssid, contact.email, "
        "SQL_hostname, sql_internalip, SQL_database, SQL_user, SQL_passwd, homeip, passwdvariant";
    SqlConnection BrenmotoConnection;
    DirectoryServer Configuration = DirectoryServer::BuiltIn();

  private:
    void LogLine(const std::string& text);
    // Runs when the status window closes: the directory is disconnected.
    void CloseDirectoryWindow();
    // The end of the status window and the directory connection with it.
    void DestroyDirectoryWindow();
    // Checks the row found for the address or the card and takes its settings; see
    // LookupUserInDirectory.
    bool SignOnWithRow(const SqlResult& found, const std::string& email, const std::string& password,
                       const std::string& card);
    void SaveFoundLogon();
    void CountLogon();

    Foundation& f_;
    Session& session_;
    bool windowExists_ = false;
    std::string statusText_;
};

}  // namespace dravn
