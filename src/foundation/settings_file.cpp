/*
 * Implements the in-memory INI document and the file input and output beneath it.
 * ReadSettingsBytes reads a file with a type and size check, DecodeTextFile turns the bytes into
 * UTF-8 by byte-order mark, and LoadFromBytes parses the lines into sections and entries, each
 * indexed by a NameIndex hash table over case-folded names. Every public read and write passes its
 * names through Stored, so a lookup normalizes a name exactly as a write did. ToBytes renders the
 * document and EncodeTextFile restores the remembered encoding, and SaveToFile hands the bytes to
 * WriteFileAtomically. NameIndex slots hold positions into the vectors, so any removal must
 * rebuild the index.
 */
#include "foundation/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "foundation/encoding.h"

namespace dravn {
namespace fs = std::filesystem;

namespace {

// The system's message followed by the number in parentheses; on Linux, ENOENT ends in "(2)".
std::string SystemError(int number) {
    return std::string(std::strerror(number)) + " (" + std::to_string(number) + ")";
}

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed: CR and LF never reach here from the parser, which splits lines
// on them first.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpaceOrTab(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpaceOrTab(s.back()))
        s.remove_suffix(1);
    return s;
}

// One line: every CR LF, CR or LF becomes a space, NUL characters go; then trimmed as the reader
// would.
std::string OneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A CR LF pair counts as one break, so "a\r\nb" becomes "a b" and not "a  b"; a lone CR or
        // LF also gives one space.
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += ' ';
        } else if (s[i] == '\n') {
            out += ' ';
        } else if (s[i] != '\0') {
            out += s[i];
        }
    }
    // Trimming after joining removes the spaces left by leading or trailing breaks: "x\n" becomes
    // "x " and then "x".
    return std::string(Trim(out));
}

// True when OneLine would leave the text as it is and the text is printable ASCII, so that no
// code page or UTF-8 repair can change it either.
bool PlainOneLine(std::string_view s) {
    if (s.empty())
        return true;
    if (IsSpaceOrTab(s.front()) || IsSpaceOrTab(s.back()))
        return false;
    // Control characters other than tab, DEL and every non-ASCII byte send the text to the slow
    // path; an inner tab is allowed because OneLine keeps it.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 ? c != '\t' : static_cast<unsigned char>(c) >= 0x7F)
            return false;
    return true;
}

// Lower case of the letters that Windows-1252 knows in both cases. Each pair has the same UTF-8
// length.
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    // À to Þ fold to à to þ by adding 32; × (0xD7) is skipped because 0xF7 (÷) is not its lower
    // case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    // Š, Œ and Ž have their lower case at the next code point; Ÿ folds to ÿ at 0xFF.
    switch (c) {
        case 0x160:
        case 0x152:
        case 0x17D:
            return c + 1;
        case 0x178:
            return 0xFF;
        default:
            return c;
    }
}

// The next case-folded code point of a name.
char32_t NextFolded(std::string_view s, size_t& i) {
    // ASCII bytes are folded directly without decoding; other bytes are decoded by NextCodePoint
    // and folded through FoldCase.
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b >= 'A' && b <= 'Z' ? b + 32 : b;
    }
    return FoldCase(NextCodePoint(s, i));
}

// Names match without regard to case.
bool SameName(std::string_view a, std::string_view b) {
    // Comparing byte lengths first is sound only because each folded pair has the same UTF-8
    // length, so matching names always have equal sizes.
    if (a.size() != b.size())
        return false;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (NextFolded(a, i) != NextFolded(b, j))
            return false;
    // Both names must be used up at the same point, not just match up to the shorter one.
    return i == a.size() && j == b.size();
}

// Hash of the case-folded name (FNV-1a over the folded code points), equal for matching names.
std::uint32_t NameHash(std::string_view s) {
    // The 64-bit FNV-1a offset basis and prime; each folded code point is mixed in whole rather
    // than byte by byte.
    std::uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < s.size();) {
        h ^= NextFolded(s, i);
        h *= 1099511628211ull;
    }
    // Folding the high half into the low half keeps bits of the whole 64-bit state in the 32-bit
    // slot hash.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// A whole number in decimal, or hexadecimal after "0x" or "$", with an optional sign; 32 bits.
