// Reading a dump file back: its bytes (plain, or decompressed from zstd for a name ending in
// ".zst") with the SHA-256 of the bytes on disk, and the statements it holds.
//
// DumpScriptReader accepts exactly the statements that a dump writes and nothing else, so a file
// is never run as arbitrary SQL:
//  - comment lines, the first one "-- Dravn6SQLAdm: tabellen ..." and the last one
//    "-- Dump fullført: N rad(er)" (a file without that closing line is refused as incomplete);
//  - SET of user variables from server variables and back (ignored), SET NAMES of a character set
//    whose texts need no multi-byte escaping rules, SET time_zone, sql_mode, foreign_key_checks
//    and unique_checks to a literal;
//  - DROP TABLE/VIEW IF EXISTS of the file's table (ignored: the restore never drops in place);
//  - the table's CREATE TABLE (without a SELECT, LIKE or data directory), or a CREATE VIEW;
//  - ALTER TABLE ... DISABLE KEYS / ENABLE KEYS;
//  - INSERT INTO the table (columns) VALUES rows of literals only: quoted texts with the server's
//    escapes, a character set introducer before a text or X'..', X'..', 0x.., b'..', numbers and
//    NULL.
// Everything else, a different table named, or a file that ends inside a statement, raises
// DumpFileError with the file and what is wrong.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dravn {

struct DumpFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bytes of a file, decompressed when its name ends in ".zst".
class DumpByteReader {
  public:
    explicit DumpByteReader(const std::string& path);
    ~DumpByteReader();
    DumpByteReader(const DumpByteReader&) = delete;
    DumpByteReader& operator=(const DumpByteReader&) = delete;
    // Appends the next bytes to out; false at the end of the file.
    bool read(std::string& out);
    // The SHA-256 of the bytes on disk, once read() has returned false.
    std::string sha256() const { return sha256_; }
    const std::string& path() const { return path_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string sha256_;
};

struct DumpStatement {
    enum class Kind { Names, Set, CreateTable, CreateView, DisableKeys, EnableKeys, Insert };
    Kind kind = Kind::Set;
    std::string name;   // Names: the character set; Set: the variable
    std::string value;  // Set: the literal as written
    // CreateTable: the text after the table's name; Insert: the column list "(`a`,`b`)".
    std::string text;
    // Insert: each row "(...)" as written; valid until the next call of next().
    std::vector<std::string_view> rows;
};

class DumpScriptReader {
  public:
    // Opens the file and reads its first line; a file that is not a dump of ours is refused (a
    // dump of the stock tool with a message that names `mariadb DB < file`).
    explicit DumpScriptReader(const std::string& path);
    // The next statement that needs doing; false at the end of the file, after the closing line
    // was checked.
    bool next(DumpStatement& statement);
    // The table the file's statements are about (known after its CREATE statement).
    const std::string& table() const { return table_; }
    // The count of the closing line (after next() returned false).
    std::uint64_t closingRows() const { return closingRows_; }
    // Rows of the INSERT statements read so far.
    std::uint64_t rows() const { return rows_; }
    std::string sha256() const { return bytes_.sha256(); }

  private:
    bool fill();
    std::size_t statementEnd();
    [[noreturn]] void refuse(const std::string& why) const;
    void parse(std::string_view text, DumpStatement& statement, bool& skip);
    void sameTable(const std::string& name) const;

    DumpByteReader bytes_;
    std::string path_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool eof_ = false;
    std::string lastComment_;
    std::string table_;
    std::uint64_t closingRows_ = 0;
    std::uint64_t rows_ = 0;
};

// Ends of a literal as a dump writes it: the length of the literal that begins text (after
// spaces are skipped by the caller), or 0 when it is none.
std::size_t LiteralLength(std::string_view text);

// The table whose dump a file name holds (DumpFileName reversed, ".sql" or ".sql.zst" taken off);
// empty for a name that is not a dump file's.
std::string TableOfDumpFile(const std::string& file);

}  // namespace dravn
