// The manifest a dump run writes into its folder, last: what the run read (server, database, the
// server's version, character set and time zone, when it started and how it held one point in
// time) and for each table its file, the file's SHA-256, its row count and the digest of its rows
// (row_digest.h). Beside it a file SHA256SUMS that `sha256sum -c SHA256SUMS` checks.
//
// The manifest is text, one item a line, fields separated by a tab; a tab, line break, carriage
// return, backslash or NUL inside a field is written as \t, \n, \r, \\ or \0:
//
//   # Dravn6SQLAdm dump manifest 1
//   started      2026-12-13T02:30:00Z
//   server       db.firma.no
//   database     firma
//   ...
//   table        NAME  FILE  SHA256  ROWS  DIGEST  table|view
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravn {

inline constexpr const char* kManifestName = "dravn-manifest.txt";
inline constexpr const char* kChecksumsName = "SHA256SUMS";

struct ManifestTable {
    std::string table;
    std::string file;  // the file's name inside the folder
    std::string sha256;
    std::uint64_t rows = 0;
    std::string digest;
    bool isView = false;
    bool operator==(const ManifestTable&) const = default;
};

struct DumpManifest {
    std::string started;  // UTC, "2026-12-13T02:30:00Z"
    std::string server;
    std::string database;
    std::string serverVersion;
    std::string characterSet;
    std::string timeZone;
    std::string pointInTime;  // "snapshot", "locks" or "none"
    std::vector<ManifestTable> tables;
    bool operator==(const DumpManifest&) const = default;

    const ManifestTable* find(const std::string& table) const;
};

std::string ManifestText(const DumpManifest& manifest);
// The manifest of a text; nothing when it is not one (a wrong first line, a broken table line).
std::optional<DumpManifest> ParseManifest(const std::string& text);

// The lines of SHA256SUMS: "HASH  FILE" (a name with a line break or backslash escaped and the
// line begun with a backslash, as sha256sum writes it).
std::string ChecksumsText(const DumpManifest& manifest);

// Writes SHA256SUMS and then the manifest into the folder (ending in "/"), each under a temporary
// name renamed into place, readable by the owner only.
void WriteManifest(const std::string& folder, const DumpManifest& manifest);
// The manifest of the folder; nothing when there is none. A manifest that cannot be read raises
// std::runtime_error.
std::optional<DumpManifest> ReadManifest(const std::string& folder);
bool HasManifest(const std::string& folder);

class SqlConnection;
struct ConnectOptions;
// The head of a run's manifest, read from the dump's connection: server and database of the
// options, the server's version, character set and time zone; started as given.
DumpManifest ManifestOfRun(SqlConnection& db, const ConnectOptions& options, const std::string& started);

// Escapes and unescapes one field (\t, \n, \r, \\, \0).
std::string EscapeField(const std::string& text);
std::string UnescapeField(const std::string& text);

}  // namespace dravn
