/*
 * Builds, writes and reads back a dump folder's manifest, a text file whose first line is fixed
 * and which holds key-tab-value lines plus one seven-field "table" line per table. Fields pass
 * through EscapeField and UnescapeField, so tabs and newlines inside values cannot break the line
 * structure. ManifestOfRun fills in the server facts, and the caller adds the tables.
 * WriteManifest also writes a checksum list in the format of sha256sum check files, before the
 * manifest itself.
 */
#include "console/dump_manifest.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/dump_file.h"
#include "console/row_digest.h"
#include "mysql/sql_connection.h"

namespace dravn {

namespace {

constexpr const char* kFirstLine = "# Dravn6SQLAdm dump manifest 1";

// Splits on raw tabs before unescaping, so an escaped tab inside a field stays within it. For
// example, "a\tb\t" gives "a", "b" and "". An empty line still gives one field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(UnescapeField(line.substr(start, tab == std::string::npos ? tab : tab - start)));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Accepts lowercase hex only and only the exact length, so 64 suits a SHA-256 digest as
// ManifestText writes it.
bool IsHex(const std::string& text, std::size_t size) {
    return text.size() == size && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

// Turns control characters and the backslash into two-character escapes, so the result holds no
// tab or newline. For example, a tab between a and b becomes a, backslash, t, b.
std::string EscapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string UnescapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            default:
                // An unknown escape yields the escaped character itself, which also turns a
                // doubled backslash back into one.
                out += text[i];
        }
    }
    return out;
}

// Linear search; returns the first table of that name, or nullptr if there is none.
const ManifestTable* DumpManifest::find(const std::string& table) const {
    for (const ManifestTable& t : tables)
        if (t.table == table)
            return &t;
    return nullptr;
}

DumpManifest ManifestOfRun(SqlConnection& db, const ConnectOptions& options, const std::string& started) {
    DumpManifest m;
    m.started = started;
    m.server = options.server;
    m.database = options.database;
    m.serverVersion = db.serverVersion();
    SqlResult r = db.queryAll("SELECT @@character_set_server, @@global.time_zone, @@system_time_zone");
    if (!r.rows.empty()) {
        m.characterSet = r.rows[0].at(0).value_or("");
        m.timeZone = r.rows[0].at(1).value_or("");
        // Adds the operating system's zone after SYSTEM, giving, for example, "SYSTEM (UTC)".
        if (m.timeZone == "SYSTEM")
            m.timeZone += " (" + r.rows[0].at(2).value_or("") + ")";
    }
    return m;
}

std::string ManifestText(const DumpManifest& m) {
    std::string out = std::string(kFirstLine) + "\n";
    auto line = [&out](const char* key, const std::string& value) {
        out += std::string(key) + "\t" + EscapeField(value) + "\n";
    };
    line("started", m.started);
    line("server", m.server);
    line("database", m.database);
    line("server_version", m.serverVersion);
    line("character_set", m.characterSet);
    line("time_zone", m.timeZone);
    line("point_in_time", m.pointInTime);
    for (const ManifestTable& t : m.tables) {
        // The sha256 and digest fields are written without escaping; ParseManifest accepts them
        // only as hex and as a known digest kind.
        out += "table\t" + EscapeField(t.table) + "\t" + EscapeField(t.file) + "\t" + t.sha256 + "\t" +
               std::to_string(t.rows) + "\t" + t.digest + "\t" + (t.isView ? "view" : "table") + "\n";
    }
    return out;
}

// Returns nullopt when the first line differs or any table line is malformed. Lines with other
// keys, or with any field count but two, are skipped.
std::optional<DumpManifest> ParseManifest(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine)
        return std::nullopt;
    DumpManifest m;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = SplitTabs(line);
        const std::string& key = f[0];
        if (key == "table") {
            // Checks the fields in order: table, file, sha256, rows, digest, kind. The file must
            // be a bare name without '/', and rows must be digits only.
            if (f.size() != 7 || !IsHex(f[3], 64) || !DigestKindOf(f[5]) || f[4].empty() ||
                f[4].find_first_not_of("0123456789") != std::string::npos || f[2].empty() ||
                f[2].find('/') != std::string::npos || (f[6] != "table" && f[6] != "view"))
                return std::nullopt;
            m.tables.push_back({f[1], f[2], f[3], std::stoull(f[4]), f[5], f[6] == "view"});
            continue;
        }
        // A key line whose value held a raw tab splits into more than two fields and is ignored
        // here.
        if (f.size() != 2)
            continue;
        if (key == "started")
            m.started = f[1];
        else if (key == "server")
            m.server = f[1];
        else if (key == "database")
            m.database = f[1];
        else if (key == "server_version")
            m.serverVersion = f[1];
        else if (key == "character_set")
            m.characterSet = f[1];
        else if (key == "time_zone")
            m.timeZone = f[1];
        else if (key == "point_in_time")
            m.pointInTime = f[1];
    }
    return m;
}

// Lines take the form "hash  name". A name holding a backslash, CR or LF is escaped, and its line
// starts with a backslash, as sha256sum does for such names.
std::string ChecksumsText(const DumpManifest& m) {
    std::string out;
    for (const ManifestTable& t : m.tables) {
        if (t.file.find_first_of("\\\n\r") == std::string::npos) {
            out += t.sha256 + "  " + t.file + "\n";
            continue;
        }
        std::string name;
        for (char ch : t.file) {
            if (ch == '\\')
                name += "\\\\";
            else if (ch == '\n')
                name += "\\n";
            else if (ch == '\r')
                name += "\\r";
            else
                name += ch;
        }
        out += "\\" + t.sha256 + "  " + name + "\n";
    }
    return out;
}

// The checksums are committed before the manifest, whose presence HasManifest tests.
void WriteManifest(const std::string& folder, const DumpManifest& manifest) {
    DumpFile sums(folder, kChecksumsName);
    sums.write(ChecksumsText(manifest));
    sums.commit();
    DumpFile file(folder, kManifestName);
    file.write(ManifestText(manifest));
    file.commit();
}

bool HasManifest(const std::string& folder) {
    struct stat info {};
    // folder is joined to the file name with no separator added, so it must end in one. lstat also
    // counts a symbolic link as present.
    return ::lstat((folder + kManifestName).c_str(), &info) == 0;
}

// Separates an absent manifest, which gives nullopt, from an unreadable or damaged one, which
// raises an error.
std::optional<DumpManifest> ReadManifest(const std::string& folder) {
    if (!HasManifest(folder))
        return std::nullopt;
    std::ifstream in(folder + kManifestName, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (!in && !in.eof())
        throw std::runtime_error("Kan ikkje lese " + folder + kManifestName);
    std::optional<DumpManifest> m = ParseManifest(s.str());
    if (!m)
        throw std::runtime_error("Manifestet " + folder + kManifestName + " er skadd");
    return m;
}

}  // namespace dravn
