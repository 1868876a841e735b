/*
 * Keeps the program log as a list of lines in memory, guarded by a mutex so worker threads can add
 * to it. SetUp empties the list, takes LogEnabled from the settings, and either clears the file or
 * loads its earlier lines. LogLine then appends lines with a timestamp. WriteAtEnd writes the
 * whole list back to the file once and releases it. The file name is built once from the log
 * folder and the program's file name.
 */
#include "foundation/program_log.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include "foundation/foundation.h"

namespace dravn {

ProgramLog::ProgramLog(Foundation& foundation) : f_(foundation) {}

void ProgramLog::LogLine(const std::string& text) {
    // Before SetUp active_ is false and lines are dropped, which is why Settings holds its own
    // start notes. The timestamp is formatted outside the lock.
    if (!active_ || !LogEnabled)
        return;
    std::string line = f_.textDate().DateTimeText(f_.host().now()) + " " + text;
    const std::lock_guard lock(mutex_);
    list_.push_back(std::move(line));
}

std::vector<std::string> ProgramLog::LogList() const {
    const std::lock_guard lock(mutex_);
    return list_;
}

const std::string& ProgramLog::LogFileName() {
    if (!nameKnown_) {
        // For a program at /opt/x/bin/prog the file is prog.log in the log folder; an empty
        // program path falls back to the fixed name below.
        std::string program = std::filesystem::path(f_.host().programPath()).filename().string();
        if (program.empty())
            program = "Dravn6SQLAdm";
        fileName_ =
            f_.folders().GetFolder("log") + std::filesystem::path(program).replace_extension(".log").string();
        nameKnown_ = true;
    }
    return fileName_;
}

void ProgramLog::ClearLog() {
    const std::string line =
        f_.textDate().DateTimeText(f_.host().now()) + "  LOGGFIL TØMT (TextFile.ClearLog).";
    {
        const std::lock_guard lock(mutex_);
        list_.assign(1, line);
    }
    // The new file is written in ANSI whatever the old one used, and WriteAtEnd keeps that
    // encoding.
    encoding_ = TextEncoding::Ansi;  // the file is created anew
    std::string error;
    int number = 0;
    // number receives the error number that the message shows; the error text is not shown.
    if (!WriteFileAtomically(LogFileName(), EncodeTextFile(line + "\r\n", encoding_), error, &number,
                             FileAccess::OwnerOnly))
        f_.ui().showMessage(
            "Feil under oppretting av ny fil: " + LogFileName() + "  (" + std::to_string(number) + ")",
            "FEIL");
}

void ProgramLog::SetUp(bool keepEnabled) {
    {
        const std::lock_guard lock(mutex_);
        list_.clear();
    }
    active_ = true;
    Settings& settings = f_.settings();
    LogEnabled = settings.ReadIniBool("LogToFile") || keepEnabled;
    const std::string path = LogFileName();  // may create the log folder and log a failed save
    if (settings.ReadIniBool("ClearLogFileOnStartup")) {
        ClearLog();  // the list now holds what the file should hold
    } else if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes, error;
        if (ReadWholeFile(path, bytes, error)) {
            std::vector<std::string> previous;
            std::string text = DecodeTextFile(bytes, encoding_);
            size_t pos = 0;
            while (pos < text.size()) {
                // Splits on CRLF, CR or LF: "a\r\nb\nc" gives a, b and c. A break at the very end
                // adds no empty line, but an empty line between two breaks ("a\n\nb") is kept.
                size_t end = text.find_first_of("\r\n", pos);
                if (end == std::string::npos)
                    end = text.size();
                previous.push_back(text.substr(pos, end - pos));
                pos = end;
                if (pos < text.size())
                    pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
            }
            const std::lock_guard lock(mutex_);
            // The earlier lines go in front of any line logged since active_ was set, so the order
            // stays by time.
            list_.insert(list_.begin(), previous.begin(), previous.end());
        } else {
            // Writing at the end would replace the earlier runs' lines that could not be read.
            unreadable_ = true;
            LogLine("FEIL: kan ikke lese loggfila " + path + " (" + error + ")");
        }
    }
    // A switch that already set VerboseLogging is not undone by a false setting.
    if (!VerboseLogging)
        VerboseLogging = settings.ReadIniBool("VerboseLogging");
}

void ProgramLog::WriteAtEnd() {
    if (active_ && LogEnabled) {
        // StartupTrace is logged last, stamped with the time of the end.
        LogLine(startupTrace_);
        std::string text;
        for (const std::string& line : LogList())
            text += line + "\r\n";
        // This text is the reason reported when unreadable_ stops the write before
        // WriteFileAtomically is tried.
        std::string error = "fila kunne ikke leses ved start";
        // Owner only: the log names users, servers and the statements run.
        if (unreadable_ || !WriteFileAtomically(LogFileName(), EncodeTextFile(text, encoding_), error,
                                                nullptr, FileAccess::OwnerOnly))
            std::cerr << "FEIL: kan ikke skrive loggfila " << LogFileName() << " (" << error << ")\n";
    }
    // The list is cleared and released whether or not it was written, and with active_ false any
    // later LogLine drops its line.
    const std::lock_guard lock(mutex_);
    list_.clear();
    list_.shrink_to_fit();
    active_ = false;
}

}  // namespace dravn