bool ParseInteger(std::string_view s, int& value) {
    // Example: "-$10" sets negative, switches to base 16, gives v = 16 and value = -16; "0x" with
    // no digits leaves s empty and fails.
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        // The check after each digit keeps v at or below 0xFFFFFFFF, so the next v * 16 + 15
        // cannot overflow 64 bits.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    std::int64_t r;
    if (base == 16) {
        r = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));  // $FFFFFFFF is -1, as in the suite
    } else {
        // The decimal range is -2147483648 to 2147483647: "2147483648" fails, and "-2147483648"
        // passes with r = 2147483648, whose negation fits in int.
        if (v > (negative ? 2147483648ull : 2147483647ull))
            return false;
        r = static_cast<std::int64_t>(v);
    }
    // A sign also applies to hexadecimal: "-$FFFFFFFF" gives r = -1 and value = 1.
    value = static_cast<int>(negative ? -r : r);
    return true;
}

// Atomic, so concurrent writers in one process never build the same temporary name.
std::atomic<unsigned> tempCounter{0};

}  // namespace

std::string DecodeTextFile(std::string_view bytes, TextEncoding& encoding) {
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF")) {
        encoding = TextEncoding::Utf8;
        // Decoding and re-encoding replaces malformed UTF-8 sequences with U+FFFD.
        return EncodeUtf8(DecodeUtf8(bytes.substr(3)));
    }
    if (starts("\xFF\xFE")) {
        encoding = TextEncoding::Utf16LE;
        return Utf16ToUtf8(bytes.substr(2), false);
    }
    if (starts("\xFE\xFF")) {
        encoding = TextEncoding::Utf16BE;
        return Utf16ToUtf8(bytes.substr(2), true);
    }
    encoding = TextEncoding::Ansi;
    return Cp1252ToUtf8(bytes);
}

std::string EncodeTextFile(std::string_view utf8, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "\xEF\xBB\xBF" + EncodeUtf8(DecodeUtf8(utf8));
        case TextEncoding::Utf16LE:
            return "\xFF\xFE" + Utf8ToUtf16(utf8, false);
        case TextEncoding::Utf16BE:
            return "\xFE\xFF" + Utf8ToUtf16(utf8, true);
        case TextEncoding::Ansi:
            break;
    }
    // Ansi, and any value outside the enumerators, ends here.
    return Utf8ToCp1252(utf8);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         int* errorNumber, FileAccess access) {
    // Records the message and the optional number, then returns false, so every error path is a
    // single return.
    auto fail = [&](int number) {
        error = SystemError(number);
        if (errorNumber != nullptr)
            *errorNumber = number;
        return false;
    };
    if (path.empty())
        return fail(ENOENT);

    // Replace the target of a symbolic link, not the link itself.
    fs::path target(path);
    std::error_code ec;
    // When weakly_canonical fails, target stays the link's own path, and the rename below replaces
    // the link itself.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    // The temporary file lives in the target's folder, because rename cannot move a file across
    // file systems.
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    // stat follows links; the old mode is kept for Keep, and a folder at the path is refused.
    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);

    std::string temp;
    int fd = -1;
    // Names look like ".brenmoto.ini.4321.7.tmp" for pid 4321 and counter 7; O_EXCL fails with
    // EEXIST on a leftover name, and up to 100 names are tried.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(tempCounter++) + ".tmp"))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    access == FileAccess::OwnerOnly ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);

    auto abandon = [&](int number) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(number);
    };
    const char* p = bytes.data();
    size_t left = bytes.size();
    // write may store fewer bytes than asked; the loop advances past what was written and retries
    // after EINTR.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // A stricter umask may have left out the owner's own bits; a looser old file must not pass
    // its bits on.
    if (access == FileAccess::OwnerOnly) {
        if (::fchmod(fd, 0600) != 0)
            return abandon(errno);
    } else if (exists) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // empty file.
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        int number = errno;
        ::unlink(temp.c_str());
        return fail(number);
    }
    // rename replaces the target in one step; on failure the temporary file is removed and the old
    // file stays as it was.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int number = errno;
        ::unlink(temp.c_str());
        return fail(number);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    // Unlike ReadSettingsBytes, this has no size limit or file type check.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError(errno);
        return false;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = SystemError(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    bytes = std::move(out);
    return true;
}

