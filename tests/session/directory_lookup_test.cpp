// The directory lookup against the directory of the test servers: e-mail and ID-card logons, the
// refusals, the wrong-password end, which directory server is used and how, and the settings
// fetched from the directory.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>

#include "support/directory_fixture.h"

namespace dravn {
namespace {

using test::DirectoryTest;
using test::ProgramTerminated;

TEST_F(DirectoryTest, EmailAndCardLogonsFillTheCompanysSettingsAndCountTheLogon) {
    DRAVN_REQUIRE_SERVERS();
    const std::string company = "Lookup AS " + test::UniqueName("c");
    const int companyId = AddCompany(company);
    struct Case {
        std::string email;     // the person's row and what is typed (empty for a card logon)
        std::string card;      // the card code typed and stored scrambled
        bool localIp;          // "Bruk lokal IP"
        std::string internal;  // sql_internalip of the row
        LogonMethod method;
        std::string server;  // the server the settings then name
    } cases[] = {
        {Address("kari"), "", false, "", LogonMethod::UserLogon, test::CompanyServer()},
        // The apostrophe is escaped: the row is found and no statement changes.
        {Address("o'neil"), "", false, "", LogonMethod::UserLogon, test::CompanyServer()},
        {Address("kort"), "04123" + std::to_string(::getpid()), false, "", LogonMethod::CardLogon,
         test::CompanyServer()},
        // "Bruk lokal IP": the internal address when the directory has one, else the host name.
        {Address("lokal"), "", true, "", LogonMethod::UserLogon, test::CompanyServer()},
        {Address("intern"), "", true, test::CompanyServer(), LogonMethod::UserLogon, test::CompanyServer()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        // Internal address rows have a host name that does not answer.
        const std::string hostname = c.internal.empty() ? test::CompanyServer() : "127.0.0.1:1";
        AddContact(companyId, c.email, "Pw-Brukar-7",
                   {{"ssid", c.card.empty() ? "" : ScrambleText(c.card)},
                    {"SQL_hostname", hostname},
                    {"sql_internalip", c.internal}});
        secrets.push_back(c.card);
        if (!c.card.empty())
            secrets.push_back(ScrambleText(c.card));
        Session& s = session();
        Settings& settings = foundation().settings();
        s.ConnectionSettings.LogonToLocalIP = c.localIp;
        s.SignedInUser = tSignedInUser{};
        ui.statuses.clear();

        const std::string typed = c.card.empty() ? c.email : std::string();
        ASSERT_TRUE(s.Directory.LookupUserInDirectory(typed, c.card.empty() ? "Pw-Brukar-7" : "", c.card))
            << (ui.messages.empty() ? std::string() : ui.messages.back());
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(s.Logon.CurrentLogonMethod, c.method);
        const tConnectionSettings& cs = s.ConnectionSettings;
        EXPECT_EQ(cs.Server, c.server);
        EXPECT_EQ(cs.InternalServer, c.internal);
        EXPECT_EQ(cs.Database, companyDb->name());
        EXPECT_EQ(cs.User, serverUser);
        EXPECT_EQ(cs.Password, serverPassword);
        const tSignedInUser& u = s.SignedInUser;
        EXPECT_EQ(u.Email, c.email);
        EXPECT_EQ(u.RealName, "Kari Nordmann");
        EXPECT_EQ(u.Initials, "NN");
        EXPECT_EQ(u.CompanyName, company);
        EXPECT_EQ(u.CardCode, c.card);
        EXPECT_EQ(u.SignedOnByCard, !c.card.empty());
        EXPECT_TRUE(u.LogonByEmail);

        // Saved for a later logon without the directory (not the personal keys: not asked for).
        EXPECT_EQ(settings.ReadIniString("SavedMyServerHostname"), c.server);
        EXPECT_EQ(settings.ReadIniString("SavedMyServerUserName"), serverUser);
        EXPECT_EQ(settings.ReadIniString("SavedMyServerDatabase"), companyDb->name());
        EXPECT_EQ(UnscrambleText(settings.ReadIniString("SavedMyServerPassword")), serverPassword);
        EXPECT_EQ(settings.ReadIniString("SavedMyServerLocalIP"), c.localIp ? c.internal : "");
        EXPECT_EQ(settings.ReadIniString("SavedMyLoginEmailAddress"), "");
        EXPECT_EQ(settings.ReadIniString("Dravn_Navn"), company);

        // The logon is counted with the program's version, the kernel release, machine and address.
        struct utsname un {};
        ::uname(&un);
        EXPECT_EQ(ContactColumn(c.email, "logoncount"), "1");
        EXPECT_EQ(ContactColumn(c.email, "homeip"), std::string("11.69/64 ") + un.release + " " +
                                                        foundation().folders().ComputerName() + " " +
                                                        foundation().folders().LocalIPAddress());

        // The status window showed the work and is gone, the directory disconnected.
        EXPECT_FALSE(ui.statuses.empty());
        EXPECT_EQ(ui.statuses.front(), std::make_pair(std::string("Koplar til tenar ..."), true));
        EXPECT_FALSE(ui.statusOpen);
        EXPECT_FALSE(s.Directory.BrenmotoConnection.isOpen());
        EXPECT_TRUE(Logged("SQLUNIT: lukkar databasen"));

        // The settings lead to the company's database.
        ASSERT_TRUE(s.iConnect());
        EXPECT_EQ(s.DatabaseConnection.currentDatabase(), companyDb->name());
        s.DisconnectDatabase();
        for (const char* key : {"SavedMyServerLocalIP", "SavedMyServerHostname"})
            settings.WriteIniString(key, "");
    }
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_FALSE(foundation().settings().ProgramTerminating);

    // Asked to save the logon, the personal keys are kept too, and the saved-settings logon then
    // reaches the same database without the directory.
    Session& s = session();
    s.Logon.SaveLogonRequested = true;
    s.ConnectionSettings.LogonToLocalIP = false;
    const std::string email = cases[0].email;
    ASSERT_TRUE(s.Directory.LookupUserInDirectory(email, "Pw-Brukar-7", ""));
    Settings& settings = foundation().settings();
    EXPECT_EQ(settings.ReadIniString("SavedMyLoginRealName"), "Kari Nordmann");
    EXPECT_EQ(settings.ReadIniString("SavedMyLoginUserName"), serverUser);
    EXPECT_EQ(settings.ReadIniString("SavedMyLoginEmailAddress"), email);
    s.ConnectionSettings = tConnectionSettings{};
    ASSERT_TRUE(s.ConnectOffline());
    EXPECT_EQ(s.DatabaseConnection.currentDatabase(), companyDb->name());
    EXPECT_EQ(settings.SettingsFileName, settings.SettingsFolder + email + ".ini");
    s.DisconnectDatabase();

    // A server password whose stored form would not read back is not stored at all.
    directory.execute("UPDATE contact SET SQL_passwd='€x' WHERE email=" + directory.quote(email));
    ASSERT_TRUE(s.Directory.LookupUserInDirectory(email, "Pw-Brukar-7", ""));
    EXPECT_EQ(s.ConnectionSettings.Password, "€x");
    EXPECT_EQ(settings.ReadIniString("SavedMyServerPassword"), "");
    EXPECT_TRUE(Logged("SQLUNIT: Tenarpassordet kan ikkje lagrast og blir ikkje hugsa"));
}

TEST_F(DirectoryTest, RefusalsSayWhyAndTheProgramGoesOn) {
    DRAVN_REQUIRE_SERVERS();
    const int companyId = AddCompany("Refusal AS " + test::UniqueName("c"));
    const std::string mixed = Address("Kari.Case");
    const std::string closed = Address("stengd");
    const std::string plainCard = "K77-" + std::to_string(::getpid());
    const std::string closedCard = "K88-" + std::to_string(::getpid());
    AddContact(companyId, mixed, "Pw-1");
    AddContact(companyId, closed, "Pw-2", {{"activ", "0"}, {"ssid", ScrambleText(closedCard)}});
    // A card code stored as typed, not scrambled: never found by the card.
    AddContact(companyId, Address("plain"), "Pw-3", {{"ssid", plainCard}});
    secrets.insert(secrets.end(), {plainCard, closedCard});

    std::string lower = mixed;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    const std::string nobody = Address("ingen");
    const std::string kontakt = ", kontakt administrator for å opne opp denne kontoen";
    struct Case {
        std::string email, password, card, message;
    } cases[] = {
        {nobody, "Pw-1", "", "Finn ingen brukar som er registrert med e-postadressa " + nobody},
        {"", "", "99999", "ID-kortet er ikkje registrert"},
        {"", "", plainCard, "ID-kortet er ikkje registrert"},
        // The server finds the row without regard to letter case; the address must match exactly.
        {lower, "Pw-1", "", "Feil i tegnsett, eller miks i store og små tegn i e-postadresse"},
        {closed, "Pw-2", "", "Pålogging for kontoen " + closed + " er ikkje opna" + kontakt},
        {"", "", closedCard, "Kontoen til ID-kortet er ikkje aktivert" + kontakt},
    };
    Session& s = session();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui.messages.clear();
        EXPECT_FALSE(s.Directory.LookupUserInDirectory(c.email, c.password, c.card));
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(s.SignedInUser.LogonByEmail);
        EXPECT_FALSE(ui.statusOpen);
        EXPECT_FALSE(s.Directory.BrenmotoConnection.isOpen());
    }
    EXPECT_TRUE(Logged("SQLUNIT: ID-kortet er ikkje registrert"));
    EXPECT_TRUE(Logged("SQL Pålogging for kontoen " + closed + " er ikkje opna" + kontakt));
    EXPECT_FALSE(foundation().settings().ProgramTerminating);
    EXPECT_EQ(ui.quitRequests, 0);
    EXPECT_EQ(foundation().settings().ReadIniString("SavedMyServerHostname"), "");
    EXPECT_EQ(ContactColumn(closed, "logoncount"), "0");
}

TEST_F(DirectoryTest, WrongPasswordEndsTheProgram) {
    DRAVN_REQUIRE_SERVERS();
    const std::string email = Address("kari");
    AddContact(AddCompany("Wrong AS " + test::UniqueName("c")), email, "Rett-Pw-1");
    secrets.push_back("Galt-Pw-2");
    Session& s = session();
    s.SignedInUser.LogonByEmail = true;
    EXPECT_FALSE(s.Directory.LookupUserInDirectory(email, "Galt-Pw-2", ""));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Feil passord eller brukarnamn"});
    EXPECT_TRUE(Logged("SQL Feil passord eller brukarnamn"));
    EXPECT_FALSE(s.SignedInUser.LogonByEmail);
    EXPECT_TRUE(foundation().settings().ProgramTerminating);
    EXPECT_EQ(ui.quitRequests, 1);
    EXPECT_EQ(s.ConnectionSettings.Server, "localhost");
    EXPECT_EQ(ContactColumn(email, "logoncount"), "0");
    // While the program ends, nothing more is looked up.
    const size_t lines = Log().size();
    EXPECT_FALSE(s.Directory.LookupUserInDirectory(email, "Rett-Pw-1", ""));
    EXPECT_EQ(Log().size(), lines);
}

TEST_F(DirectoryTest, NothingToLookUpAsksNothing) {
    Session& s = session();
    const size_t lines = Log().size();
    EXPECT_FALSE(s.Directory.LookupUserInDirectory("", "Pw", ""));
    EXPECT_EQ(Log().size(), lines);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.statusWindowsOpened, 0);
}

TEST_F(DirectoryTest, WhichDirectoryServerAndAccount) {
    const DirectoryServer builtIn = DirectoryServer::BuiltIn();
    struct Case {
        std::vector<std::string> args;
        bool localIp;
        const char* sqlunitServer;  // nullptr: not set
        std::string server, user, database;
    } cases[] = {
        // "test" points at the local server and ignores the "SQLUNIT_" keys.
        {{"test"}, false, "db.annan.no", "localhost", UnscrambleText(builtIn.ScrambledUser), "brenmoto"},
        {{"test"}, true, nullptr, "localhost", UnscrambleText(builtIn.ScrambledUser), "brenmoto"},
        {{"--debug", "test"},
         false,
         nullptr,
         builtIn.HostName,
         UnscrambleText(builtIn.ScrambledUser),
         "brenmoto"},
        {{}, true, "db.annan.no", builtIn.FixedAddress, UnscrambleText(builtIn.ScrambledUser), "brenmoto"},
        // The "SQLUNIT_" keys replace server and account, each read even when missing.
        {{}, false, "db.annan.no", "db.annan.no", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        host.args = c.args;
        Foundation f(host, ui);
        f.Start();
        Session s(f);
        s.PrepareDatabaseConnection();
        if (c.sqlunitServer)
            f.settings().WriteIniString("SQLUNIT_server", c.sqlunitServer);
        s.ConnectionSettings.LogonToLocalIP = c.localIp;
        const ConnectOptions o = s.Directory.DirectoryOptions();
        EXPECT_EQ(o.server, c.server);
        EXPECT_EQ(o.user, c.user);
        EXPECT_EQ(o.database, c.database);
        EXPECT_FALSE(o.requireTls);
    }
    EXPECT_FALSE(builtIn.HostName.empty());
    EXPECT_FALSE(builtIn.FixedAddress.empty());
    // The account is held scrambled.
    EXPECT_NE(UnscrambleText(builtIn.ScrambledUser), builtIn.ScrambledUser);
    EXPECT_NE(UnscrambleText(builtIn.ScrambledPassword), builtIn.ScrambledPassword);
}

TEST_F(DirectoryTest, SqlunitKeysReachAnotherDirectoryAndSslIsNeverDropped) {
    DRAVN_REQUIRE_SERVERS();
    host.args = {"--debug"};
    const DirectoryServer builtIn = DirectoryServer::BuiltIn();
    Settings& settings = foundation().settings();
    settings.WriteIniString("SQLUNIT_server", test::CompanyServer());
    settings.WriteIniString("SQLUNIT_username", UnscrambleText(builtIn.ScrambledUser));
    settings.WriteIniString("SQLUNIT_password", UnscrambleText(builtIn.ScrambledPassword));
    settings.WriteIniString("SQLUNIT_database", "brenmoto");
    Session& s = session();
    DirectoryLookup& d = s.Directory;

    // The company server's directory, in plain text while "SSL" is off.
    ASSERT_TRUE(d.ConnectDirectory());
    EXPECT_TRUE(Logged("SQLUNIT: server=" + test::CompanyServer()));
    EXPECT_FALSE(d.BrenmotoConnection.usesTls());
    EXPECT_EQ(d.BrenmotoConnection.queryValue("SELECT @@port"), test::EnvOrEmpty("DRAVN_TEST_COMPANY_PORT"));
    EXPECT_FALSE(ui.statusBusy);
    d.BrenmotoConnection.close();

    // With "SSL" it is encrypted with the certificates of the etc folder, once its certificate
    // (which no CA of the system vouches for) is accepted.
    s.ConnectionSettings.UseSSLConnection = true;
    const std::string etc = foundation().folders().GetFolder("etc");
    namespace fs = std::filesystem;
    fs::copy_file(test::TlsDir() + "/client-cert.pem", etc + "brenmoto_cert.pem");
    fs::copy_file(test::TlsDir() + "/client-key.pem", etc + "brenmoto_key.pem");
    ui.questions.clear();
    ui.yesNoAnswers = {true};
    ASSERT_TRUE(d.ConnectDirectory());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("SHA256:"), std::string::npos) << ui.questions[0];
    EXPECT_TRUE(d.BrenmotoConnection.usesTls());
    d.BrenmotoConnection.close();

    // A directory without TLS is refused, never used in plain text; the question says why.
    settings.WriteIniString("SQLUNIT_server", test::WorkstationTcpServer());
    ui.questions.clear();
    ui.yesNoAnswers = {false};
    EXPECT_FALSE(d.ConnectDirectory());
    EXPECT_FALSE(d.BrenmotoConnection.isOpen());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].rfind(std::string(Session::QuitQuestion) + "\n\nSSL", 0), 0u)
        << ui.questions[0];

    // A wrong account: refused, and neither the account nor its password is shown or logged.
    s.ConnectionSettings.UseSSLConnection = false;
    settings.WriteIniString("SQLUNIT_server", test::CompanyServer());
    settings.WriteIniString("SQLUNIT_password", "Feil-Katalog-Pw");
    secrets.push_back("Feil-Katalog-Pw");
    ui.yesNoAnswers = {false};
    EXPECT_FALSE(d.ConnectDirectory());
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_NE(ui.questions[1].find("Access denied for user '***'"), std::string::npos) << ui.questions[1];
    EXPECT_EQ(ui.questions[1].find(UnscrambleText(builtIn.ScrambledUser)), std::string::npos);

    // Answered yes, the program ends at once with code 1.
    ui.yesNoAnswers = {true};
    try {
        d.ConnectDirectory();
        FAIL() << "the program did not end";
    } catch (const ProgramTerminated& t) {
        EXPECT_EQ(t.exitCode, 1);
    }
    EXPECT_TRUE(settings.ProgramTerminating);
}

