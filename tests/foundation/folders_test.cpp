/*
 * Checks how Folders finds, makes and records the program's folders on a FoundationTest host.
 * GetFolder turns a backslashed name into a path under the base folder, creates it and writes it
 * to the FOLDERS section of the settings file, which is saved at once. A recorded path may hold
 * %APPDATA% or %USERPROFILE%, and is replaced when its folder is gone. The other tests cover
 * InstallFolders over the 24 standard names, the mapping of environment and host values to system
 * folders and user names, the personal folders under the home folder and the local address.
 */
#include "foundation/folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/foundation_fixture.h"

namespace dravn::test {
namespace {

namespace fs = std::filesystem;

class FoldersTest : public FoundationTest {
  protected:
    // The settings file is open (as after the start), but the log folder is not made yet.
    Folders& Opened() {
        // Opens the settings file, so that recorded folders are read from it and new ones written
        // into it.
        foundation().settings().LocateSettingsFile();
        return foundation().folders();
    }
    std::string Recorded(const std::string& name) {
        return foundation().settings().SettingsFile().ReadString("FOLDERS", name + "_folder", "<none>");
    }
    // Reloads the file from disk, so a match shows the record was saved and not only set.
    std::string RecordedOnDisk(const std::string& name) {
        IniFile ini;
        ini.LoadFromFile(etcIni());
        return ini.ReadString("FOLDERS", name + "_folder", "<none>");
    }
};

TEST_F(FoldersTest, GetFolderCreatesRecordsAndSaves) {
    Folders& folders = Opened();
    // The first call makes the log folder; the returned path ends in a slash.
    EXPECT_EQ(folders.GetFolder("log"), base() + "log/");
    EXPECT_TRUE(fs::is_directory(base() + "log"));
    EXPECT_EQ(RecordedOnDisk("log"), base() + "log") << "recorded without the final slash, and saved";

    struct Case {
        const char* name;
        std::string path;      // returned
        std::string recorded;  // under name + "_folder"
    };
    // Backslashes become slashes in both the path and the record. The record keeps the final slash
    // for the data and tmp names, but not for export or backup, as with log.
    const Case cases[] = {
        {"data\\docs", base() + "data/docs/", base() + "data/docs/"},
        {"data\\tfm", base() + "data/tfm/", base() + "data/tfm/"},
        {"tmp\\tumb", base() + "tmp/tumb/", base() + "tmp/tumb/"},
        {"export\\html\\varer", base() + "export/html/varer/", base() + "export/html/varer"},
        {"backup", base() + "backup/", base() + "backup"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folders.GetFolder(c.name), c.path) << c.name;
        EXPECT_TRUE(fs::is_directory(c.path)) << c.name;
        EXPECT_EQ(RecordedOnDisk(c.name), c.recorded) << c.name;
    }
    // Asking for tmp\\tumb also leaves a tumb folder inside it.
    EXPECT_TRUE(fs::is_directory(base() + "tmp/tumb/tumb"));

    // Names choose their default with case; the keys, shared with Windows, ignore case.
    NewRun();
    // With the base folder gone, Log is made anew. The path keeps the capital, and reading the key
    // as log finds the same record.
    fs::remove_all(base());
    EXPECT_EQ(Opened().GetFolder("Log"), base() + "Log/");
    EXPECT_EQ(RecordedOnDisk("Log"), base() + "Log");
    EXPECT_EQ(RecordedOnDisk("log"), base() + "Log");
}

TEST_F(FoldersTest, RecordedFoldersArePlaceholdersOrReplacedWhenGone) {
    // backup exists under the app data folder and archive under the home folder. xml points to a
    // folder that is never made.
    fs::create_directories(appData + "/mine/backup");
    fs::create_directories(home + "/arkiv");
    WriteFile(etcIni(),
              "[FOLDERS]\r\nbackup_folder=%APPDATA%/mine/backup\r\narchive_folder=%USERPROFILE%/arkiv/\r\n"
              "xml_folder=" +
                  root + "gone/\r\n");
    Folders& folders = Opened();
    EXPECT_EQ(folders.GetFolder("backup"), appData + "/mine/backup/");
    // The placeholder is expanded in the returned path, but the record keeps it.
    EXPECT_EQ(RecordedOnDisk("backup"), "%APPDATA%/mine/backup") << "left unchanged";
    EXPECT_EQ(folders.GetFolder("archive"), home + "/arkiv/");
    // The recorded xml folder is missing, so the default under the base folder is used and
    // recorded in its place.
    EXPECT_EQ(folders.GetFolder("xml"), base() + "xml/");
    EXPECT_EQ(RecordedOnDisk("xml"), base() + "xml");

    // While the program is ending early the recorded folder is still honoured, not reset.
    foundation().settings().ProgramTerminating = true;
    EXPECT_EQ(folders.GetFolder("backup"), appData + "/mine/backup/");
    EXPECT_EQ(Recorded("backup"), "%APPDATA%/mine/backup");
}

TEST_F(FoldersTest, InstallFoldersTwice) {
    // Logging is on so that the messages about making folders are kept. Lines logged before this
    // point are skipped by means of before.
    foundation().log().LogEnabled = true;
    foundation().log().SetUp(true);
    Folders& folders = Opened();
    const size_t before = foundation().log().LogList().size();
    folders.InstallFolders();
    folders.InstallFolders();
    const std::vector<std::string> all = foundation().log().LogList();
    std::vector<std::string> lines(all.begin() + before, all.end());
    // Two calls over the 24 standard names give 24 lines each.
    ASSERT_EQ(lines.size(), 48u);
    for (size_t i = 0; i < 24; ++i) {
        // The expected path is the standard name under the base folder, with backslashes turned
        // into slashes.
        const std::string path = base() + [&] {
            std::string p = StandardFolderNames[i];
            std::replace(p.begin(), p.end(), '\\', '/');
            return p;
        }();
        // Only etc and log exist before the first call, so only they fail there with code 183. On
        // the second call every folder already exists.
        const bool existed = path == base() + "etc" || path == base() + "log";  // made by the start
        EXPECT_TRUE(lines[i].ends_with(existed ? " FEIL: [mkdirsafe:183] kan ikke opprette mappen " + path
                                               : " Oppretter mappen " + path))
            << lines[i];
        EXPECT_TRUE(lines[24 + i].ends_with(" FEIL: [mkdirsafe:183] kan ikke opprette mappen " + path))
            << lines[24 + i];
        // Standard folders are recorded with their final slash.
        EXPECT_EQ(Recorded(StandardFolderNames[i]), path + "/");
    }
    // doc is recorded beside the base folder without being made.
    EXPECT_EQ(Recorded("doc"), root + "doc/");
    EXPECT_FALSE(fs::exists(root + "doc"));
    // mkdirsafe makes no missing parents and returns 2 here.
    EXPECT_EQ(folders.mkdirsafe(root + "no/such/parent"), 2);
}

// Each case shows an order of preference. The app data folder comes from APPDATA, then
// XDG_CONFIG_HOME, then HOME plus /.config. The profile comes from USERPROFILE, then HOME. The
// temp folder comes from TEMP, then TMPDIR, then /tmp. The user name comes from a non-empty
// USERNAME, then USER, then LOGNAME, then the account. Trailing slashes are trimmed (/x/ gives
// /x). Without COMPUTERNAME and USERDOMAIN the host's own values are used, and without SPOOLDIR
// the spool folder is empty.
TEST_F(FoldersTest, EnvironmentMapping) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string account;
        std::string appData, profile, temp, user, computer, domain, spool;
    };
    const Case cases[] = {
        {{{"APPDATA", "/a"},
          {"XDG_CONFIG_HOME", "/x"},
          {"HOME", "/h"},
          {"USERPROFILE", "/p"},
          {"TEMP", "/t"},
          {"TMPDIR", "/d"},
          {"USERNAME", "un"},
          {"USER", "u"},
          {"COMPUTERNAME", "PC1"},
          {"USERDOMAIN", "FIRMA"},
          {"SPOOLDIR", "/var/spool/x"}},
         "acct",
         "/a",
         "/p",
         "/t",
         "un",
         "PC1",
         "FIRMA",
         "/var/spool/x"},
        {{{"XDG_CONFIG_HOME", "/x/"}, {"HOME", "/h"}, {"TMPDIR", "/d"}, {"USER", "u"}, {"USERNAME", ""}},
         "acct",
         "/x",
         "/h",
         "/d",
         "u",
         "testhost",
         "example.org",
         ""},
        {{{"HOME", "/h/"}, {"LOGNAME", "ln"}},
         "acct",
         "/h/.config",
         "/h",
         "/tmp",
         "ln",
         "testhost",
         "example.org",
         ""},
        {{{"HOME", "/h"}}, "acct", "/h/.config", "/h", "/tmp", "acct", "testhost", "example.org", ""},
    };
    for (const Case& c : cases) {
        // A fresh run for each case, so that the folders read this case's environment.
        NewRun();
        host.envVars = c.env;
        host.account = c.account;
        host.domain = "example.org";
        Folders& folders = foundation().folders();
        SCOPED_TRACE(c.appData);
        EXPECT_EQ(folders.AppDataFolder(), c.appData);
        // The base folder is always the app data folder plus /Brenmoto/.
        EXPECT_EQ(folders.BaseFolder(), c.appData + "/Brenmoto/");
        EXPECT_EQ(folders.UserProfileFolder(), c.profile);
        EXPECT_EQ(folders.TempFolder(), c.temp);
        EXPECT_EQ(folders.WindowsUserName(), c.user);
        EXPECT_EQ(folders.ComputerName(), c.computer);
        EXPECT_EQ(folders.UserDomain(), c.domain);
        EXPECT_EQ(folders.SpoolFolder(), c.spool);
    }
}