ReadOutcome ReadSettingsBytes(const std::string& path, std::string& bytes, std::string& error,
                              long long maxBytes) {
    bytes.clear();
    // O_NONBLOCK keeps the open of a FIFO with no writer from waiting; O_NOCTTY keeps a terminal
    // from becoming the controlling terminal.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR, where a part of the path is a file, also counts as no settings file.
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadOutcome::Missing;
        error = SystemError(errno);
        return ReadOutcome::Failed;
    }
    struct stat st {};
    ReadOutcome outcome = ReadOutcome::Read;
    // The checks run on the opened descriptor, so the file checked is the file read.
    if (::fstat(fd, &st) != 0) {
        error = SystemError(errno);
        outcome = ReadOutcome::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        error = "ikkje ei vanleg fil";
        outcome = ReadOutcome::Refused;
    } else if (st.st_size > maxBytes) {
        // With the default limit, the text ends in "64 MB".
        error = "større enn " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
        outcome = ReadOutcome::Refused;
    } else {
        // The limit holds also for a file that grows while it is read.
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = SystemError(errno);
                outcome = ReadOutcome::Failed;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buf, static_cast<size_t>(n));
            // Checked after each chunk, a growing file is stopped at most one buffer past the
            // limit.
            if (static_cast<long long>(bytes.size()) > maxBytes) {
                error = "større enn " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
                outcome = ReadOutcome::Refused;
                break;
            }
        }
    }
    ::close(fd);
    // On any outcome but Read, the caller gets no partial content.
    if (outcome != ReadOutcome::Read)
        bytes.clear();
    return outcome;
}

bool IniFile::LoadFromFile(const std::string& path, std::string* error) {
    // State is reset first, so a failed load leaves an empty document.
    Clear();
    encoding_ = TextEncoding::Ansi;
    // A missing file keeps canSaveOver_ true, so that a save can create it.
    canSaveOver_ = true;
    refused_ = false;
    std::string bytes, why;
    switch (ReadSettingsBytes(path, bytes, why)) {
        case ReadOutcome::Missing:
            return true;  // a missing file is an empty document
        case ReadOutcome::Read:
            LoadFromBytes(bytes);
            return true;
        case ReadOutcome::Refused:
            refused_ = true;
            break;
        case ReadOutcome::Failed:
            break;
    }
    // Both Refused and Failed lead here and forbid saving over the file.
    canSaveOver_ = false;
    if (error != nullptr)
        *error = why;
    return false;
}

void IniFile::LoadFromBytes(std::string_view bytes) {
    Clear();
    const std::string text = DecodeTextFile(bytes, encoding_);
    Section* current = nullptr;  // null before the first section and after a header "[]"
    std::string withoutNul;
    size_t pos = 0;
    while (pos < text.size()) {
        // Lines break at CR, LF or CR LF; the CR LF pair is consumed as one break.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view raw(text.data() + pos, end - pos);
        pos = end;
        if (pos < text.size())
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;

        // Only a line holding NUL is copied; raw then views withoutNul, which stays valid until
        // the next line.
        if (raw.find('\0') != std::string_view::npos) {
            withoutNul.assign(raw);
            std::erase(withoutNul, '\0');
            raw = withoutNul;
        }
        std::string_view line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // A line like "[abc" without "]" is not a header; it falls through and is skipped unless
        // it holds "=".
        if (line.front() == '[' && line.find(']') != std::string_view::npos) {
            // The name ends at the last "]"; anything after it is ignored.
            std::string_view name = Trim(line.substr(1, line.rfind(']') - 1));
            // An existing section is reused, which merges a repeated section into the first one;
            // "[]" makes the following keys ignored.
            current = name.empty() ? nullptr : &sectionFor(name);
            continue;
        }
        size_t eq = line.find('=');
        if (current == nullptr || eq == std::string_view::npos)
            continue;
        std::string_view key = Trim(line.substr(0, eq));
        // The first value of a repeated key wins, and an empty key is skipped; "k =  v " stores
        // "v".
        if (!key.empty() && current->find(key) == nullptr)
            current->add(std::string(key), std::string(Trim(line.substr(eq + 1))));
    }
}

