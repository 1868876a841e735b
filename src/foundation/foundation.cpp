/*
 * Runs the start and the end of the program around the settings file and the log. Start starts the
 * date text and then the registration step, which reads the command line, locates and opens the
 * settings file, and sets up the log so that it keeps lines from then on. The log, the settings
 * and the folders parts are built with this Foundation and reach each other through it.
 * FinishProgram stamps and saves the settings, reloads them, may clean temporary files, saves
 * again, releases the file and clears its names.
 */
#include "foundation/foundation.h"

#include "foundation/cleanup.h"

namespace dravn {

// host_ and ui_ refer to the caller's objects, which must outlive this Foundation; textDate_ is
// given the host for its clock and formats.
Foundation::Foundation(Host& host, UserInteraction& ui)
    : host_(host), ui_(ui), textDate_(host), log_(*this), settings_(*this), folders_(*this) {}

// textDate_ must start before vt_reg_Start, because its first step stamps the trace with
// DateTimeText.
void Foundation::Start() {
    textDate_.Start(log_.StartupTrace());
    vt_reg_Start();
}

void Foundation::vt_reg_Start() {
    log_.StartupTrace() += " vt_reg_Start: " + textDate_.DateTimeText(host_.now());
    desktopExtents_ = ComputeDesktopExtents(host_.monitors());

    // Arguments are compared exactly; every one is examined, also the one after "--user".
    bool debugSwitch = false;
    bool install = false;
    const std::vector<std::string> args = host_.arguments();
    // With the arguments "--user", "--debug", i=0 stores "--debug" as CommandLineUser and i=1
    // still turns debugging on; a "--user" at the end stores an empty user.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--debug" || args[i] == "-install") {
            log_.LogEnabled = true;
            log_.VerboseLogging = true;
            debugSwitch = true;
            if (args[i] == "-install")
                install = true;
        } else if (args[i] == "--user") {
            settings_.CommandLineUser = i + 1 < args.size() ? args[i + 1] : std::string();
        }
    }

    // The settings file is opened before SetUp, because SetUp reads LogToFile and the other log
    // keys from it.
    settings_.LocateSettingsFile();
    vt_reg_Stop();

    // The switches keep the log on even when "LogToFile" is off: they are asked for to get a log.
    log_.SetUp(debugSwitch);
    log_.LogLine("START: " + host_.programPath());
    log_.LogLine("INIFIL: " + settings_.SettingsFileName);
    log_.LogLine("BRUKER: " + folders_.CurrentUserName());
    // Notes that Settings made before SetUp, while the log dropped lines, are logged here after
    // the header lines.
    for (const std::string& note : settings_.TakeStartNotes())
        log_.LogLine(note);
    // Both switches set VerboseLogging, so the login line is always logged for them; SetUp can
    // also turn it on from the file.
    if (log_.VerboseLogging) {
        settings_.RebuildLoginText();
        log_.LogLine(settings_.LoginText);
    }
    if (install)
        folders_.InstallFolders();
}

void Foundation::vt_reg_Stop() {
    log_.StartupTrace() += " vt_reg_Stop: " + textDate_.DateTimeText(host_.now());
    colors_.SetDefaultColors();
}

// The auto-logon flag is cleared and LogonIniFile written back before the first save.
void Foundation::FinishProgram() {
    Settings& s = settings_;
    if (s.IsOpen()) {
        s.WriteIniBool("TemperaryAutoLogon", false);
        s.WriteIniString("LogonIniFile", s.LogonIniFileName);
        s.SaveSettingsFile();
        s.ReleaseSettingsFile();

        // Load again from disk: the file gets fresh MODIFIED stamps.
        s.OpenSettingsFile(s.SettingsFileName);

        // Temporary files are cleaned only when DeleteTemporaryFiles is set and the program path
        // contains the text checked here; each line from the cleaning goes to the log through the
        // lambda.
        if (s.ReadIniBool("DeleteTemporaryFiles") &&
            host_.programPath().find("Dravn11") != std::string::npos) {
            CleanOptions options;
            options.PreserveTemporaryPictures = s.ReadIniBool("PreserveTemporaryPictures");
            options.PreserveWorkFiles = s.ReadIniBool("PreserveWorkFiles");
            options.DeleteWEBdata = s.ReadIniBool("DeleteWEBdata");
            TempLocations where;
            where.workingDirectory = host_.currentDirectory();
            where.tmpFolder = folders_.GetFolder("tmp");
            where.tempFolder = folders_.TempFolder();
            where.windir = host_.env("WINDIR").value_or("");
            where.spoolFolder = folders_.SpoolFolder();
            CleanTemporaryFiles(
                s.ReadIniBool("DeleteSystemTemporaryFiles"), where, options,
                [this](const std::string& line) { log_.LogLine(line); }, ui_);
        }

        // A read-only file is simply left as it is; that is not an error.
        if (!s.ProgramTerminating && !s.SettingsFileIsReadOnly())
            s.SaveSettingsFile();
        s.ReleaseSettingsFile();
    }
    // The names are cleared even when no file was open, so nothing of this run's file location is
    // left behind.
    s.SettingsFileName.clear();
    s.SettingsFolder.clear();
    s.CurrentSection.clear();
    s.CommandLineUser.clear();
}

}  // namespace dravn
