// The settings file as an in-memory INI document, and the safe way the foundation writes files.
//
// Format: "[section]" lines followed by "key=value" lines. Section and key names match without
// regard to case (ASCII and the Latin letters of Windows-1252); the order of sections and keys is
// kept as loaded or first written. Every value is text; names and values are trimmed of spaces
// and tabs when read. The file's encoding is taken from its byte-order mark (UTF-8, UTF-16 LE or
// BE), without one it is Windows-1252, and it is written back in the same encoding with CR LF.
//
// A line starting with "[" and holding a "]" starts a section named by the text up to the last
// "]"; lines starting with ";" or "#" are comments (not kept).
//
// Damaged files are read as far as they make sense: NUL characters are dropped, lines without
// "=" and lines before the first section (or after "[]") are skipped, a repeated section is merged
// into the first one and a repeated key keeps its first value. The written file therefore never
// holds duplicates or junk lines. Loading and looking up take time in proportion to the file and
// the name: names are found through a hash of their case-folded form.
//
// Whatever is written reads back the same from the saved file. Names and values are stored as the
// file can hold them: each CR LF, CR or LF becomes one space, NUL characters are dropped, spaces
// and tabs around them are trimmed (as the reader would), and in a Windows-1252 document a
// character the code page lacks becomes "?" (malformed UTF-8 becomes U+FFFD in the others).
// Lookups treat the names they are given the same way, so a name finds what a write of the same
// name stored. A write whose section or key would read back as something else is refused: an
// empty name, and a key that holds "=" or starts with "[", ";" or "#".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravn {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Text file contents to UTF-8 by byte-order mark (the mark itself is removed); without a mark the
// bytes are Windows-1252. Malformed sequences become U+FFFD.
std::string DecodeTextFile(std::string_view bytes, TextEncoding& encoding);
// UTF-8 text to file bytes in the encoding, with its byte-order mark (none for Ansi; characters
// outside Windows-1252 become "?").
std::string EncodeTextFile(std::string_view utf8, TextEncoding encoding);

// Who may read a file the foundation writes.
enum class FileAccess {
    Keep,       // an existing file keeps its permissions, a new one gets the process's default
    OwnerOnly,  // read and write for the owner only (0600), also when an existing file allowed more
};

// Writes bytes to a temporary file in the same folder and renames it over path, so a crash
// never leaves a half-written file. Permissions as `access` says; with OwnerOnly the temporary
// file is private from its creation on. A symbolic link is followed and its target replaced. On
// failure returns false with a reason in `error` (the system's error text and number) and leaves
// any existing file untouched.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         int* errorNumber = nullptr, FileAccess access = FileAccess::Keep);

// Reads a whole file; false (with `error`) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// The largest settings file the programs read.
inline constexpr long long kMaxSettingsFileBytes = 64LL * 1024 * 1024;

enum class ReadOutcome {
    Read,     // bytes hold the whole file
    Missing,  // no file at the path
    Refused,  // not a regular file (a FIFO, a device, a folder) or larger than the limit
    Failed,   // it exists but cannot be read
};

// Reads a settings file: opened without blocking (a FIFO cannot stall the program), then checked
// on the opened file, not by an earlier look at the name, to be a regular file of at most maxBytes.
// `error` says why when the outcome is Refused or Failed.
ReadOutcome ReadSettingsBytes(const std::string& path, std::string& bytes, std::string& error,
                              long long maxBytes = kMaxSettingsFileBytes);

class IniFile {
  public:
    IniFile() = default;

    // Replaces the document by the file's contents. A missing file gives an empty document and
    // true. An existing file that cannot be read, or is refused by ReadSettingsBytes, gives an
    // empty document, false, and the document remembers that it must not be saved over that file
    // (CanSaveOver()).
    bool LoadFromFile(const std::string& path, std::string* error = nullptr);
    // Replaces the document by parsed file bytes (encoding by byte-order mark).
    void LoadFromBytes(std::string_view bytes);

    // The document as file bytes in its encoding, lines ended by CR LF, a blank line after each
    // section.
    std::string ToBytes() const;
    // WriteFileAtomically(path, ToBytes()), readable by the owner only: the file holds stored
    // passwords.
    bool SaveToFile(const std::string& path, std::string& error) const;

    TextEncoding Encoding() const { return encoding_; }
    // A change to Windows-1252 brings the names and values into the code page at once (names that
    // then fall together are merged as a load would merge them).
    void SetEncoding(TextEncoding e);
    // False after a load that found the file but could not read it or refused it.
    bool CanSaveOver() const { return canSaveOver_; }
    // True after a load that refused the file (see ReadSettingsBytes).
    bool Refused() const { return refused_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // False when the write is refused (see above); nothing is changed then.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Decimal, or hexadecimal with the prefix "0x" or "$", within 32 bits; anything else gives def.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // A whole number other than 0 is true, 0 is false; any other text (and a missing key) gives def.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Section names, and the key names of one section, in file order.
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
    void Clear();

  private:
    // Positions in a list of named items, found by the hash of the case-folded name (open
    // addressing); the list keeps the names and their order.
    class NameIndex {
      public:
        // The position of the item whose name matches, or -1. nameAt(position) gives a name.
        template <class NameAt>
        std::int64_t find(std::string_view name, const NameAt& nameAt) const;
        // Records the item at `position`, whose name is not in the index yet.
        template <class NameAt>
        void insert(std::uint32_t position, const NameAt& nameAt);
        // Indexes the items 0 .. count-1 afresh (after items were removed).
        template <class NameAt>
        void rebuild(std::size_t count, const NameAt& nameAt);
        void clear();

      private:
        struct Slot {
            std::uint32_t position = 0;  // position + 1; 0 for an empty slot
            std::uint32_t hash = 0;
        };
        void grow(std::size_t count);
        void place(std::uint32_t position, std::uint32_t hash);
        std::vector<Slot> slots_;
        std::size_t used_ = 0;
    };
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        NameIndex keys;
        const Entry* find(std::string_view key) const;
        Entry* find(std::string_view key) { return const_cast<Entry*>(std::as_const(*this).find(key)); }
        void add(std::string key, std::string value);
    };
    // A name or value as this document stores it (see above); returns a view of `text` when it
    // needs no change, else of `buffer`.
    std::string_view Stored(std::string_view text, std::string& buffer) const;
    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    // The section of that (stored) name, added at the end when missing.
    Section& sectionFor(std::string_view name);

    std::vector<Section> sections_;
    NameIndex sectionIndex_;
    TextEncoding encoding_ = TextEncoding::Ansi;
    bool canSaveOver_ = true;
    bool refused_ = false;
};

}  // namespace dravn