std::string IniFile::ToBytes() const {
    std::string text;
    for (const Section& s : sections_) {
        // A section without entries is still written as its header.
        text += "[" + s.name + "]\r\n";
        for (const Entry& e : s.entries)
            text += e.key + "=" + e.value + "\r\n";
        text += "\r\n";
    }
    return EncodeTextFile(text, encoding_);
}

bool IniFile::SaveToFile(const std::string& path, std::string& error) const {
    return WriteFileAtomically(path, ToBytes(), error, nullptr, FileAccess::OwnerOnly);
}

void IniFile::SetEncoding(TextEncoding e) {
    // Changing to a UTF encoding needs no conversion, because those encodings can hold every
    // character already stored.
    if (e == encoding_)
        return;
    encoding_ = e;
    // A round trip through Windows-1252 turns unrepresentable characters into "?"; names that then
    // collide merge, keeping the first value, as on load.
    if (e == TextEncoding::Ansi)
        LoadFromBytes(ToBytes());
}

// --- the name index ---

template <class NameAt>
std::int64_t IniFile::NameIndex::find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty())
        return -1;
    const std::uint32_t hash = NameHash(name);
    const size_t mask = slots_.size() - 1;
    // Linear probing; the slot count is a power of two, so the mask wraps it, and the load bound
    // guarantees an empty slot ends the search.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.position == 0)
            return -1;
        // The stored hash is compared first, so SameName runs only on likely matches.
        if (slot.hash == hash && SameName(nameAt(slot.position - 1), name))
            return slot.position - 1;
    }
}

template <class NameAt>
void IniFile::NameIndex::insert(std::uint32_t position, const NameAt& nameAt) {
    // Keeps the load at or below 3/4. With 16 slots and used_ = 12, the 13th item gives 52 > 48,
    // so the table grows to 32 slots.
    if ((used_ + 1) * 4 > slots_.size() * 3) {
        // Twice the room, the present items placed again by their hashes.
        std::vector<Slot> old = std::move(slots_);
        grow(used_ + 1);
        for (const Slot& slot : old)
            if (slot.position != 0)
                place(slot.position - 1, slot.hash);
    }
    place(position, NameHash(nameAt(position)));
    ++used_;
}

template <class NameAt>
void IniFile::NameIndex::rebuild(size_t count, const NameAt& nameAt) {
    clear();
    grow(count);
    for (size_t i = 0; i < count; ++i)
        place(static_cast<std::uint32_t>(i), NameHash(nameAt(i)));
    used_ = count;
}

void IniFile::NameIndex::clear() {
    slots_.clear();
    used_ = 0;
}

void IniFile::NameIndex::grow(size_t count) {
    // The smallest power of two, at least 16, with size * 3 >= count * 4 + 4; count 13 gives 32,
    // and count 0 gives 16.
    size_t size = 16;
    while (size * 3 < count * 4 + 4)
        size *= 2;
    slots_.assign(size, Slot{});
}

void IniFile::NameIndex::place(std::uint32_t position, std::uint32_t hash) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].position != 0)
        i = (i + 1) & mask;
    // Stored as position + 1, so a value-initialised slot reads as empty.
    slots_[i] = Slot{position + 1, hash};
}

// --- sections and entries ---

const IniFile::Entry* IniFile::Section::find(std::string_view key) const {
    std::int64_t at = keys.find(key, [this](size_t i) -> std::string_view { return entries[i].key; });
    return at < 0 ? nullptr : &entries[static_cast<size_t>(at)];
}

