// The saved-settings logon: with no saved keys, and with keys saved by an earlier directory
// logon, against the company test server.
#include <gtest/gtest.h>

#include "foundation/text_date.h"
#include "support/session_fixture.h"

namespace dravn {
namespace {

using test::SessionTest;

TEST_F(SessionTest, ConnectOfflineWithoutASavedServerAndUserTriesNothing) {
    // Empty settings would reach the workstation's server through its socket as the
    // operating-system user: without a saved server and user nothing is tried at all.
    struct Case {
        const char* hostname;
        const char* localIp;
        const char* user;
        bool logonToLocalIP;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},        // no saved keys
        {"", "", "", false},                       // emptied keys
        {"db.firma.no", nullptr, nullptr, false},  // a server, but no user
        {nullptr, nullptr, "kari", false},         // a user, but no server
        {"db.firma.no", nullptr, "kari", true},    // "Bruk lokal IP" without a saved local address
    };
    Session& s = session();
    Settings& settings = foundation().settings();
    const std::string settingsFile = settings.SettingsFileName;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hostname ? c.hostname : "-") + " " + (c.user ? c.user : "-"));
        settings.ResetIniSection();
        for (const char* key : {"SavedMyServerHostname", "SavedMyServerLocalIP", "SavedMyServerUserName"})
            settings.SettingsFile().DeleteKey("STANDARD", key);
        if (c.hostname)
            settings.WriteIniString("SavedMyServerHostname", c.hostname);
        if (c.localIp)
            settings.WriteIniString("SavedMyServerLocalIP", c.localIp);
        if (c.user)
            settings.WriteIniString("SavedMyServerUserName", c.user);
        s.ConnectionSettings = tConnectionSettings{};
        s.ConnectionSettings.LogonToLocalIP = c.logonToLocalIP;
        const size_t lines = Log().size();

        EXPECT_FALSE(s.ConnectOffline());
        EXPECT_FALSE(s.DatabaseConnection.isOpen());
        EXPECT_EQ(s.ConnectionSettings.Server, "localhost");
        EXPECT_EQ(s.ConnectionSettings.User, "root");
        EXPECT_EQ(Log().size(), lines + 1);
        EXPECT_TRUE(Logged("iConnect: Ingen lagra pålogging å kople til med"));
    }
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(s.Logon.CurrentLogonMethod, LogonMethod::Cancelled);
    EXPECT_FALSE(s.SignedInUser.LogonByEmail);
    EXPECT_EQ(settings.SettingsFileName, settingsFile);

    // While the program is ending nothing is read or tried.
    settings.WriteIniString("SavedMyServerHostname", "db.firma.no");
    settings.WriteIniString("SavedMyServerUserName", "kari");
    settings.ProgramTerminating = true;
    const size_t lines = Log().size();
    EXPECT_FALSE(s.ConnectOffline());
    EXPECT_EQ(Log().size(), lines);
}

TEST_F(SessionTest, ConnectOfflineWithSavedKeysSwitchesToTheUsersSettings) {
    DRAVN_REQUIRE_SERVERS();
    test::ScratchDatabase db(test::CompanyRoot());
    Settings& settings = foundation().settings();
    Session& s = session();
    for (bool localIp : {false, true}) {
        settings.WriteIniString("SavedMyLoginRealName", "Kari Nordmann");
        settings.WriteIniString("SavedMyLoginEmailAddress", "kari@firma.no");
        settings.WriteIniString("SavedMyServerUserName", "root");
        settings.WriteIniString("SavedMyServerDatabase", db.name());
        settings.WriteIniString("SavedMyServerPassword", ScrambleText(test::RootPassword()));
        // With "Bruk lokal IP" the saved internal address is used, otherwise the host name.
        settings.WriteIniString("SavedMyServerHostname", localIp ? "127.0.0.1:1" : test::CompanyServer());
        settings.WriteIniString("SavedMyServerLocalIP", localIp ? test::CompanyServer() : "127.0.0.1:1");
        WriteFile(settings.SettingsFolder + "kari@firma.no.ini", "[STANDARD]\r\nDravn_Navn=Firma AS\r\n");
        s.ConnectionSettings.LogonToLocalIP = localIp;
        s.SignedInUser.Initials = "KN";

        ASSERT_TRUE(s.ConnectOffline()) << localIp;
        EXPECT_EQ(s.ConnectionState, ConnectState::Connected);
        EXPECT_EQ(s.DatabaseConnection.currentDatabase(), db.name());
        EXPECT_EQ(s.ConnectionSettings.Server, test::CompanyServer());
        EXPECT_EQ(s.ConnectionSettings.Password, test::RootPassword());
        EXPECT_EQ(s.SignedInUser.RealName, "Kari Nordmann");
        EXPECT_EQ(s.SignedInUser.Email, "kari@firma.no");
        EXPECT_EQ(s.SignedInUser.CompanyName, "Firma AS");
        EXPECT_TRUE(s.SignedInUser.LogonByEmail);
        EXPECT_EQ(s.Logon.CurrentLogonMethod, LogonMethod::SavedLogon);
        EXPECT_EQ(settings.LogonIniFileName, "kari@firma.no.ini");
        EXPECT_EQ(settings.SettingsFileName, settings.SettingsFolder + "kari@firma.no.ini");
        EXPECT_TRUE(Logged("iConnect: Kari Nordmann pålogga utan nett som KN, kari@firma.no"));
        EXPECT_TRUE(ui.messages.empty());

        // Back to the main settings file for the next round.
        s.DisconnectDatabase();
        settings.SwitchSettingsFile("brenmoto.ini");
    }

    // Without a saved address the current settings file stays: there is no user's file to
    // switch to (a file named ".ini" would belong to nobody).
    settings.WriteIniString("SavedMyLoginEmailAddress", "");
    s.ConnectionSettings.LogonToLocalIP = false;
    settings.WriteIniString("SavedMyServerHostname", test::CompanyServer());
    const std::string current = settings.SettingsFileName;
    ASSERT_TRUE(s.ConnectOffline());
    EXPECT_EQ(settings.SettingsFileName, current);
    EXPECT_EQ(s.SignedInUser.Email, "");
    EXPECT_TRUE(Logged("iConnect: Kari Nordmann pålogga utan nett som KN, "));
}

}  // namespace
}  // namespace dravn
