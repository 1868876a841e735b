/*
 * Keeps the program's settings in an ini document held in memory and bound to one file at a time.
 * LocateSettingsFile picks the folder, opens brenmoto.ini and may switch to the file named by
 * LogonIniFile. OpenSettingsFile loads the file, stamps it and fills in defaults. Reads and writes
 * go to CurrentSection of the loaded document; SaveSettingsFile writes it back and
 * ReleaseSettingsFile drops it. Notes made before the log is set up are held for the start to log.
 */
#include "foundation/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/cleanup.h"
#include "foundation/encoding.h"
#include "foundation/foundation.h"
#include "foundation/version.h"

namespace dravn {
namespace fs = std::filesystem;

namespace {

// Names and values of ReadIniString/WriteIniString pass through the ANSI code page.
std::string ThroughAnsi(const std::string& text) {
    // Characters missing from Windows-1252 become "?", so "€" survives the round trip but "ł"
    // comes back as "?".
    return Cp1252ToUtf8(Utf8ToCp1252(text));
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // Anything that is not a directory counts, including a FIFO or a device; OpenSettingsFile
    // deals with those.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload returns false on error instead of throwing.
    return fs::is_directory(path, ec);
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

}  // namespace

Settings::Settings(Foundation& foundation) : f_(foundation), file_(std::make_unique<IniFile>()) {}

Settings::~Settings() = default;

std::string Settings::ReadIniString(const std::string& key) const {
    // While the program terminates every string reads as empty; bools and integers are still read
    // from the file.
    if (ProgramTerminating)
        return {};
    return ThroughAnsi(file_->ReadString(CurrentSection, ThroughAnsi(key), ""));
}

void Settings::WriteIniString(const std::string& key, const std::string& value) {
    file_->WriteString(CurrentSection, ThroughAnsi(key), ThroughAnsi(value));
}

bool Settings::ReadIniBool(const std::string& key) const {
    // Bool and integer keys go to the document as given, without the ANSI round trip.
    return file_->ReadBool(CurrentSection, key, false);
}

void Settings::WriteIniBool(const std::string& key, bool value) {
    file_->WriteBool(CurrentSection, key, value);
}

int Settings::ReadIniInteger(const std::string& key) const {
    return file_->ReadInteger(CurrentSection, key, 0);
}

void Settings::WriteIniInteger(const std::string& key, int value) {
    file_->WriteInteger(CurrentSection, key, value);
}

void Settings::ReadIniList(const std::string& prefix, std::vector<std::string>& list) const {
    list.clear();
    // Reads slots prefix0 through prefix followed by IniListMax, both ends included; empty slots
    // are skipped, so the list has no gaps.
    for (int i = 0; i <= IniListMax; ++i) {
        std::string value = ReadIniString(prefix + std::to_string(i));
        if (!value.empty())
            list.push_back(std::move(value));
    }
}

void Settings::AddToIniList(const std::string& prefix, const std::string& value) {
    if (value.empty())
        return;
    // A value already in any slot leaves the list unchanged. Otherwise every slot moves one place
    // down, the value in the last slot is lost, and the new value goes to slot 0. With IniListMax
    // 2 and A, B, C in slots 0 to 2, adding D gives D, A, B. Going from the top down reads each
    // slot before it is overwritten.
    for (int i = 0; i <= IniListMax; ++i)
        if (ReadIniString(prefix + std::to_string(i)) == value)
            return;
    for (int i = IniListMax; i >= 1; --i)
        WriteIniString(prefix + std::to_string(i), ReadIniString(prefix + std::to_string(i - 1)));
    WriteIniString(prefix + "0", value);
}

bool Settings::SettingsFileIsReadOnly() const {
    struct stat st {};
    // A missing file is not read-only, so a first save can create it.
    if (::stat(SettingsFileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // The file is read-only when nobody has a write bit, or when access, which uses the real user
    // and group IDs, denies writing.
    return (st.st_mode & 0222) == 0 || ::access(SettingsFileName.c_str(), W_OK) != 0;
}

bool Settings::SaveSettingsFile() {
    // Returns false without a log line when nothing is open or NeverSave is set.
    if (!open_ || NeverSave)
        return false;
    const std::string tag = "FEIL: SaveSettingsFile: kan ikke lagre innstillingsfila " + SettingsFileName;
    // A document whose file could not be read when it was opened is never saved over that file, so
    // the unread content is kept.
    if (!file_->CanSaveOver()) {
        f_.LogLine(tag + " (fila kunne ikke leses da den ble åpnet)");
        return false;
    }
    if (SettingsFileIsReadOnly()) {
        f_.LogLine(tag + " (skrivebeskyttet)");
        return false;
    }
    std::string error;
    if (!file_->SaveToFile(SettingsFileName, error)) {
        f_.LogLine(tag + " (" + error + ")");
        return false;
    }
    return true;
}

void Settings::ReleaseSettingsFile() {
    // A fresh empty document replaces the loaded one, so reads give their defaults until the next
    // open.
    file_ = std::make_unique<IniFile>();
    open_ = false;
}

bool Settings::IsPlainFileName(const std::string& name) {
    // Only a single name inside the settings folder passes: "user.ini" does, while "../x.ini",
    // "a/b.ini", "a\b.ini" and names with control characters do not.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

void Settings::Note(const std::string& line) {
    // Before the log is set up, LogLine would drop the line, so the line is held for the start to
    // log.
    if (f_.log().IsSetUp())
        f_.LogLine(line);
    else
        startNotes_.push_back(line);
}

std::string Settings::LogonIniFileSetting() {
    std::string name = ReadIniString("LogonIniFile");
    // An empty name passes unchanged; LocateSettingsFile then switches to brenmoto.ini itself.
    if (!name.empty() && !IsPlainFileName(name)) {
        Note("FEIL: LogonIniFile=" + name + " er ikkje eit filnamn i innstillingsmappa og vert ignorert");
        return {};
    }
    return name;
}

void Settings::SwitchSettingsFile(const std::string& name) {
    if (!IsPlainFileName(name)) {
        Note("FEIL: SwitchSettingsFile: " + name +
             " er ikkje eit filnamn i innstillingsmappa og vert ignorert");
        return;
    }
    // The current file is saved before it is replaced, so writes made to it are kept.
    SaveSettingsFile();
    ReleaseSettingsFile();
    SettingsFileName = SettingsFolder + name;
    OpenSettingsFile(SettingsFileName);
}

void Settings::RebuildLoginText() {
    Folders& folders = f_.folders();
    LoginText = "LOGIN: " + folders.WindowsUserName() + "  node: " + folders.ComputerName() + "." +
                folders.UserDomain();
}

void Settings::OpenSettingsFile(const std::string& path) {
    RebuildLoginText();
    // Checked before loading; a missing file sets FirstRun and also gets the first-run defaults
    // below.
    const bool missing = !FileExists(path);
    if (missing)
        FirstRun = true;

    file_ = std::make_unique<IniFile>();
    std::string error;
    // A failed load is noted but open_ is still set, so the run goes on with the document as
    // loaded.
    if (!file_->LoadFromFile(path, &error))
        Note("FEIL: OpenSettingsFile: kan ikke lese innstillingsfila " + path + " (" + error + ")");
    open_ = true;
    SettingsFileName = path;
    // ProgramTerminating keeps the message from being shown again if the file is opened once more
    // after this.
    if (file_->Refused() && !ProgramTerminating) {
        // A FIFO, a device or a giant in place of a settings file: the program cannot work with it
        // and must not write over it (the loaded document refuses to be saved there).
        ProgramTerminating = true;
        f_.ui().showMessage("Innstillingsfila " + path + " kan ikkje brukast (" + error +
                            "). Programmet vert avslutta.");
        f_.ui().terminateProgram(1);
    }

    // Stamps: who created the file and who opened it last.
    const std::string now = f_.textDate().DateTimeText(f_.host().now());
    const std::string program = f_.host().programPath();
    const std::string user = f_.folders().CurrentUserName();
    // The lambda captures now, path, program and user by reference; all of them are locals that
    // live for as long as it is called.
    auto stamp = [&](const std::string& prefix) {
        WriteIniString(prefix + "_TIME", now);
        WriteIniString(prefix + "_NAME", path);
        WriteIniString(prefix + "_PROGRAM", program);
        WriteIniString(prefix + "_USER", user);
        WriteIniString(prefix + "_INIVERSION", version::NumberAndBits());
        WriteIniString(prefix + "_BUILD", version::Build);
        WriteIniString(prefix + "_LOGIN", LoginText);
    };
    SelectIniSection("INI_SELF");
    // Read directly: the stamps of an existing file must not look new while ProgramTerminating.
    const bool stampedAsNew = file_->ReadString("INI_SELF", "MODIFIED_TIME", "").empty();
    // A file without MODIFIED_TIME has never been stamped, so it gets the CREATED stamps and the
    // default colours; the MODIFIED stamps are written on every open.
    if (stampedAsNew)
        stamp("CREATED");
    stamp("MODIFIED");
    ResetIniSection();
    if (stampedAsNew)
        f_.colors().SetDefaultColors();

    // The default frame of main windows must lie on the desktop and be large enough.
    const Rect frame{ReadIniInteger("WinFrameLeft"), ReadIniInteger("WinFrameTop"),
                     ReadIniInteger("WinFrameWidth"), ReadIniInteger("WinFrameHeight")};
    // A replacement is returned only when the stored frame needs one; a file without the four keys
    // reads them all as 0.
    if (auto replacement = ValidateWinFrame(frame, f_.host().monitors())) {
        WriteIniInteger("WinFrameLeft", replacement->left);
        WriteIniInteger("WinFrameHeight", replacement->height);
        WriteIniInteger("WinFrameTop", replacement->top);
        WriteIniInteger("WinFrameWidth", replacement->width);
    }

    // A file created in this run gets the defaults at its first open only, so that a later open
    // of the same run (a switch, the reload at the end) never overwrites what the run changed.
    if (missing) {
        f_.colors().SetDefaultColors();
        WriteFirstRunDefaults();
        // shortcutCreated_ keeps a second missing file in the same run from making a second
        // shortcut; a run that is terminating or never saves makes none.
        if (!ProgramTerminating && !NeverSave && !shortcutCreated_) {
            shortcutCreated_ = true;
            CreateDesktopShortcut(f_.folders().DesktopFolder(), f_.host().programPath());
        }
    }
}

void Settings::WriteFirstRunDefaults() {
    // With ':' as the separator the work day starts at "08:00", and with '.' at "08.00".
    const std::string sep(1, f_.textDate().TimeSeparator());
    for (const char* key :
         {"SQL_SlowLine", "LoadDBGridValues", "DB_Version", "UseCloseMenu", "AutoDocumentInsertData",
          "AutoDocumentCreateTumb", "AutoDocumentConfirmOverwrite", "AutoDocument_PrivateEmail",
          "AutoDocument_UseDatePrefix", "AutoDocument_UsePicturePrefix"})
        WriteIniBool(key, true);
    for (const char* key :
         {"Skriver_ToppMarg", "Skriver_BunnMarg", "Skriver_VenstreMarg", "Skriver_HoyreMarg"})
        WriteIniInteger(key, 10);
    WriteIniBool("PrintOwnerInfo", true);
    WriteIniInteger("Skriver_BrevSidenummer", 1);
    for (const char* key : {"SumHourInOrder", "CheckHourInOrder", "CheckCostCenterInOrder", "ORP_ShowCalReg",
                            "ORP_ShowCal", "ORP_UseCalReg"})
        WriteIniBool(key, true);
    WriteIniString("FakturaDager", "10 dager");
    WriteIniString("Arbeid_ArbeidstidStart", "08" + sep + "00");
    WriteIniString("Arbeid_ArbeidstidSlutt", "16" + sep + "00");
    WriteIniInteger("Arbeid_PauseLengd1", 30);
    WriteIniInteger("Arbeid_PauseLengd2", 30);
    WriteIniString("Arbeid_PauseTid1", "12" + sep + "00");
    WriteIniString("Arbeid_PauseTid2", "16" + sep + "00");
    WriteIniBool("AutoCorrectHours", true);
    WriteIniBool("SynkRekursiv", true);
    WriteIniBool("DocumentShowOnlyNew", false);
    WriteIniBool("DocumentShowOnlyNew2", true);
}

namespace {

// Why a working folder's brenmoto.ini may not decide the settings (empty: it may): the file and
// its folder must belong to this user and be writable by nobody else, since the file names the
// servers, the TLS files and the directory the programs trust.
std::string WhyNotTrusted(const std::string& folder, const std::string& file) {
    // The effective user ID is used, so the files are checked against the identity the process
    // runs as.
    const uid_t me = ::geteuid();
    struct stat link {
    }, st{}, dir{};
    // lstat looks at the name itself and stat at what it points to, so a symbolic link must belong
    // to this user as well as its target.
    if (::lstat(file.c_str(), &link) != 0 || ::stat(file.c_str(), &st) != 0 ||
        ::stat(folder.c_str(), &dir) != 0)
        return "kan ikkje lesast";
    if (link.st_uid != me || st.st_uid != me)
        return "fila høyrer til ein annan brukar";
    // The owner checks come first; a FIFO or a device owned by this user is still refused.
    if (!S_ISREG(st.st_mode))
        return "ikkje ei vanleg fil";
    // Group or other write bits are refused on the file and then on its folder: mode 0664 fails
    // and 0644 passes. The folder check keeps another user from replacing the file.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "andre kan skrive i fila";
    if (dir.st_uid != me)
        return "mappa høyrer til ein annan brukar";
    if (dir.st_mode & (S_IWGRP | S_IWOTH))
        return "andre kan skrive i mappa";
    return {};
}

}  // namespace

void Settings::LocateSettingsFile() {
    // etc under the base folder is the default; a brenmoto.ini in the working directory wins only
    // when WhyNotTrusted finds nothing against it.
    const std::string etc = f_.folders().BaseFolder() + "etc/";
    const std::string cwd = WithSlash(f_.host().currentDirectory());
    SettingsFolder = etc;
    if (FileExists(cwd + "brenmoto.ini")) {
        const std::string why = WhyNotTrusted(cwd, cwd + "brenmoto.ini");
        if (why.empty())
            SettingsFolder = cwd;
        else
            Note("INIFIL: " + cwd + "brenmoto.ini vert ikkje brukt (" + why + "); brukar " + etc);
    }
    // A settings folder that does not exist is created under etc and the run counts as a first
    // run; the error from create_directories is not checked here.
    if (!FolderExists(SettingsFolder)) {
        SettingsFolder = etc;
        std::error_code ec;
        fs::create_directories(SettingsFolder, ec);
        FirstRun = true;
    }
    std::error_code ec;
    // absolute followed by lexically_normal removes "." and ".." without following links:
    // /home/u/./x/../etc/brenmoto.ini becomes /home/u/etc/brenmoto.ini. The folder is then taken
    // from that path, so the folder and the file name agree.
    fs::path full = fs::absolute(fs::path(SettingsFolder) / "brenmoto.ini", ec).lexically_normal();
    SettingsFileName = full.string();
    SettingsFolder = WithSlash(full.parent_path().string());

    OpenSettingsFile(SettingsFileName);
    // UseLogonIniFile is read from the file just opened; an empty or rejected LogonIniFile
    // switches to brenmoto.ini itself, which saves the file and opens it again.
    if (ReadIniBool("UseLogonIniFile")) {
        std::string name = LogonIniFileSetting();
        SwitchSettingsFile(name.empty() ? "brenmoto.ini" : name);
    }
    // The etc folder is set to wherever the settings were found, which may be the working
    // directory.
    f_.folders().SetFolder("etc", SettingsFolder);
}

}  // namespace dravn
