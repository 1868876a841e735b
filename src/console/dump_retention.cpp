/*
 * Builds the time strings a dump run uses for naming and stamping, and prunes older dated dump
 * folders. RemoveOldDatedDumps scans the direct subfolders of parent and keeps those whose
 * manifest names the same server and database as the newest run. It orders them by the manifest's
 * start time and deletes the oldest, counting the run's own folder as one of those kept.
 */
#include "console/dump_retention.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "console/dump_manifest.h"

namespace dravn {

namespace fs = std::filesystem;

namespace {

std::string FormatNow(const char* format, bool utc) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    if (utc)
        ::gmtime_r(&now, &parts);
    else
        ::localtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

}  // namespace

std::string UtcTimestamp() {
    return FormatNow("%Y-%m-%dT%H:%M:%SZ", true);
}

std::string LocalFolderTime() {
    return FormatNow("%Y-%m-%dT%H%M%S", false);
}

std::string DatedFolderName(const std::string& database, const std::string& time) {
    return database + "-" + time;
}

std::vector<std::string> RemoveOldDatedDumps(const std::string& parent, const DumpManifest& newest,
                                             const std::string& newFolder, int keep) {
    struct Found {
        std::string started;
        fs::path path;
    };
    std::vector<Found> ours;
    // newFolder ends in "/", so parent_path() drops only that slash and yields the run's own
    // folder, which the scan then skips.
    const fs::path own = fs::path(newFolder).parent_path();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
        if (!entry.is_directory(error) || entry.is_symlink(error) || entry.path() == own)
            continue;
        try {
            const std::optional<DumpManifest> m = ReadManifest(entry.path().string() + "/");
            if (m && m->server == newest.server && m->database == newest.database)
                ours.push_back({m->started, entry.path()});
        } catch (...) {
            // Not a manifest of ours: the folder is not touched.
        }
    }
    // The run's own folder counts as the newest of them.
    const std::size_t others = keep > 0 ? static_cast<std::size_t>(keep - 1) : 0;
    if (ours.size() <= others)
        return {};
    // Start times are UTC in a fixed-width ISO form, so string order is time order.
    std::sort(ours.begin(), ours.end(), [](const Found& a, const Found& b) { return a.started < b.started; });
    std::vector<std::string> removed;
    // With keep 3, others is 2: of five folders found, i runs 0 to 2, removing three and leaving
    // two beside the run's own.
    for (std::size_t i = 0; i + others < ours.size(); ++i) {
        fs::remove_all(ours[i].path, error);
        removed.push_back(ours[i].path.filename().string());
    }
    return removed;
}

}  // namespace dravn