// With no USERNAME and an empty account the name is anonymous. It stays so after USERNAME is set,
// until SignedInUserName is given. A user given on the command line is taken in a new run.
TEST_F(FoldersTest, CurrentUserName) {
    host.envVars.erase("USERNAME");
    host.account = "";
    Folders& folders = foundation().folders();
    EXPECT_EQ(folders.CurrentUserName(), "anonymous");
    host.envVars["USERNAME"] = "kari";
    EXPECT_EQ(folders.CurrentUserName(), "anonymous") << "kept until sign-in";
    folders.SignedInUserName = "ola";
    EXPECT_EQ(folders.CurrentUserName(), "ola");

    NewRun();
    foundation().settings().CommandLineUser = "per";
    EXPECT_EQ(foundation().folders().CurrentUserName(), "per");
}

// With none of the folders in the home folder, documents fall back to ./, downloads to an empty
// string and the desktop to Skrivebord. The MineDokumenter setting is used until a Mine Dokumenter
// folder exists. Documents, Downloads and Desktop win over the Norwegian names once they are
// present.
TEST_F(FoldersTest, PersonalFolders) {
    Folders& folders = Opened();
    EXPECT_EQ(folders.DocumentsFolder(), "./");
    EXPECT_EQ(folders.DownloadsFolder(), "");
    EXPECT_EQ(folders.DesktopFolder(), home + "/Skrivebord/");
    foundation().settings().WriteIniString("MineDokumenter", "/srv/dok/");
    EXPECT_EQ(folders.DocumentsFolder(), "/srv/dok/");

    for (const char* sub : {"Mine Dokumenter", "Nedlastinger", "Desktop"})
        fs::create_directories(home + "/" + sub);
    EXPECT_EQ(folders.DocumentsFolder(), home + "/Mine Dokumenter/");
    EXPECT_EQ(folders.DownloadsFolder(), home + "/Nedlastinger/");
    EXPECT_EQ(folders.DesktopFolder(), home + "/Desktop/");
    for (const char* sub : {"Documents", "Downloads"})
        fs::create_directories(home + "/" + sub);
    EXPECT_EQ(folders.DocumentsFolder(), home + "/Documents/");
    EXPECT_EQ(folders.DownloadsFolder(), home + "/Downloads/");
}

TEST_F(FoldersTest, LocalIPAddress) {
    // A numeric host name resolves without a hosts file or name service.
    host.host = "127.0.0.1";
    EXPECT_EQ(foundation().folders().LocalIPAddress(), "127.0.0.1");
    // An empty host name gives an empty address.
    host.host = "";
    EXPECT_EQ(foundation().folders().LocalIPAddress(), "");
}

}  // namespace
}  // namespace dravn::test
