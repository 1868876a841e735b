/*
 * Tests the Settings layer as Foundation drives it, using the FoundationTest fixture with its fake
 * host (time, arguments, working folder, program path) and fake UI. Covered are finding the
 * settings file, first-run stamps and defaults, and keeping user changes across runs. Per-logon
 * files, file modes, command-line switches, numbered lists and the current section are covered
 * too. So are the save sequence in FinishProgram, damaged, special or hostile files, and usage
 * counters. Most tests call Start, act through settings(), call FinishProgram, and then inspect
 * the saved file with a fresh IniFile. Loops call NewRun before each simulated run.
 */
#include "foundation/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/foundation_fixture.h"

namespace dravn::test {
namespace {

namespace fs = std::filesystem;

using SettingsTest = FoundationTest;

// Reads the saved file as it stands. LoadFromFile's result is ignored; a missing file loads as an
// empty document.
IniFile OnDisk(const std::string& path) {
    IniFile ini;
    ini.LoadFromFile(path);
    return ini;
}

// True when any log line contains the text anywhere, not only as a whole line.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST_F(SettingsTest, FirstRunCreatesTheFolderStampsTheFileAndWritesDefaults) {
    // The Desktop folder must exist for the first run to place its launcher file there.
    fs::create_directories(home + "/Desktop");
    Foundation& f = foundation();
    f.Start();
    Settings& s = f.settings();

    EXPECT_TRUE(s.FirstRun);
    EXPECT_EQ(s.SettingsFileName, etcIni());
    EXPECT_EQ(s.SettingsFolder, base() + "etc/");
    EXPECT_EQ(s.CurrentSection, "STANDARD");
    EXPECT_EQ(s.LoginText, "LOGIN: kari  node: testhost.");
    // The fake host reports one 1920 by 1080 desktop at the origin.
    EXPECT_EQ(f.desktopExtents(), (DesktopExtents{1920, 1080, 0, 0}));

