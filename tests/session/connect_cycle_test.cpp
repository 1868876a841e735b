// The connect cycle without any window: which connections a logon tries and in which order, what
// the person is asked on the way, and the sign-in and administrator rule at the end; against the
// company test server and the directory of the test servers.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/directory_fixture.h"

namespace dravn {
namespace {

using test::DirectoryTest;

class ConnectCycleTest : public DirectoryTest {
  protected:
    // A directory user whose company database names the user a system administrator.
    void SetUpCompany() {
        email = Address("kari");
        AddContact(AddCompany("Cycle AS " + test::UniqueName("c")), email, "Pw-Kari-1",
                   {{"ssid", ScrambleText(card)}});
        companyDb->admin().execute(
            "INSERT INTO users (username, realname, initials, email, activ, parameter) "
            "VALUES ('kari', 'Kari Nordmann', 'KN', " +
            companyDb->admin().quote(email) + ", 1, 'system=RWA;')");
        secrets.insert(secrets.end(), {card, ScrambleText(card), "Feil-Pw-3"});
    }

    std::string email;
    std::string card = "C-" + std::to_string(::getpid());
};

LogonValues Values(const std::string& server, const std::string& user, const std::string& password,
                   const std::string& email = {}, const std::string& logonPassword = {},
                   const std::string& card = {}) {
    LogonValues v;
    v.Server = server;
    v.User = user;
    v.Password = password;
    v.Email = email;
    v.LogonPassword = logonPassword;
    v.CardCode = card;
    return v;
}

// Position of the first log line that starts with the text, or -1.
int LinePosition(const std::vector<std::string>& log, const std::string& start) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind(start, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

TEST_F(ConnectCycleTest, EachLogonTriesItsConnectionsInOrderAndAsksOnlyWhatItMust) {
    DRAVN_REQUIRE_SERVERS();
    SetUpCompany();
    const std::string root = test::RootPassword();
    const std::string server = test::CompanyServer();
    const std::string admin = "Berre systemadministrator";
    struct Case {
        const char* name;
        LogonMethod method;
        LogonValues logon;
        bool savedKeys;  // the keys an earlier lookup saved
        std::vector<bool> yesNo;
        std::vector<std::string> inputs;
        bool connected;
        LogonMethod methodAfter;
        size_t questions;
        std::vector<std::string> messageStarts;
        std::vector<std::string> logStarts;  // in this order
        std::vector<std::string> notLogged;
    } cases[] = {
        {"server logon",
         LogonMethod::ServerLogon,
         Values(server, "root", root),
         false,
         {},
         {root},
         true,
         LogonMethod::ServerLogon,
         0,
         {"Brukarnamnet", admin},
         {"iConnect: root@" + server, "iConnect: Tilkopla", "Henter brukerdata (username='root')"},
         {"SQLUNIT: "}},
        // Nothing typed for the directory and nothing saved: one failure, one question, then
        // nothing else is tried (no empty settings through the local socket).
        {"failed server logon",
         LogonMethod::ServerLogon,
         Values(server, "root", "Feil-Pw-3"),
         false,
         {false},
         {"Feil-Pw-3"},
         false,
         LogonMethod::ServerLogon,
         1,
         {"Kan ikkje kople til " + server + "\n\n", admin},
         {"iConnect: root@" + server, "iConnect: Ingen lagra pålogging å kople til med"},
         {"SQLUNIT: ", "iConnect: @"}},
        // A failed server logon goes on to the directory, which names the company's server.
        {"failed server logon, then the directory",
         LogonMethod::ServerLogon,
         Values(server, "root", "Feil-Pw-3", email, "Pw-Kari-1"),
         false,
         {false},
         {},
         true,
         LogonMethod::UserLogon,
         1,
         {"Kan ikkje kople til " + server + "\n\n"},
         {"iConnect: root@" + server, "SQLUNIT: Hent brukar i skyen: " + email,
          "iConnect: " + serverUser + "@", "Henter brukerdata (email='" + email + "')"},
         {}},
        {"e-mail logon",
         LogonMethod::UserLogon,
         Values("", "", "", email, "Pw-Kari-1"),
         false,
         {},
         {},
         true,
         LogonMethod::UserLogon,
         0,
         {},
         {"SQLUNIT: Hent brukar i skyen: " + email, "iConnect: " + serverUser + "@" + server,
          "iConnect: Tilkopla", "iConnect: Kari Nordmann pålogga som KN"},
         {"iConnect: @"}},
        {"card logon",
         LogonMethod::CardLogon,
         Values("", "", "", "", "", card),
         false,
         {},
         {},
         true,
         LogonMethod::CardLogon,
         0,
         {},
         {"SQLUNIT: Hent brukar i skyen: ", "iConnect: " + serverUser + "@" + server, "iConnect: Tilkopla"},
         {}},
        // The directory does not know the address: the settings of an earlier lookup serve.
        {"saved settings",
         LogonMethod::UserLogon,
         Values("", "", "", Address("ukjend"), "Pw"),
         true,
         {},
         {},
         true,
         LogonMethod::SavedLogon,
         0,
         {"Finn ingen brukar"},
         {"SQLUNIT: Hent brukar i skyen: ", "iConnect: " + serverUser + "@" + server,
          "iConnect: Kari Nordmann pålogga utan nett som"},
         {}},
        {"cancelled",
         LogonMethod::Cancelled,
         Values(server, "root", root, email, "Pw-Kari-1"),
         true,
         {},
         {},
         false,
         LogonMethod::Cancelled,
         0,
         {},
         {},
         {"iConnect: ", "SQLUNIT: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui = test::ScriptedInteraction{};
        ui.yesNoAnswers.assign(c.yesNo.begin(), c.yesNo.end());
        ui.inputAnswers.assign(c.inputs.begin(), c.inputs.end());
        Foundation f(host, ui);
        f.Start();
        Session s(f);
        s.PrepareDatabaseConnection();
        if (c.savedKeys) {
            Settings& settings = f.settings();
            settings.WriteIniString("SavedMyServerHostname", server);
            settings.WriteIniString("SavedMyServerUserName", serverUser);
            settings.WriteIniString("SavedMyServerPassword", ScrambleText(serverPassword));
            settings.WriteIniString("SavedMyServerDatabase", companyDb->name());
            settings.WriteIniString("SavedMyLoginRealName", "Kari Nordmann");
            settings.WriteIniString("SavedMyLoginEmailAddress", email);
        }
        // Cancelling the logon window ends the program.
        if (c.method == LogonMethod::Cancelled)
            f.settings().ProgramTerminating = true;
        const size_t start = f.log().LogList().size();
        size_t promptsWhenShown = 99;
        bool shownConnected = !c.connected;

        EXPECT_EQ(s.ConnectCycle(c.method, c.logon,
                                 [&](bool connected) {
                                     shownConnected = connected;
                                     promptsWhenShown = ui.prompts.size();
                                 }),
                  c.connected);
        EXPECT_EQ(s.DatabaseConnection.isOpen(), c.connected);
        EXPECT_EQ(shownConnected, c.connected);
        // The outcome is shown before the administrator rule asks anything.
        EXPECT_EQ(promptsWhenShown, 0u);
        EXPECT_EQ(s.Logon.CurrentLogonMethod, c.methodAfter);
        EXPECT_EQ(ui.questions.size(), c.questions);
        ASSERT_EQ(ui.messages.size(), c.messageStarts.size());
        for (size_t i = 0; i < ui.messages.size(); ++i)
            EXPECT_EQ(ui.messages[i].rfind(c.messageStarts[i], 0), 0u) << ui.messages[i];
        // The administrator rule asks only when the user is no administrator, never while ending.
        const bool asked = std::any_of(c.messageStarts.begin(), c.messageStarts.end(),
                                       [&](const std::string& m) { return m == admin; });
        EXPECT_EQ(ui.prompts.size(), asked ? 1u : 0u);
        EXPECT_EQ(ui.quitRequests, 0);

        std::vector<std::string> log;
        const std::vector<std::string> all = f.log().LogList();
        for (size_t i = start; i < all.size(); ++i) {
            const std::string& line = all[i];
            const size_t first = line.find(' ');
            const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
            log.push_back(second == std::string::npos ? line : line.substr(second + 1));
        }
        int previous = -1;
        for (const std::string& expected : c.logStarts) {
            const int at = LinePosition(log, expected);
            EXPECT_GT(at, previous) << expected;
            previous = at;
        }
        for (const std::string& absent : c.notLogged)
            EXPECT_EQ(LinePosition(log, absent), -1) << absent;
        test::ExpectNoSecretLogged(all, secrets);
    }
}

TEST_F(ConnectCycleTest, DisconnectingShowsItThenAsksForThePasswordOfANonAdministrator) {
    DRAVN_REQUIRE_SERVERS();
    Session& s = session();
    UseCompanyDatabase("");
    ASSERT_TRUE(s.iConnect());
    size_t promptsWhenShown = 99;
    ui.inputAnswers.push_back(test::RootPassword());
    s.DisconnectCycle([&] { promptsWhenShown = ui.prompts.size(); });
    EXPECT_FALSE(s.DatabaseConnection.isOpen());
    EXPECT_EQ(promptsWhenShown, 0u);
    EXPECT_EQ(ui.prompts, std::vector<std::string>{"Passord til root:@" + test::CompanyServer()});
    EXPECT_EQ(ui.quitRequests, 0);
}

}  // namespace
}  // namespace dravn