TEST_F(DirectoryTest, RemoteSettingsNarrowestWinsSecretsAreHiddenAndTheLogCanBeSwitchedOn) {
    DRAVN_REQUIRE_SERVERS();
    // No "--debug": the log is off until the company's settings switch it on.
    host.args = {"test"};
    // A company name with an apostrophe: the filter escapes it.
    const std::string suffix = test::UniqueName("c");
    const std::string company = "Ola's Rør " + suffix;
    const std::string email = Address("kari");
    AddContact(AddCompany(company), email, "Pw-9");
    const std::string me = "kari";  // the user name of the test host
    const std::string machine = "testhost";
    // Inserted narrowest first, so only the usertag order can put them right.
    AddParameter(company, 7, "STANDARD", "K", "sju", me, machine);
    AddParameter(company, 5, "STANDARD", "K", "fem", "", machine);
    AddParameter(company, 5, "STANDARD", "L", "fem", "", machine);
    AddParameter(company, 3, "STANDARD", "K", "tre", me);
    AddParameter(company, 3, "STANDARD", "L", "tre", me);
    AddParameter(company, 3, "STANDARD", "M", "tre", me);
    AddParameter(company, 1, "STANDARD", "K", "ein");
    AddParameter(company, 1, "STANDARD", "L", "ein");
    AddParameter(company, 1, "STANDARD", "M", "ein");
    AddParameter(company, 1, "STANDARD", "N", "ein");
    // Rows for somebody else, another machine or another company are not taken.
    AddParameter(company, 3, "STANDARD", "O", "annan", "ola");
    AddParameter(company, 5, "STANDARD", "O", "annan", "", "annan-pc");
    AddParameter(company, 7, "STANDARD", "O", "annan", me, "annan-pc");
    AddParameter("Heilt Anna AS", 1, "STANDARD", "O", "annan");
    AddParameter(company, 1, "E-post", "SmtpPassword", "Smtp-Hemmeleg-1");
    AddParameter(company, 1, "E-post", "Pwd_Kopi", "Smtp-Hemmeleg-2");
    AddParameter(company, 1, "STANDARD", "LogToFile", "1");
    companies.push_back("Heilt Anna AS");
    secrets.insert(secrets.end(), {"Smtp-Hemmeleg-1", "Smtp-Hemmeleg-2"});

    Session& s = session();
    ProgramLog& log = foundation().log();
    ASSERT_FALSE(log.LogEnabled);
    ASSERT_TRUE(s.Directory.LookupUserInDirectory(email, "Pw-9", ""));

    const IniFile& ini = foundation().settings().SettingsFile();
    EXPECT_EQ(ini.ReadString("STANDARD", "K", ""), "sju");
    EXPECT_EQ(ini.ReadString("STANDARD", "L", ""), "fem");
    EXPECT_EQ(ini.ReadString("STANDARD", "M", ""), "tre");
    EXPECT_EQ(ini.ReadString("STANDARD", "N", ""), "ein");
    EXPECT_FALSE(ini.ValueExists("STANDARD", "O"));
    EXPECT_EQ(ini.ReadString("E-post", "SmtpPassword", ""), "Smtp-Hemmeleg-1");
    EXPECT_EQ(foundation().settings().CurrentSection, "STANDARD");
    EXPECT_EQ(ui.statuses.back(), std::make_pair(std::string("Innstillingane dine er henta."), false));

    // The settings switched the log on for the rest of the run.
    EXPECT_TRUE(log.LogEnabled);
    log.LogLine("etter oppslaget");
    EXPECT_TRUE(Logged("etter oppslaget"));

    // With the log on from the start, each setting is logged, passwords hidden.
    host.args = {"test", "--debug"};
    Foundation f(host, ui);
    f.Start();
    Session again(f);
    again.PrepareDatabaseConnection();
    ASSERT_TRUE(again.Directory.LookupUserInDirectory(email, "Pw-9", ""));
    std::vector<std::string> lines;
    for (const std::string& line : f.log().LogList())
        if (line.find("PARAMETERSQL: ") != std::string::npos)
            lines.push_back(line.substr(line.find("PARAMETERSQL: ")));
    auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("PARAMETERSQL: [STANDARD] K=sju"));
    EXPECT_TRUE(has("PARAMETERSQL: [E-post] SmtpPassword=***"));
    EXPECT_TRUE(has("PARAMETERSQL: [E-post] Pwd_Kopi=***"));
    const std::string c = "company='Ola\\'s Rør " + suffix + "'";
    EXPECT_TRUE(has("PARAMETERSQL: (" + c + " AND usertag=1) OR (" + c +
                    " AND usertag=3 AND user='kari') OR (" + c +
                    " AND usertag=5 AND machine='testhost') OR (" + c +
                    " AND usertag=7 AND machine='testhost' AND user='kari')"));
    test::ExpectNoSecretLogged(f.log().LogList(), secrets);
}

}  // namespace
}  // namespace dravn