void IniFile::Section::add(std::string key, std::string value) {
    entries.push_back(Entry{std::move(key), std::move(value)});
    // insert assumes the key is not yet present; WriteString and LoadFromBytes look it up before
    // calling add.
    keys.insert(static_cast<std::uint32_t>(entries.size() - 1),
                [this](size_t i) -> std::string_view { return entries[i].key; });
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    std::int64_t at =
        sectionIndex_.find(name, [this](size_t i) -> std::string_view { return sections_[i].name; });
    return at < 0 ? nullptr : &sections_[static_cast<size_t>(at)];
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

IniFile::Section& IniFile::sectionFor(std::string_view name) {
    if (Section* s = findSection(name))
        return *s;
    // push_back may move the sections, so Section pointers must not be held across it; the index
    // holds positions, so it stays valid.
    sections_.push_back(Section{std::string(name), {}, {}});
    sectionIndex_.insert(static_cast<std::uint32_t>(sections_.size() - 1),
                         [this](size_t i) -> std::string_view { return sections_[i].name; });
    return sections_.back();
}

std::string_view IniFile::Stored(std::string_view text, std::string& buffer) const {
    // Plain text is returned as the caller's view, with no copy.
    if (PlainOneLine(text))
        return text;
    if (encoding_ == TextEncoding::Ansi)
        buffer = OneLine(Cp1252ToUtf8(Utf8ToCp1252(text)));
    else
        buffer = OneLine(IsValidUtf8(text) ? std::string(text) : EncodeUtf8(DecodeUtf8(text)));
    return buffer;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    std::string sectionBuffer, keyBuffer;
    // Section and key are normalised as WriteString normalised them, so "Main\n" finds the section
    // written as "Main".
    if (const Section* s = findSection(Stored(section, sectionBuffer)))
        if (const Entry* e = s->find(Stored(key, keyBuffer)))
            return e->value;
    return std::string(def);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string sectionBuffer, keyBuffer, valueBuffer;
    // The views point into these local buffers, which last for the whole call.
    const std::string_view sectionName = Stored(section, sectionBuffer);
    const std::string_view keyName = Stored(key, keyBuffer);
    // A name that would read back as something else is not written at all: an empty name would
    // be skipped, a key with "=" would end at it, one starting with "[" could make its line a
    // section header, one starting with ";" or "#" a comment.
    if (sectionName.empty() || keyName.empty() || keyName.find('=') != std::string_view::npos ||
        keyName[0] == '[' || keyName[0] == ';' || keyName[0] == '#')
        return false;
    std::string text(Stored(value, valueBuffer));
    Section& s = sectionFor(sectionName);
    // An existing key is overwritten in place and keeps its position in the file.
    if (Entry* e = s.find(keyName))
        e->value = std::move(text);
    else
        s.add(std::string(keyName), std::move(text));
    return true;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    int v = 0;
    // A missing key reads as "", which fails to parse and gives def; "0x1F" gives 31.
    return ParseInteger(ReadString(section, key, ""), v) ? v : def;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    int v = 0;
    // "2" gives true, "0" gives false, and "yes" gives def.
    return ParseInteger(ReadString(section, key, ""), v) ? v != 0 : def;
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    // "1" and "0" read back through both ReadBool and ReadInteger.
    WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const {
    std::string buffer;
    return findSection(Stored(section, buffer)) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    std::string sectionBuffer, keyBuffer;
    const Section* s = findSection(Stored(section, sectionBuffer));
    return s != nullptr && s->find(Stored(key, keyBuffer)) != nullptr;
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    std::string buffer;
    if (const Section* s = findSection(Stored(section, buffer))) {
        keys.reserve(s->entries.size());
        for (const Entry& e : s->entries)
            keys.push_back(e.key);
    }
    return keys;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    std::string sectionBuffer, keyBuffer;
    Section* s = findSection(Stored(section, sectionBuffer));
    const Entry* e = s == nullptr ? nullptr : s->find(Stored(key, keyBuffer));
    if (e == nullptr)
        return;
    s->entries.erase(s->entries.begin() + (e - s->entries.data()));
    // The erase shifts later entries, so the stored positions are stale and the key index is
    // rebuilt in full.
    s->keys.rebuild(s->entries.size(), [s](size_t i) -> std::string_view { return s->entries[i].key; });
}

void IniFile::EraseSection(std::string_view section) {
    std::string buffer;
    const Section* s = findSection(Stored(section, buffer));
    if (s == nullptr)
        return;
    sections_.erase(sections_.begin() + (s - sections_.data()));
    // As in DeleteKey, the section index is rebuilt after the erase shifts positions.
    sectionIndex_.rebuild(sections_.size(),
                          [this](size_t i) -> std::string_view { return sections_[i].name; });
}

// The encoding and the save flags are kept; LoadFromFile resets those itself.
void IniFile::Clear() {
    sections_.clear();
    sectionIndex_.clear();
}

}  // namespace dravn
