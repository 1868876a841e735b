/*
 * Signs a user on through the directory database and hands the result to the session.
 * LookupUserInDirectory opens or reuses BrenmotoConnection through ConnectDirectory, whose options
 * come from DirectoryOptions, then reads the contact row by card code or e-mail address.
 * SignOnWithRow checks that row and copies its server keys into the session's ConnectionSettings
 * and SignedInUser; after that, SaveFoundLogon, CountLogon and FetchRemoteSettings run in turn on
 * the same open connection. windowExists_ and statusText_ hold the status window's state across
 * these steps, and a lookup destroys the window only when it was the one that opened it.
 */
#include "session/directory_lookup.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>

#include "foundation/foundation.h"
#include "foundation/text_date.h"
#include "foundation/version.h"
#include "mysql/sql_text.h"
#include "session/directory_defaults.h"
#include "session/session.h"

namespace dravn {

namespace {

// The value of a column of the first row; empty for NULL or a missing column.
std::string Column(const SqlResult& result, std::string_view name) {
    // A negative index means the result has no such column; a result without rows gives empty as
    // well. Only the first row is ever read.
    int i = result.columnIndex(name);
    if (i < 0 || result.rows.empty())
        return {};
    return result.rows.front()[static_cast<size_t>(i)].value_or(std::string());
}

// Empty or non-numeric text gives 0, and so does a number too large for int (std::stoi throws
// out_of_range). Leading digits still parse, so "1x" gives 1.
int IntegerColumn(const SqlResult& result, std::string_view name) {
    std::string text = Column(result, name);
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// Number of characters of a UTF-8 text.
int CharacterCount(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character counts
    // once: "på" is three bytes but two characters.
    return static_cast<int>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The kernel release, in place of the Windows build number the suite's other programs record.
std::string KernelRelease() {
    struct utsname u {};
    // When uname fails, the release is empty and the logon record simply has an empty part there.
    return ::uname(&u) == 0 ? std::string(u.release) : std::string();
}

// The command-line switches that keep the program log on whatever "LogToFile" says.
bool LogKeptOnByCommandLine(const Host& host) {
    // Only exact matches count; "--debug=1" keeps nothing on.
    const std::vector<std::string> args = host.arguments();
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--debug" || a == "-install"; });
}

}  // namespace

DirectoryServer DirectoryServer::BuiltIn() {
    return {directory_defaults::HostName, directory_defaults::FixedAddress, directory_defaults::ScrambledUser,
            directory_defaults::ScrambledPassword};
}

DirectoryLookup::DirectoryLookup(Foundation& foundation, Session& session)
    : f_(foundation), session_(session) {}

void DirectoryLookup::LogLine(const std::string& text) {
    f_.LogLine(text);
}

void DirectoryLookup::ShowDirectoryWindow() {
    f_.ui().showStatusWindow();
    windowExists_ = true;
}

void DirectoryLookup::ShowDirectoryStatus(const std::string& text, bool busy) {
    LogLine(text);
    statusText_ = text;
    f_.ui().showStatus(text, busy);
}

void DirectoryLookup::CloseDirectoryWindow() {
    f_.ui().closeStatusWindow();
    BrenmotoConnection.close();
    LogLine("SQLUNIT: lukkar databasen");
}

void DirectoryLookup::DestroyDirectoryWindow() {
    f_.ui().closeStatusWindow();
    BrenmotoConnection.close();
    windowExists_ = false;
    statusText_.clear();
}

ConnectOptions DirectoryLookup::DirectoryOptions() {
    Settings& s = f_.settings();
    ConnectOptions o;
    // These built-in credentials are stored scrambled. The SQLUNIT_ replacement further down is
    // read from settings as it stands, with no unscrambling.
    o.user = UnscrambleText(Configuration.ScrambledUser);
    o.password = UnscrambleText(Configuration.ScrambledPassword);
    o.database = "brenmoto";
    // With "SSL" the directory connection is encrypted too, or it fails.
    session_.AddTlsOptions(o);
    const std::vector<std::string> args = f_.host().arguments();
    // The "test" first argument wins over the local-IP choice and over any SQLUNIT_server setting.
    if (!args.empty() && args.front() == "test") {
        o.server = "localhost";
    } else if (session_.ConnectionSettings.LogonToLocalIP) {
        o.server = Configuration.FixedAddress;
    } else {
        o.server = Configuration.HostName;
        const std::string replacement = s.ReadIniString("SQLUNIT_server");
        if (!replacement.empty()) {
            LogLine("SQLUNIT: server=" + replacement);
            o.server = replacement;
            o.user = s.ReadIniString("SQLUNIT_username");
            o.password = s.ReadIniString("SQLUNIT_password");
            o.database = s.ReadIniString("SQLUNIT_database");
        }
    }
    o.unixSocket = f_.host().env("MYSQL_UNIX_PORT").value_or(std::string());
    o.connectTimeout = 15;
    return o;
}

bool DirectoryLookup::ConnectDirectory() {
    Settings& s = f_.settings();
    UserInteraction& ui = f_.ui();
    ShowDirectoryWindow();
    ShowDirectoryStatus("Koplar til tenar ...", true);
    bool result = false;
    std::string server;
    // The outer catch takes any other std::exception raised while building options or securing the
    // connection. If that happens before the options exist, server is still empty in the message.
    try {
        // An open directory connection is reused, so nested lookups do not connect twice.
        if (BrenmotoConnection.isOpen()) {
            result = true;
        } else {
            ConnectOptions o = DirectoryOptions();
            server = o.server;
            LogLine("SQLUNIT: kobler til database");
            result = true;
            try {
                session_.SecureConnection(o);
                BrenmotoConnection.open(o);
            } catch (const SqlError& e) {
                result = false;
                // The client's text may name the account: neither it nor the password is shown.
                const std::string reason = HideSecrets(e.what(), {o.user, o.password});
                LogLine("SQLUNIT: " + reason);
                // Declining the quit question leaves result false, and the caller goes on without
                // the directory.
                if (ui.askYesNo(std::string(Session::QuitQuestion) + "\n\n" + reason, true)) {
                    s.ProgramTerminating = true;
                    ui.terminateProgram(1);
                }
            }
        }
    } catch (const std::exception&) {
        ui.showMessage("Feil i tilkobling til valideringssever " + server +
                       " (sjekk om nettverksforbindelsen er i orden).");
        result = false;
    }
    // Clears the busy mark but keeps the last status text on show.
    ui.showStatus(statusText_, false);
    return result;
}

bool DirectoryLookup::LookupUserInDirectory(const std::string& email, const std::string& password,
                                            const std::string& card) {
    // Nothing to look up: no question, no connection (also after a server logon with nothing
    // typed for the directory).
    if (email.empty() && card.empty())
        return false;
    if (f_.settings().ProgramTerminating)
        return false;
    LogLine("SQLUNIT: Hent brukar i skyen: " + email);
    // When a caller already showed the window (FetchRemoteSettings or another lookup), this lookup
    // leaves it open at the end.
    const bool ownsWindow = !windowExists_;
    windowExists_ = true;
    LogLine("SQLUNIT: Leitar etter brukar i skya");
    if (!ConnectDirectory()) {
        if (ownsWindow)
            DestroyDirectoryWindow();
        return false;
    }

    bool result = false;
    try {
        // The values are escaped: an address with an apostrophe finds its row and changes no
        // statement. A card code is stored scrambled and compared so.
        const std::string where = !card.empty()
                                      ? "contact.ssid=" + BrenmotoConnection.quote(ScrambleText(card))
                                      : "contact.email=" + BrenmotoConnection.quote(email);
        const SqlResult found = BrenmotoConnection.queryAll(
            "SELECT " + DirectoryFieldList +
            " from contact LEFT JOIN company ON company.id=companyid WHERE " + where);
        if (found.rows.empty()) {
            const std::string message =
                !card.empty() ? std::string("ID-kortet er ikkje registrert")
                              : "Finn ingen brukar som er registrert med e-postadressa " + email;
            f_.ui().showMessage(message);
            LogLine("SQLUNIT: " + message);
        } else {
            // Only the first row found is used, since Column reads the front row.
            result = SignOnWithRow(found, email, password, card);
        }
    } catch (const SqlError& e) {
        // The directory answered, but not as expected: told, and the cycle goes on.
        const std::string reason = HideSecrets(e.what(), {password, card, ScrambleText(card)});
        LogLine("SQLUNIT: " + reason);
        f_.ui().showMessage("Feil under oppslag i brukarregisteret: " + reason);
        result = false;
    }
    if (ownsWindow)
        DestroyDirectoryWindow();
    return result;
}

bool DirectoryLookup::SignOnWithRow(const SqlResult& found, const std::string& email,
                                    const std::string& password, const std::string& card) {
    Settings& s = f_.settings();
    UserInteraction& ui = f_.ui();
    tSignedInUser& u = session_.SignedInUser;
    const std::string rowEmail = Column(found, "email");
    const std::string rowCard = Column(found, "ssid");

    // The server compares without regard to letter case; the address must match exactly.
    if (email != rowEmail && (card.empty() || ScrambleText(card) != rowCard)) {
        ui.showMessage("Feil i tegnsett, eller miks i store og små tegn i e-postadresse");
        return false;
    }
    // Only ever set to true here; a row without the variant leaves an earlier true in place.
    if (IntegerColumn(found, "passwdvariant") == 1)
        u.PasswordVariant = true;

    const bool passwordMatches = password == UnscrambleText(Column(found, "passwd"));
    const bool cardMatches = !card.empty() && card == UnscrambleText(rowCard);
    // A wrong password ends the program. With ProgramTerminating set, the ConnectOffline that
    // ConnectCycle tries next returns at once.
    if (!passwordMatches && !cardMatches) {
        ui.showMessage("Feil passord eller brukarnamn");
        LogLine("SQL Feil passord eller brukarnamn");
        u.LogonByEmail = false;
        s.ProgramTerminating = true;
        ui.requestQuit();
        return false;
    }
    // When both the password and the card match, the logon counts as a password logon.
    session_.Logon.CurrentLogonMethod = passwordMatches ? LogonMethod::UserLogon : LogonMethod::CardLogon;

    // An inactive account does not end the program, so ConnectCycle goes on to the saved-settings
    // logon.
    if (IntegerColumn(found, "activ") != 1) {
        std::string message = !card.empty() ? "Kontoen til ID-kortet er ikkje aktivert"
                                            : "Pålogging for kontoen " + rowEmail + " er ikkje opna";
        message += ", kontakt administrator for å opne opp denne kontoen";
        ui.showMessage(message);
        LogLine("SQL " + message);
        u.LogonByEmail = false;
        return false;
    }

    // Signed on.
    u.PasswordLength = CharacterCount(password);
    u.Password = password;
    u.RealName = Column(found, "realname");
    u.Initials = "NN";

    tConnectionSettings& c = session_.ConnectionSettings;
    c.User = Column(found, "SQL_user");
    c.Server = Column(found, "SQL_hostname");
    c.InternalServer = Column(found, "sql_internalip");
    if (c.LogonToLocalIP && !c.InternalServer.empty())
        c.Server = c.InternalServer;
    c.Database = Column(found, "SQL_database");
    c.Password = UnscrambleText(Column(found, "SQL_passwd"));

    u.Email = rowEmail;
    u.CompanyName = Column(found, "companyname");
    u.CardCode = UnscrambleText(rowCard);
    // True only when a card was typed and it equals the unscrambled card of the row; a password
    // logon leaves it false.
    u.SignedOnByCard = !card.empty() && card == u.CardCode;

    // Dravn_Navn must be written before FetchRemoteSettings, which reads it to choose the company.
    // CountLogon finds its row by the Email set above.
    SaveFoundLogon();
    f_.vt_reg_Stop();
    s.WriteIniString("Dravn_Navn", u.CompanyName);
    u.LogonByEmail = true;
    CountLogon();
    FetchRemoteSettings();

    ProgramLog& log = f_.log();
    // Read again after the remote settings were copied in, because they may have changed
    // LogToFile. Verbose logging is only switched on here, never off, and only with the log
    // enabled.
    log.LogEnabled = s.ReadIniBool("LogToFile") || LogKeptOnByCommandLine(f_.host());
    if (!log.VerboseLogging)
        log.VerboseLogging = s.ReadIniBool("VerboseLogging") && log.LogEnabled;
    return true;
}

void DirectoryLookup::SaveFoundLogon() {
    Settings& s = f_.settings();
    const tConnectionSettings& c = session_.ConnectionSettings;
    const tSignedInUser& u = session_.SignedInUser;
    // The real name and the login address are saved only on request; the server keys are always
    // saved, because ConnectOffline needs them.
    if (session_.Logon.SaveLogonRequested) {
        s.WriteIniString("SavedMyLoginRealName", u.RealName);
        s.WriteIniString("SavedMyLoginUserName", c.User);
    }
    s.WriteIniString("SavedMyServerUserName", c.User);
    s.WriteIniString("SavedMyServerHostname", c.Server);
    s.WriteIniString("SavedMyServerDatabase", c.Database);
    // A password that would not read back from its stored form would not work later: nothing is
    // stored for it (and no older one is kept).
    const std::optional<std::string> stored = ScrambleForStorage(c.Password);
    if (!stored)
        LogLine("SQLUNIT: Tenarpassordet kan ikkje lagrast og blir ikkje hugsa");
    // Writing empty also wipes any older password, so no stale one stays behind.
    s.WriteIniString("SavedMyServerPassword", stored.value_or(std::string()));
    if (session_.Logon.SaveLogonRequested)
        s.WriteIniString("SavedMyLoginEmailAddress", u.Email);
    // Written only in local mode. ConnectOffline reads this key instead of the hostname when
    // LogonToLocalIP is set.
    if (c.LogonToLocalIP)
        s.WriteIniString("SavedMyServerLocalIP", c.InternalServer);
}

void DirectoryLookup::CountLogon() {
    Folders& folders = f_.folders();
    // Version, kernel release, computer name and local address, joined by single spaces into one
    // text.
    const std::string homeip = version::NumberAndBits() + " " + KernelRelease() + " " +
                               folders.ComputerName() + " " + folders.LocalIPAddress();
    try {
        BrenmotoConnection.execute(
            "UPDATE contact SET logoncount=logoncount+1, homeip=" + BrenmotoConnection.quote(homeip) +
            " WHERE email=" + BrenmotoConnection.quote(session_.SignedInUser.Email));
    } catch (const SqlError&) {
        // A failed count is only logged; the sign-on stands.
        LogLine("SQLUNIT: Feil i oppdatering av brukardata");
    }
}

void DirectoryLookup::FetchRemoteSettings() {
    Settings& s = f_.settings();
    ShowDirectoryWindow();
    LogLine("PARAMETERSQL: Klargjør for henting av innstillinger");
    const SqlConnection& d = BrenmotoConnection;
    const std::string c = d.quote(s.ReadIniString("Dravn_Navn"));
    const std::string u = d.quote(f_.folders().CurrentUserName());
    const std::string m = d.quote(f_.folders().ComputerName());
    // Tag 1 rows apply to the whole company, 3 to this user, 5 to this machine and 7 to this user
    // on this machine. All values are quoted.
    const std::string filter = "(company=" + c + " AND usertag=1)" + " OR (company=" + c +
                               " AND usertag=3 AND user=" + u + ")" + " OR (company=" + c +
                               " AND usertag=5 AND machine=" + m + ")" + " OR (company=" + c +
                               " AND usertag=7 AND machine=" + m + " AND user=" + u + ")";
    bool open = false;
    SqlResult rows;
    try {
        // The order puts more specific tags last. Example: a tag 1 row "LogToFile=0" and a tag 3
        // row "LogToFile=1" for this user leave 1 in the settings.
        rows = BrenmotoConnection.queryAll(
            "SELECT category, parametername, parametervalue FROM userparameters WHERE " + filter +
            " ORDER BY usertag,user,category,parametername");
        open = true;
    } catch (const SqlError&) {
        LogLine("PARAMETERSQL: Feil under åpning av parametertabellen");
    }
    if (open) {
        LogLine("PARAMETERSQL: " + filter);
        LogLine("PARAMETERSQL: Henter innstillinger");
        ShowDirectoryStatus("Henter innstillingane dine ....", true);
        // The current section is kept and restored afterwards, because each row selects its own
        // category as the section.
        const std::string section = s.CurrentSection;
        for (const SqlRow& row : rows.rows) {
            const std::string category = row[0].value_or(std::string());
            const std::string name = row[1].value_or(std::string());
            const std::string value = row[2].value_or(std::string());
            // Values whose names count as secret are logged as "***".
            LogLine("PARAMETERSQL: [" + category + "] " + name + "=" + (IsSecretName(name) ? "***" : value));
            // Each row overwrites the same section and key, so the last in the order wins.
            s.SelectIniSection(category);
            s.WriteIniString(name, value);
        }
        s.SelectIniSection(section);
        ShowDirectoryStatus("Innstillingane dine er henta.", false);
    } else {
        LogLine("PARAMETERSQL: tabellen er ikkje open, ingen innstillingar blei henta");
    }
    // This also closes BrenmotoConnection, so every later directory query must first open it again
    // through ConnectDirectory.
    CloseDirectoryWindow();
}

}  // namespace dravn