    // Start saves through GetFolder("log"), so the stamps and defaults are on disk already.
    IniFile disk = OnDisk(etcIni());
    // On a first run each CREATED_ stamp is written with the same value as its MODIFIED_ twin.
    const std::pair<const char*, std::string> stamps[] = {
        {"TIME", "05.03.2024 12:00:00"},
        {"NAME", etcIni()},
        {"PROGRAM", host.program},
        {"USER", "kari"},
        {"INIVERSION", "11.69/64"},
        {"BUILD", "3361"},
        {"LOGIN", "LOGIN: kari  node: testhost."},
    };
    for (const auto& [suffix, value] : stamps) {
        EXPECT_EQ(disk.ReadString("INI_SELF", std::string("CREATED_") + suffix, ""), value) << suffix;
        EXPECT_EQ(disk.ReadString("INI_SELF", std::string("MODIFIED_") + suffix, ""), value) << suffix;
    }
    const std::pair<const char*, const char*> defaults[] = {
        {"SQL_SlowLine", "1"},
        {"AutoDocument_UsePicturePrefix", "1"},
        {"Skriver_ToppMarg", "10"},
        {"Skriver_BrevSidenummer", "1"},
        {"FakturaDager", "10 dager"},
        {"Arbeid_ArbeidstidStart", "08:00"},
        {"Arbeid_ArbeidstidSlutt", "16:00"},
        {"Arbeid_PauseLengd2", "30"},
        {"Arbeid_PauseTid1", "12:00"},
        {"DocumentShowOnlyNew", "0"},
        {"DocumentShowOnlyNew2", "1"},
    };
    for (const auto& [key, value] : defaults)
        EXPECT_EQ(disk.ReadString("STANDARD", key, ""), value) << key;
    // The default main-window frame is the primary monitor's work area.
    EXPECT_EQ(disk.ReadString("STANDARD", "WinFrameLeft", ""), "0");
    EXPECT_EQ(disk.ReadString("STANDARD", "WinFrameTop", ""), "0");
    EXPECT_EQ(disk.ReadString("STANDARD", "WinFrameWidth", ""), "1920");
    // The height is 1040, not the screen's 1080: the frame follows the work area rather than the
    // full desktop.
    EXPECT_EQ(disk.ReadString("STANDARD", "WinFrameHeight", ""), "1040");
    EXPECT_EQ(disk.ReadString("FOLDERS", "etc_folder", ""), base() + "etc/");
    EXPECT_TRUE(fs::exists(home + "/Desktop/Solvenkaret Administrator.desktop"));
}

TEST_F(SettingsTest, LaterRunsAndLaterOpensKeepWhatTheUserChanged) {
    foundation().Start();
    Settings& s = foundation().settings();
    s.WriteIniString("FakturaDager", "30 dager");
    s.SwitchSettingsFile("brenmoto.ini");  // reopens the same file in the same run
    EXPECT_EQ(s.ReadIniString("FakturaDager"), "30 dager");
    foundation().FinishProgram();  // saves, reloads and saves again
    EXPECT_EQ(OnDisk(etcIni()).ReadString("STANDARD", "FakturaDager", ""), "30 dager");

    // In a second run at a later time, CREATED_TIME keeps the first run's stamp while
    // MODIFIED_TIME takes the new one. The Desktop is emptied first so a launcher made now would
    // show.
    NewRun();
    fs::remove_all(home + "/Desktop");
    fs::create_directories(home + "/Desktop");
    host.time = FakeHost::LocalTime(2024, 4, 1, 9, 30, 0);
    foundation().Start();
    EXPECT_FALSE(foundation().settings().FirstRun);
    foundation().FinishProgram();

    IniFile disk = OnDisk(etcIni());
    EXPECT_EQ(disk.ReadString("STANDARD", "FakturaDager", ""), "30 dager");
    EXPECT_EQ(disk.ReadString("INI_SELF", "CREATED_TIME", ""), "05.03.2024 12:00:00");
    EXPECT_EQ(disk.ReadString("INI_SELF", "MODIFIED_TIME", ""), "01.04.2024 09:30:00");
    EXPECT_FALSE(fs::exists(home + "/Desktop/Solvenkaret Administrator.desktop"))
        << "made in a first run only";
}

TEST_F(SettingsTest, SettingsFileInTheWorkingDirectoryIsPreferred) {
    // A brenmoto.ini in the working folder is used as an existing file, so the base etc folder is
    // never created.
    WriteFile(host.cwd + "brenmoto.ini", "[STANDARD]\r\nMine=1\r\n[INI_SELF]\r\nMODIFIED_TIME=x\r\n");
    foundation().Start();
    Settings& s = foundation().settings();
    EXPECT_EQ(s.SettingsFileName, host.cwd + "brenmoto.ini");
    EXPECT_EQ(s.SettingsFolder, host.cwd);
    EXPECT_FALSE(s.FirstRun);
    EXPECT_TRUE(s.ReadIniBool("Mine"));
    EXPECT_EQ(s.ReadIniString("FakturaDager"), "") << "no first-run defaults in an existing file";
    EXPECT_EQ(s.SettingsFile().ReadString("INI_SELF", "CREATED_TIME", ""), "") << "not stamped as new";
    EXPECT_EQ(s.SettingsFile().ReadString("FOLDERS", "etc_folder", ""), host.cwd);
    EXPECT_FALSE(fs::exists(base() + "etc"));
}

TEST_F(SettingsTest, PerLogonSettingsFile) {
    struct Case {
        const char* logonIniFile;
        const char* expectedName;
        bool firstRun;
    };
    // An empty LogonIniFile keeps the main file, so it is no first run. A named file is new in the
    // etc folder, so it is a first run and gets the defaults.
    for (const Case& c : {Case{"", "brenmoto.ini", false}, Case{"localhost.ini", "localhost.ini", true}}) {
        SCOPED_TRACE(c.logonIniFile);
        NewRun();
        fs::remove_all(base());
        WriteFile(etcIni(), std::string("[STANDARD]\r\nUseLogonIniFile=1\r\nLogonIniFile=") + c.logonIniFile +
                                "\r\n[INI_SELF]\r\nMODIFIED_TIME=old\r\n");
        foundation().Start();
        Settings& s = foundation().settings();
        EXPECT_EQ(s.SettingsFileName, base() + "etc/" + c.expectedName);
        EXPECT_EQ(s.FirstRun, c.firstRun);
        EXPECT_EQ(s.ReadIniString("FakturaDager").empty(), !c.firstRun) << "defaults only into a new file";
        // The first file was saved before the switch, with its new stamps.
        EXPECT_EQ(OnDisk(etcIni()).ReadString("INI_SELF", "MODIFIED_TIME", ""), "05.03.2024 12:00:00");
    }
}

TEST_F(SettingsTest, SettingsFilesAndTheLogAreReadableByTheOwnerOnly) {
    // They hold the stored passwords (and the log the statements run), so whatever mode an
    // earlier writer or a loose umask gave them, a run leaves them at 0600.
    const std::string logonIni = base() + "etc/srv_firma_kari.ini";
    const std::string log = base() + "log/Dravn6SQLAdm.log";
    WriteFile(etcIni(),
              "[STANDARD]\r\nLogToFile=1\r\nUseLogonIniFile=1\r\nLogonIniFile=srv_firma_kari.ini\r\n");
    WriteFile(logonIni, "[STANDARD]\r\nLogToFile=1\r\n[DRAVN_SQL]\r\nPassword=zbdf2\r\n");
    WriteFile(log, "old line\r\n");
    // 0664 lets the group write, and umask 0 keeps that. The run must still bring all three files
    // down to 0600.
    for (const std::string& path : {etcIni(), logonIni, log})
        ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    const mode_t umask = ::umask(0);
    foundation().Start();
    foundation().FinishProgram();
    foundation().WriteLogAtEnd();
    ::umask(umask);
    for (const std::string& path : {etcIni(), logonIni, log}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
    }
}

TEST_F(SettingsTest, CommandLineSwitches) {
    struct Case {
        std::vector<std::string> args;
        std::string user;
        bool debug;
    };
    // "--user" takes the next argument as the name even when it is "--debug", which then still
    // turns debugging on. A trailing "--user" gives an empty name. Switches are case-sensitive and
    // need two dashes, and extra arguments are ignored.
    const Case cases[] = {
        {{"--user"}, "", false},
        {{"--user", "--debug"}, "--debug", true},
        {{"--user", "ola", "test"}, "ola", false},
        {{"--DEBUG", "-debug"}, "", false},
        {{"--debug", "--user", "per"}, "per", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
        NewRun();
        host.args = c.args;
        Foundation& f = foundation();
        f.Start();
        EXPECT_EQ(f.settings().CommandLineUser, c.user);
        EXPECT_EQ(f.log().VerboseLogging, c.debug);
        // "LogToFile" is off: only the debug switch keeps the log on.
        EXPECT_EQ(f.log().LogEnabled, c.debug);
        if (c.debug) {
            // The log names the command-line user when one was given, otherwise the host's login
            // user.
            EXPECT_TRUE(Contains(f.log().LogList(), "BRUKER: " + (c.user.empty() ? "kari" : c.user)));
            EXPECT_TRUE(Contains(f.log().LogList(), " LOGIN: kari  node: testhost."));
        }
    }
    EXPECT_FALSE(fs::exists(base() + "archive")) << "no folder tree without -install";

    NewRun();
    host.args = {"-install"};
    foundation().Start();
    // -install creates the folder tree and records each folder under FOLDERS, keyed by a backslash
    // path.
    EXPECT_TRUE(fs::is_directory(base() + "export/html/varer"));
    EXPECT_EQ(foundation().settings().SettingsFile().ReadString("FOLDERS", "maler\\ff2_folder", ""),
              base() + "maler/ff2/");
}

TEST_F(SettingsTest, NumberedLists) {
    foundation().Start();
    Settings& s = foundation().settings();
    s.SelectIniSection("LISTS");
    // The gaps at 1, 2 and 4 to 19 are skipped and the list is compacted. Entries above IniListMax
    // are not read, and the old vector content is replaced.
    s.WriteIniString("Recent0", "a");
    s.WriteIniString("Recent3", "b");
    s.WriteIniString("Recent20", "c");
    s.WriteIniString("Recent21", "beyond the list");
    std::vector<std::string> list{"stale"};
    s.ReadIniList("Recent", list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c"}));

    // Fills every slot from 0 to IniListMax, 21 entries in all.
    for (int i = 0; i <= Settings::IniListMax; ++i)
        s.WriteIniString("Full" + std::to_string(i), "v" + std::to_string(i));
    // An exact, case-sensitive match changes nothing, and an empty value is not added.
    s.AddToIniList("Full", "v7");  // present: nothing moves
    s.AddToIniList("Full", "");
    s.ReadIniList("Full", list);
    EXPECT_EQ(list.size(), 21u);
    EXPECT_EQ(list[7], "v7");
    // The new value goes to slot 0 and the rest shift down one. v7 moves from 7 to 8, and v20 is
    // dropped, so v19 becomes last.
    s.AddToIniList("Full", "V7");  // differs in case: a new entry, the last one falls off
    s.ReadIniList("Full", list);
    ASSERT_EQ(list.size(), 21u);
    EXPECT_EQ(list.front(), "V7");
    EXPECT_EQ(list[8], "v7");
    EXPECT_EQ(list.back(), "v19");
    s.ResetIniSection();
    EXPECT_EQ(s.CurrentSection, "STANDARD");
}

TEST_F(SettingsTest, ReadsAndWritesOfTheCurrentSection) {
    foundation().Start();
    Settings& s = foundation().settings();
    // A new settings file is ANSI, so Ω passes through the code page as "?". Key lookup ignores
    // case.
    s.WriteIniString("Tekst", "Blåbær Ω");
    EXPECT_EQ(s.ReadIniString("TEKST"), "Blåbær ?") << "passes through the ANSI code page";
    s.WriteIniString("Notat", "linje 1\r\nlinje 2");
    EXPECT_EQ(s.ReadIniString("Notat"), "linje 1 linje 2");
    s.WriteIniInteger("Tall", -3);
    s.WriteIniBool("JaNei", true);
    // "12,5" is not a whole number, so it reads as the default of 0 and as false.
    s.WriteIniString("IkkjeTal", "12,5");
    EXPECT_EQ(s.ReadIniInteger("Tall"), -3);
    EXPECT_TRUE(s.ReadIniBool("JaNei"));
    EXPECT_EQ(s.ReadIniInteger("IkkjeTal"), 0);
    EXPECT_FALSE(s.ReadIniBool("IkkjeTal"));

    // A non-numeric "WinFrameWidth" reads as 0, so the next open resets the frame.
    s.WriteIniString("WinFrameWidth", "wide");
    s.WriteIniInteger("WinFrameTop", 300);
    // Reopening checks the frame: a zero width resets the whole frame to the work area, so Top
    // drops from 300 to 0 as well.
    s.SwitchSettingsFile("brenmoto.ini");
    EXPECT_EQ(s.ReadIniInteger("WinFrameWidth"), 1920);
    EXPECT_EQ(s.ReadIniInteger("WinFrameTop"), 0);

    // While ending, string reads return "" but numbers and yes/no values still read.
    s.ProgramTerminating = true;
    EXPECT_EQ(s.ReadIniString("Tekst"), "");
    EXPECT_EQ(s.ReadIniInteger("Tall"), -3) << "numbers and yes/no still read while ending";
}

TEST_F(SettingsTest, FinishProgramStoresReloadsAndSaves) {
    foundation().Start();
    Foundation& f = foundation();
    f.settings().LogonIniFileName = "kunde.ini";
    f.settings().WriteIniBool("TemperaryAutoLogon", true);
    host.time = FakeHost::LocalTime(2024, 3, 5, 17, 0, 0);
    // FinishProgram stores the logon file name, forces TemperaryAutoLogon to "0" and stamps
    // MODIFIED_TIME with the host's current time. It then saves and releases the file, clearing
    // the name, folder and section.
    f.FinishProgram();

    IniFile disk = OnDisk(etcIni());
    EXPECT_EQ(disk.ReadString("STANDARD", "TemperaryAutoLogon", ""), "0");
    EXPECT_EQ(disk.ReadString("STANDARD", "LogonIniFile", ""), "kunde.ini");
    EXPECT_EQ(disk.ReadString("INI_SELF", "MODIFIED_TIME", ""), "05.03.2024 17:00:00");
    EXPECT_EQ(f.settings().SettingsFileName, "");
    EXPECT_EQ(f.settings().SettingsFolder, "");
    EXPECT_EQ(f.settings().CurrentSection, "");
    EXPECT_FALSE(f.settings().IsOpen());
    EXPECT_FALSE(f.settings().SaveSettingsFile()) << "nothing to save once released";
}

TEST_F(SettingsTest, FinishProgramWithTerminatingReadOnlyOrVanishedFile) {
    // Ending early: the two keys are stored (first save), the reloaded copy is not saved again.
    foundation().Start();
    foundation().settings().ProgramTerminating = true;
    host.time = FakeHost::LocalTime(2024, 3, 5, 17, 0, 0);
    // The first save writes the two keys. The reload is then not saved, so MODIFIED_TIME keeps the
    // stamp from Start.
    foundation().FinishProgram();
    IniFile disk = OnDisk(etcIni());
    EXPECT_EQ(disk.ReadString("STANDARD", "LogonIniFile", ""), "localhost.ini");
    EXPECT_EQ(disk.ReadString("INI_SELF", "MODIFIED_TIME", ""), "05.03.2024 12:00:00");

    // A read-only file is never written; the refused first save is logged, the last is skipped.
    NewRun();
    // A read-only file stays identical byte for byte; only the log records that it was refused.
    WriteFile(etcIni(), "[STANDARD]\r\nLogToFile=1\r\n");
    ASSERT_EQ(::chmod(etcIni().c_str(), 0444), 0);
    foundation().Start();
    foundation().settings().WriteIniString("Changed", "yes");
    foundation().FinishProgram();
    EXPECT_EQ(ReadFile(etcIni()), "[STANDARD]\r\nLogToFile=1\r\n");
    const auto& log = foundation().log().LogList();
    EXPECT_TRUE(Contains(log, "(skrivebeskyttet)"));

    // The settings folder removed during the run: the saves fail, are logged, nothing crashes.
    NewRun();
    ::chmod(etcIni().c_str(), 0644);
    foundation().Start();
    // Removing the folder after Start makes both saves fail. WriteLogAtEnd then writes the error
    // line into the log file.
    fs::remove_all(base() + "etc");
    foundation().FinishProgram();
    foundation().WriteLogAtEnd();
    EXPECT_FALSE(fs::exists(etcIni()));
    EXPECT_NE(ReadFile(base() + "log/Dravn6SQLAdm.log")
                  .find("FEIL: SaveSettingsFile: kan ikke lagre innstillingsfila " + etcIni()),
              std::string::npos);
}

TEST_F(SettingsTest, DamagedSettingsFilesDoNotStopTheStart) {
    std::string junk;
    // The multiplier 131 is odd, so the junk again covers every byte value.
    for (int i = 0; i < 3000; ++i)
        junk += static_cast<char>((i * 131 + 7) % 256);
    WriteFile(etcIni(), junk +
                            "\n[STANDARD]"
                            "\nKeep=this\n" +
                            junk);
    foundation().Start();
    EXPECT_EQ(foundation().settings().ReadIniString("Keep"), "this");
    foundation().FinishProgram();
    IniFile disk = OnDisk(etcIni());
    EXPECT_EQ(disk.ReadString("STANDARD", "Keep", ""), "this");
    // The build stamp shows that the damaged file was saved over with its readable part kept.
    EXPECT_EQ(disk.ReadString("INI_SELF", "MODIFIED_BUILD", ""), "3361");
}

// A FIFO, a folder or a giant in place of a settings file (the main one or the logon's) neither
// hangs the start nor fills the memory: the program ends with a message and code 1, and the file is
// not written over at the end.
TEST_F(SettingsTest, ASettingsFileThatIsNoPlainFileOfSaneSizeEndsTheProgram) {
    struct Case {
        const char* what;
        bool asLogonFile;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"FIFO", false, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"FIFO as the logon file", true,
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", false, [](const std::string& p) { fs::create_directories(p); }},
        {"65 MB", true,
         [](const std::string& p) {
             std::ofstream(p) << "[STANDARD]\r\n";
             // resize_file extends the file without writing data, so the test does not use that
             // much disk space.
             fs::resize_file(p, 65LL * 1024 * 1024);  // sparse: no disk space
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        fs::remove_all(base());
        fs::create_directories(base() + "etc");
        const std::string path = c.asLogonFile ? base() + "etc/kari.ini" : etcIni();
        if (c.asLogonFile)
            WriteFile(etcIni(), "[STANDARD]\r\nUseLogonIniFile=1\r\nLogonIniFile=kari.ini\r\n");
        c.make(path);
        // Records type and size so the check after FinishProgram can show the path was left
        // untouched.
        const auto before = fs::status(path).type();
        const auto size = fs::is_regular_file(path) ? fs::file_size(path) : 0;
        ui.messages.clear();
        // Start must end with ProgramTerminated and code 1 rather than return. FinishProgram still
        // runs afterwards, to show that it writes nothing.
        try {
            foundation().Start();
            ADD_FAILURE() << "the start went on";
        } catch (const ProgramTerminated& e) {
            EXPECT_EQ(e.exitCode, 1);
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(path), std::string::npos) << ui.messages[0];
        foundation().FinishProgram();
        EXPECT_EQ(fs::status(path).type(), before);
        if (size) {
            EXPECT_EQ(fs::file_size(path), size);
        }
    }
}

// A logon settings file is a plain name inside the settings folder: anything else is ignored, as
// if LogonIniFile were empty, and no file outside the folder is read or written.
TEST_F(SettingsTest, HostileLogonIniFileNamesAreIgnored) {
    const std::string victim = root + "victimdir/victim.rc";
    // The names cover parent-folder paths, an absolute path, a device path, ".." and a backslash.
    // Each must leave the main file in use, with --debug on so the log gives the reason.
    for (const std::string& name :
         {std::string("../../../victimdir/victim.rc"), victim, std::string("../../../../dev/zero"),
          std::string(".."), std::string("a\\b.ini")}) {
        SCOPED_TRACE(name);
        NewRun();
        fs::remove_all(base());
        WriteFile(victim, "keep me\n");
        ::chmod(victim.c_str(), 0644);
        WriteFile(etcIni(), "[STANDARD]\r\nUseLogonIniFile=1\r\nLogonIniFile=" + name + "\r\n");
        host.args = {"--debug"};
        foundation().Start();
        Settings& s = foundation().settings();
        EXPECT_EQ(s.SettingsFileName, etcIni());
        EXPECT_TRUE(Contains(foundation().log().LogList(), "LogonIniFile=" + name)) << "the log says why";
        // Switching to the same name later in the run is refused as well.
        s.SwitchSettingsFile(name);
        EXPECT_EQ(s.SettingsFileName, etcIni());
        foundation().FinishProgram();
        EXPECT_EQ(ReadFile(victim), "keep me\n");
        // Besides the content, the victim's 0644 mode must survive, so it was not even made
        // owner-only.
        EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all, fs::perms(0644));
    }
}

// The working folder's brenmoto.ini decides the settings only when it and its folder belong to
// the user and nobody else may write them; otherwise the log says why and the user's own folder
// serves.
TEST_F(SettingsTest, AWorkingFolderFileOthersCanWriteIsNotUsed) {
    struct Case {
        const char* why;
        mode_t fileMode;
        mode_t folderMode;
        uid_t owner;  // of the file; -1: the user
        bool used;
    };
    const uid_t me = ::geteuid();
    // The first case is the only trusted one. A group- or world-writable file or folder is
    // refused, even with the sticky bit on, as is a file owned by another user.
    const Case cases[] = {
        {"", 0600, 0700, me, true},
        {"andre kan skrive i fila", 0666, 0700, me, false},
        {"andre kan skrive i mappa", 0644, 0777, me, false},
        {"andre kan skrive i mappa", 0644, 01777, me, false},
        {"fila høyrer til ein annan brukar", 0644, 0755, me == 0 ? 65534u : 0u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + " " + std::to_string(c.fileMode) + " " +
                     std::to_string(c.folderMode));
        NewRun();
        fs::remove_all(base());
        WriteFile(host.cwd + "brenmoto.ini", "[STANDARD]\r\nMine=1\r\n");
        ::chmod((host.cwd + "brenmoto.ini").c_str(), c.fileMode);
        ::chmod(host.cwd.c_str(), c.folderMode);
        // Only root can change a file's owner, so this case is skipped for other users.
        if (c.owner != me &&
            ::chown((host.cwd + "brenmoto.ini").c_str(), c.owner, static_cast<gid_t>(-1)) != 0)
            continue;  // only root can give a file away
        host.args = {"--debug"};
        foundation().Start();
        Settings& s = foundation().settings();
        EXPECT_EQ(s.SettingsFolder, c.used ? host.cwd : base() + "etc/");
        EXPECT_EQ(s.ReadIniBool("Mine"), c.used);
        if (!c.used) {
            EXPECT_TRUE(Contains(foundation().log().LogList(), c.why));
        }
        foundation().FinishProgram();
        ::chmod(host.cwd.c_str(), 0700);
        ::chown((host.cwd + "brenmoto.ini").c_str(), me, static_cast<gid_t>(-1));
    }
}

TEST_F(SettingsTest, CleanUpAtTheEndOnlyForTheMainProgram) {
    for (const char* program : {"bin/Dravn6SQLAdm", "Dravn11/Dravn6SQLAdm"}) {
        SCOPED_TRACE(program);
        NewRun();
        host.program = root + program;
        WriteFile(base() + "tmp/old.txt", "x");
        // DeleteTemporaryFiles is on for both programs; adjacent literals join into one string.
        WriteFile(etcIni(),
                  "[STANDARD]"
                  "\r\nDeleteTempor"
                  "aryFiles=1\r\n");
        foundation().Start();
        foundation().FinishProgram();
        // tmp/old.txt is deleted only when the program path contains "Dravn11".
        EXPECT_EQ(fs::exists(base() + "tmp/old.txt"), std::string(program).find("Dravn1"
                                                                                "1") == std::string::npos);
    }
}

TEST_F(SettingsTest, UsageCountersSurviveARun) {
    WriteFile(etcIni(),
              "[STANDARD]\r\npi_"
              "useinvoice=17\r\npi_"
              "UseNews=abc\r\n");
    Foundation& f = foundation();
    f.Start();
    f.usageCounters().Load(f.settings());
    EXPECT_EQ(f.usageCounters().Count("PI_USEINVOICE"), 17);
    f.usageCounters().Save(f.settings());
    f.FinishProgram();

    IniFile disk = OnDisk(etcIni());
    // After Save every counter in Keys is on disk. Those missing or non-numeric in the file are
    // written as "0".
    for (const char* key : UsageCounters::Keys)
        EXPECT_TRUE(disk.ValueExists("STANDARD", key)) << key;
    EXPECT_EQ(disk.ReadString("STANDARD", "pi_UseInvoice", ""), "17");
    EXPECT_EQ(disk.ReadString("STANDARD", "pi_UseNews", ""), "0");
    EXPECT_EQ(disk.ReadString("STANDARD", "pi_UseProductGroup", ""), "0");
}

}  // namespace
}  // namespace dravn::test
