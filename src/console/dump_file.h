// Where a dump writes a file: a temporary file beside its final name, readable by its owner only
// (0600 whatever the umask: dumps hold the company's data, passwords among it), plain or
// compressed with zstd as it is written, renamed to its name only when it is complete and on
// disk. The SHA-256 of the bytes that reach the disk is kept for the manifest.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dravn {

class Sha256;

class DumpFile {
  public:
    // folder ends in "/". compressed: the bytes are written as one zstd frame (level 1).
    DumpFile(const std::string& folder, const std::string& name, bool compressed = false);
    // Uncommitted: the temporary file is removed.
    ~DumpFile();
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    void write(std::string_view bytes);
    // Ends the compression, brings the file to disk and gives it its name.
    void commit();
    const std::string& path() const { return path_; }
    // The SHA-256 of the file as written (valid after commit), 64 hexadecimal digits.
    const std::string& sha256() const { return sha256_; }
    // Bytes on disk (valid after commit).
    std::uint64_t size() const { return written_; }

  private:
    void writeDisk(std::string_view bytes);

    struct Zstd;
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
    std::unique_ptr<Sha256> sha_;
    std::unique_ptr<Zstd> zstd_;
    std::string sha256_;
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;  // bytes handed to the disk's writeback
    static constexpr std::uint64_t kFlushBytes = 8u << 20;
};

// Creates the folder for its owner only (0700 whatever the umask); false when it exists already.
// Raises std::runtime_error when it cannot be made.
bool MakeOwnerFolder(const std::string& path);

// The suffix of a table's file: ".sql", or ".sql.zst" when compressed.
inline std::string DumpSuffix(bool compressed) {
    return compressed ? ".sql.zst" : ".sql";
}

}  // namespace dravn
