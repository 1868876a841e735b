// The program-wide settings state: the one settings file in use (brenmoto.ini or a per-logon
// file beside it), the current section, the stamps and first-run defaults written when a file is
// opened, and the small read/write operations every other part uses.
//
// Reads and writes work on the in-memory file; the disk is written only by SaveSettingsFile.
// ReadIniString/WriteIniString pass names and values through Windows-1252 (the suite's Windows
// programs share the file): characters outside that code page become "?".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings_file.h"

namespace dravn {

class Foundation;

class Settings {
  public:
    static constexpr int IniListMax = 20;
    static constexpr const char* DefaultSection = "STANDARD";

    explicit Settings(Foundation& foundation);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // After start: full path of the settings file in use / its folder (ending in "/").
    std::string SettingsFileName = "brenmoto.ini";
    std::string SettingsFolder;
    std::string CurrentSection = DefaultSection;
    // Set when the settings folder or file did not exist; never cleared during the run.
    bool FirstRun = false;
    // Set just before the program ends early: ReadIniString then reads empty and the settings
    // are not saved at the very end.
    bool ProgramTerminating = false;
    std::string LogonIniFileName = "localhost.ini";
    // Set by the command line, which reads the settings but never writes them: SaveSettingsFile
    // then writes nothing, and a missing file gets no desktop launcher.
    bool NeverSave = false;
    std::string CommandLineUser;
    std::string LoginText;

    // The in-memory file. Always valid: before start and after the end it is an empty document
    // that is never saved.
    IniFile& SettingsFile() { return *file_; }
    const IniFile& SettingsFile() const { return *file_; }
    // True from the first OpenSettingsFile until FinishProgram releases the file.
    bool IsOpen() const { return open_; }

    void SelectIniSection(const std::string& name) { CurrentSection = name; }
    void ResetIniSection() { CurrentSection = DefaultSection; }

    // Value in CurrentSection; empty when missing, and always empty while ProgramTerminating.
    std::string ReadIniString(const std::string& key) const;
    void WriteIniString(const std::string& key, const std::string& value);
    bool ReadIniBool(const std::string& key) const;
    void WriteIniBool(const std::string& key, bool value);
    int ReadIniInteger(const std::string& key) const;
    void WriteIniInteger(const std::string& key, int value);
    // Fills the list with the non-empty values of prefix + "0" ... prefix + "20", in key order.
    void ReadIniList(const std::string& prefix, std::vector<std::string>& list) const;
    // Puts a value first in the numbered keys, shifting the others down (the last falls off);
    // a value already present (exact case) or an empty value changes nothing.
    void AddToIniList(const std::string& prefix, const std::string& value);

    // Writes the in-memory file to SettingsFileName (temporary file + rename). Does nothing
    // while no file is open. A read-only or unreadable file is not written; every failure is
    // logged, never thrown. True when the file was written.
    bool SaveSettingsFile();
    // Saves, then opens SettingsFolder + name. A name that is not a plain file name is ignored
    // (logged): no settings file outside the settings folder is read or written.
    void SwitchSettingsFile(const std::string& name);
    // Replaces the in-memory file by the file at path (SettingsFileName := path) and stamps it; the
    // previous one must have been saved by the caller. A missing file sets FirstRun and receives the
    // default colours, the first-run defaults and (once per run, unless ProgramTerminating) the
    // desktop launcher; an existing file never receives the defaults, even when FirstRun is set.
    void OpenSettingsFile(const std::string& path);
    // Finds brenmoto.ini and opens it: the working directory's when that file and the directory
    // belong to this user and nobody else may write them, else APPDATA/Brenmoto/etc/'s.
    // A settings file that is refused (not a regular file, larger than 64 MB) ends the program
    // with a message (exit code 1), and is never written over.
    void LocateSettingsFile();
    // Releases the in-memory file (an empty, unsaveable document takes its place).
    void ReleaseSettingsFile();
    // True when the settings file exists and may not be written: no write permission bit is set
    // (a read-only file, also for root), or this process lacks write access.
    bool SettingsFileIsReadOnly() const;
    // LoginText := "LOGIN: " + WindowsUserName + "  node: " + ComputerName + "." + UserDomain.
    void RebuildLoginText();

    // True for a name of a file inside the settings folder: not empty, not "." or "..", and without
    // "/", "\" or control characters.
    static bool IsPlainFileName(const std::string& name);
    // "LogonIniFile" of the current section, or empty (with a log line) when it is not a plain
    // file name.
    std::string LogonIniFileSetting();
    // Why the settings folder is not the working folder, and the like, noted before the log is set
    // up; the start logs them once the log is open.
    std::vector<std::string> TakeStartNotes() { return std::move(startNotes_); }

  private:
    void WriteFirstRunDefaults();

    Foundation& f_;
    std::unique_ptr<IniFile> file_;
    bool open_ = false;
    bool shortcutCreated_ = false;
    std::vector<std::string> startNotes_;
    void Note(const std::string& line);
};

}  // namespace dravn
