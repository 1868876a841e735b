// Dated dump folders: their names, and the removal of the oldest beyond a number to keep.
//
// A dated folder is DATABASE-yyyy-mm-ddThhmmss (local time, to the second) inside the folder the
// dump was pointed at. Which folders count as dumps of the same database is decided by their
// manifests (same server and database), never by the folder's name: "firma-" also begins
// "firma-2-...". They are ordered by the manifest's start time.
#pragma once

#include <string>
#include <vector>

namespace dravn {

struct DumpManifest;

// The current time in UTC as "2026-12-13T02:30:00Z".
std::string UtcTimestamp();
// The current local time as "2026-12-13T023000".
std::string LocalFolderTime();
// database + "-" + time.
std::string DatedFolderName(const std::string& database, const std::string& time);

// Removes the oldest dated dumps of the newest manifest's server and database inside parent
// (ending in "/") so that `keep` of them remain; newFolder (the run's own, ending in "/") is never
// removed. Folders without a readable manifest, of another server or database, and symbolic links
// are left alone. Returns the names of the removed folders, oldest first.
std::vector<std::string> RemoveOldDatedDumps(const std::string& parent, const DumpManifest& newest,
                                             const std::string& newFolder, int keep);

}  // namespace dravn
