/*
 * Reads back one table's dump file: DumpByteReader yields the file's bytes, decompressing zstd
 * when the name ends in ".zst", and takes the SHA-256 of the bytes as they lie on disk.
 * DumpScriptReader takes those bytes, checks the marker on the first line, splits the text into
 * statements at semicolons outside quotes and block comments, and lets each statement through only
 * in the forms a dump writes, all naming one table. Anything else ends the reading with
 * DumpFileError. The caller constructs a DumpScriptReader and calls next() until it returns false,
 * which happens only after the closing "-- Dump fullført" line has been read and its row count
 * kept.
 */
#include "console/dump_file_reader.h"

#include <fcntl.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>

#include "console/row_digest.h"

namespace dravn {

namespace {

// Bytes asked of read() at a time (1 MiB), for plain and compressed files alike.
constexpr std::size_t kReadBytes = 1u << 20;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Only A–Z are lowered, so UTF-8 and other high bytes stay as they are, and all comparisons here
// ignore case for ASCII letters only.
char Lower(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Bytes of 0x80 and above count as word characters, so a UTF-8 name is read as one word and a
// keyword running into such a byte is not taken as that keyword.
bool IsWordChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '$' || static_cast<unsigned char>(ch) >= 0x80;
}

bool IsSpace(char ch) {
    return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t';
}

bool IsHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// A cursor over one statement's text.
struct Scan {
    std::string_view s;
    std::size_t at = 0;

    void space() {
        while (at < s.size() && IsSpace(s[at]))
            ++at;
    }
    // Spaces are skipped first, so trailing whitespace after the last token still counts as the
    // end.
    bool end() {
        space();
        return at == s.size();
    }
    // The keyword, as a whole word without regard to case.
    bool word(std::string_view keyword) {
        // When there is no match, the cursor stays just past the spaces, so a caller can try
        // another keyword from the same place.
        space();
        if (s.size() - at < keyword.size())
            return false;
        for (std::size_t i = 0; i < keyword.size(); ++i)
            if (Lower(s[at + i]) != Lower(keyword[i]))
                return false;
        // A keyword must not run into a word character: word("SET") does not match "SETTINGS".
        if (at + keyword.size() < s.size() && IsWordChar(s[at + keyword.size()]))
            return false;
        at += keyword.size();
        return true;
    }
    bool sign(char ch) {
        space();
        if (at < s.size() && s[at] == ch) {
            ++at;
            return true;
        }
        return false;
    }
    // A name between backquotes (`` for a backquote in it) or a plain word; false when none.
    bool identifier(std::string& name) {
        space();
        name.clear();
        // If the backquote is never closed this returns false and the cursor does not move.
        if (at < s.size() && s[at] == '`') {
            for (std::size_t i = at + 1; i < s.size(); ++i) {
                if (s[i] != '`') {
                    name += s[i];
                    continue;
                }
                if (i + 1 < s.size() && s[i + 1] == '`') {
                    name += '`';
                    ++i;
                    continue;
                }
                at = i + 1;
                return true;
            }
            return false;
        }
        // A plain word is a run of word characters, so a position holding a sign or a quote gives
        // an empty name and false.
        std::size_t start = at;
        while (at < s.size() && IsWordChar(s[at]))
            ++at;
        name = std::string(s.substr(start, at - start));
        return !name.empty();
    }
    // A literal; its text, or empty when there is none.
    std::string_view literal() {
        space();
        // When there is no literal, n is 0 and the cursor does not move, so callers test the
        // returned text for emptiness.
        const std::size_t n = LiteralLength(s.substr(at));
        std::string_view text = s.substr(at, n);
        at += n;
        return text;
    }
};

// The length of a quoted text with the server's backslash escapes, beginning at text[0] == '\''.
std::size_t QuotedLength(std::string_view text) {
    // A backslash skips the byte after it, so \' does not close the text, and a doubled quote
    // stays inside it: "'it''s'" gives 7. A quote that is never closed gives 0.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return 0;
}

// Words that have no place in a table's definition as a dump writes it: they would make the
// CREATE read other tables or files, or place files elsewhere.
bool ForbiddenInCreate(std::string_view text, std::size_t from) {
    static const char* const words[] = {"select", "like", "directory", "load_file", "union", "into"};
    Scan scan{text, from};
    while (scan.at < text.size()) {
        const char ch = text[scan.at];
        // Quoted text is skipped with backslash escapes; if it is never closed, the cursor passes
        // the end and the scan stops.
        if (ch == '\'' || ch == '"') {
            std::size_t i = scan.at + 1;
            while (i < text.size() && text[i] != ch)
                i += text[i] == '\\' ? 2 : 1;
            scan.at = i + 1;
        } else if (ch == '`') {
            std::string ignored;
            if (!scan.identifier(ignored))
                return true;
        } else if (IsWordChar(ch)) {
            // Each bare word is lowered and compared whole, so "selection" passes and "Select"
            // does not.
            std::size_t start = scan.at;
            while (scan.at < text.size() && IsWordChar(text[scan.at]))
                ++scan.at;
            std::string w;
            for (std::size_t i = start; i < scan.at; ++i)
                w += Lower(text[i]);
            for (const char* bad : words)
                if (w == bad)
                    return true;
        } else {
            ++scan.at;
        }
    }
    return false;
}

// Character sets in which a backslash or quote byte is never part of a multi-byte character,
// so that the texts of the file are read by the server as the reader reads them.
bool SafeNames(const std::string& charset) {
    static const char* const sets[] = {"utf8mb4", "utf8mb3", "utf8", "latin1", "binary", "ascii"};
    std::string lower;
    for (char ch : charset)
        lower += Lower(ch);
    for (const char* s : sets)
        if (lower == s)
            return true;
    return false;
}

}  // namespace

// Returns the length of the literal at text[0], or 0 when none starts there. It accepts quoted
// text, X'..', b'..', 0x.., an introducer such as _utf8mb4 before quoted or X'..' text, NULL, and
// plain numbers.
std::size_t LiteralLength(std::string_view text) {
    if (text.empty())
        return 0;
    const char first = text[0];
    if (first == '\'')
        return QuotedLength(text);
    // X'0A' gives 5. X'A' gives 0, because hexadecimal text needs an even number of digits. b'..'
    // takes only 0 and 1.
    auto hexQuoted = [&](std::size_t from, char quoteStart) -> std::size_t {
        // X'..' or b'..' beginning at `from`.
        if (from + 1 >= text.size() || text[from + 1] != '\'')
            return 0;
        std::size_t i = from + 2;
        while (i < text.size() && text[i] != '\'') {
            if (quoteStart == 'x' ? !IsHexDigit(text[i]) : (text[i] != '0' && text[i] != '1'))
                return 0;
            ++i;
        }
        if (i == text.size() || (quoteStart == 'x' && (i - from - 2) % 2 != 0))
            return 0;
        return i + 1 - from;
    };
    if (first == 'x' || first == 'X')
        return hexQuoted(0, 'x');
    if (first == 'b' || first == 'B')
        return hexQuoted(0, 'b');
    // Only a lowercase x is accepted here, with at least one digit and no word character after:
    // "0x1F," gives 4, "0x1G" gives 0.
    if (first == '0' && text.size() > 2 && (text[1] == 'x') && IsHexDigit(text[2])) {
        std::size_t i = 2;
        while (i < text.size() && IsHexDigit(text[i]))
            ++i;
        return (i < text.size() && IsWordChar(text[i])) ? 0 : i;
    }
    if (first == '_') {
        // A character set introducer before a quoted text or a hexadecimal literal.
        std::size_t i = 1;
        // The character set name stops at '$'. Spaces may follow it: "_utf8mb4 'ab'" gives i = 8,
        // j = 9 and a quoted length of 4, so 13.
        while (i < text.size() && IsWordChar(text[i]) && text[i] != '$')
            ++i;
        if (i == 1)
            return 0;
        std::size_t j = i;
        while (j < text.size() && IsSpace(text[j]))
            ++j;
        if (j == text.size())
            return 0;
        std::size_t n = 0;
        if (text[j] == '\'')
            n = QuotedLength(text.substr(j));
        else if (text[j] == 'x' || text[j] == 'X')
            n = hexQuoted(j, 'x');
        return n ? j + n : 0;
    }
    // NULL in any letter case and as a whole word: "null," gives 4, but "NULLS" is not a literal.
    if (text.size() >= 4 && Lower(text[0]) == 'n' && Lower(text[1]) == 'u' && Lower(text[2]) == 'l' &&
        Lower(text[3]) == 'l' && (text.size() == 4 || !IsWordChar(text[4])))
        return 4;
    // A number: [+-] digits [. digits] [e [+-] digits].
    std::size_t i = 0;
    if (text[i] == '-' || text[i] == '+')
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // A sign or a lone point with no digits is no number: "-" and "." give 0, while ".5" gives 2.
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            ++j;
        // An exponent needs at least one digit, so "1e" and "1e+" give 0.
        if (j == text.size() || !IsDigit(text[j]))
            return 0;
        while (j < text.size() && IsDigit(text[j]))
            ++j;
        i = j;
    }
    // "-1.5e3," gives 6. A number that runs into a word character, as in "12abc", gives 0.
    return (i < text.size() && IsWordChar(text[i])) ? 0 : i;
}

std::string TableOfDumpFile(const std::string& file) {
    std::string stem;
    if (EndsWith(file, ".sql.zst"))
        stem = file.substr(0, file.size() - 8);
    else if (EndsWith(file, ".sql"))
        stem = file.substr(0, file.size() - 4);
    else
        return {};
    std::string table;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (stem.compare(i, 5, "@002f") == 0) {
            table += '/';
            i += 4;
        } else if (stem.compare(i, 5, "@0040") == 0) {
            table += '@';
            i += 4;
        } else {
            table += stem[i];
        }
    }
    return table;
}

// raw holds the last bytes read from disk, rawPos how far the decompressor has taken them, rawEnd
// that the file has ended, and lastResult the last return of ZSTD_decompressStream (0 once a frame
// is complete).
struct DumpByteReader::Impl {
    int fd = -1;
    Sha256 sha;
    ZSTD_DCtx* dctx = nullptr;
    std::string raw;
    std::size_t rawPos = 0;
    bool rawEnd = false;
    std::size_t lastResult = 0;
    ~Impl() {
        if (fd >= 0)
            ::close(fd);
        ZSTD_freeDCtx(dctx);
    }
    // Reads the next raw bytes into `raw`; false at the end.
    bool readRaw(const std::string& path) {
        raw.resize(kReadBytes);
        for (;;) {
            ssize_t n = ::read(fd, raw.data(), raw.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw DumpFileError("Kan ikkje lese " + path + ": " + std::strerror(errno));
            // raw is cut to the bytes actually read, so the hash and the decompressor never see
            // the unused rest.
            raw.resize(static_cast<std::size_t>(n));
            rawPos = 0;
            // The hash covers the bytes as they lie on disk, compressed or not, which are the same
            // bytes DumpFile::sha256 is taken over.
            sha.add(raw);
            return n > 0;
        }
    }
};

DumpByteReader::DumpByteReader(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    impl_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (impl_->fd < 0)
        throw DumpFileError("Kan ikkje opne " + path + ": " + std::strerror(errno));
    // Whether to decompress is decided by the ".zst" suffix alone, not by the content.
    if (EndsWith(path, ".zst")) {
        impl_->dctx = ZSTD_createDCtx();
        if (!impl_->dctx)
            throw DumpFileError("Kan ikkje starte zstd");
    }
}

DumpByteReader::~DumpByteReader() = default;

// Appends to out instead of replacing it, because the caller's buffer still holds bytes it has not
// used. sha256_ is set only once this has returned false.
bool DumpByteReader::read(std::string& out) {
    Impl& d = *impl_;
    if (!d.dctx) {
        if (d.rawEnd)
            return false;
        if (!d.readRaw(path_)) {
            d.rawEnd = true;
            sha256_ = d.sha.finishHex();
            return false;
        }
        out += d.raw;
        return true;
    }
    for (;;) {
        // More compressed bytes are read only when the decompressor has taken all of the current
        // ones.
        if (d.rawPos == d.raw.size() && !d.rawEnd && !d.readRaw(path_))
            d.rawEnd = true;
        if (d.rawEnd && d.rawPos == d.raw.size()) {
            // Guards the hash so it is finished once; later calls after the end just return false.
            if (sha256_.empty()) {
                sha256_ = d.sha.finishHex();
                // A nonzero last result means the last frame was left unfinished, so the file ends
                // mid-frame.
                if (d.lastResult != 0)
                    throw DumpFileError("Fila " + path_ + " sluttar midt i zstd-data (ho er avkorta)");
            }
            return false;
        }
        // Room for one output block is added after what out already holds; it is then cut back to
        // what was actually produced.
        const std::size_t at = out.size();
        out.resize(at + ZSTD_DStreamOutSize());
        ZSTD_inBuffer in{d.raw.data(), d.raw.size(), d.rawPos};
        ZSTD_outBuffer o{out.data() + at, ZSTD_DStreamOutSize(), 0};
        d.lastResult = ZSTD_decompressStream(d.dctx, &o, &in);
        d.rawPos = in.pos;
        out.resize(at + o.pos);
        if (ZSTD_isError(d.lastResult))
            throw DumpFileError("Fila " + path_ + " er skadd (zstd: " + ZSTD_getErrorName(d.lastResult) +
                                ")");
        // No output yet while input remains means the decompressor needs more bytes, so the loop
        // reads on.
        if (o.pos > 0)
            return true;
    }
}

// Reads until the first newline or the end of the file. pos_ stays at 0, so next() later reads the
// marker line as an ordinary comment line.
DumpScriptReader::DumpScriptReader(const std::string& path) : bytes_(path), path_(path) {
    while (buffer_.find('\n') == std::string::npos && fill()) {
    }
    const std::string first = buffer_.substr(0, buffer_.find('\n'));
    if (first.starts_with("-- Dravn6SQLAdm: tabellen "))
        return;
    // Guesses at another tool's dump from its first line, only to choose the wording of the
    // refusal.
    if (first.find("dump") != std::string::npos || first.starts_with("/*!") || first.starts_with("-- Host:"))
        refuse(
            "fila er ikkje skriven av Dravn6SQLAdm, men truleg av eit anna dumpverktøy. Ho kan lastast "
            "med mariadb DB < fil, men ikkje leggjast inn att her");
    // Reached for every other first line, an empty file included.
    refuse(
        "fila er ikkje ein dump frå Dravn6SQLAdm (første linja manglar). Ei slik fil kan lastast med "
        "mariadb DB < fil");
}

// Each refusal throws DumpFileError, with the file's path in front of the reason.
void DumpScriptReader::refuse(const std::string& why) const {
    throw DumpFileError("Fila " + path_ + ": " + why);
}

bool DumpScriptReader::fill() {
    if (eof_)
        return false;
    // The consumed front is erased only once it passes 4 MiB, so the buffer is not shifted on
    // every read. After an erase pos_ is 0, so callers keep offsets from pos_, never absolute
    // indexes.
    if (pos_ > (4u << 20)) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    if (!bytes_.read(buffer_))
        eof_ = true;
    return !eof_;
}

// The end of the statement that begins at pos_ (the index of its ";"), reading more of the file
// as needed; npos when the file ends first.
std::size_t DumpScriptReader::statementEnd() {
    // Offsets from pos_: fill() may move the statement to the start of the buffer.
    std::size_t offset = 0;
    // quote and blockComment live across fills, so a statement spread over many reads is scanned
    // only once.
    char quote = 0;
    bool blockComment = false;
    for (;;) {
        std::size_t i = pos_ + offset;
        for (; i < buffer_.size(); ++i) {
            const char ch = buffer_[i];
            if (blockComment) {
                if (ch == '*' && i + 1 < buffer_.size() && buffer_[i + 1] == '/') {
                    blockComment = false;
                    ++i;
                } else if (ch == '*' && i + 1 == buffer_.size()) {
                    break;
                }
            } else if (quote) {
                // Backquoted names take no backslash escapes. In '..' and ".." a backslash skips
                // the next byte; one at the buffer's end is left for a rescan.
                if (ch == '\\' && quote != '`') {
                    if (i + 1 == buffer_.size())
                        break;
                    ++i;
                } else if (ch == quote) {
                    quote = 0;
                }
            } else if (ch == '\'' || ch == '"' || ch == '`') {
                quote = ch;
            } else if (ch == '/' && i + 1 < buffer_.size() && buffer_[i + 1] == '*') {
                blockComment = true;
                ++i;
            } else if (ch == '/' && i + 1 == buffer_.size()) {
                break;
            } else if (ch == ';') {
                // In "VALUES ('a;b');" the quoted ';' is passed over and the last one is returned.
                return i;
            }
        }
        // Doubled quotes close and reopen the text: the scan goes on from where it stopped.
        offset = i - pos_;
        if (!fill())
            return std::string::npos;
    }
}

bool DumpScriptReader::next(DumpStatement& statement) {
    for (;;) {
        // Spaces and comment lines between statements.
        for (;;) {
            while (pos_ < buffer_.size() && IsSpace(buffer_[pos_]))
                ++pos_;
            if (pos_ == buffer_.size()) {
                if (fill())
                    continue;
                break;
            }
            // With fewer than two bytes left and more to come, it reads up to the next newline
            // before deciding whether "--" starts here.
            if (buffer_.compare(pos_, 2, "--") == 0 || (buffer_.size() - pos_ < 2 && !eof_)) {
                std::size_t nl = buffer_.find('\n', pos_);
                while (nl == std::string::npos && fill())
                    nl = buffer_.find('\n', pos_);
                if (buffer_.compare(pos_, 2, "--") != 0)
                    break;
                // Only the last comment line is kept. It is cleared before each statement, so the
                // closing line counts only if nothing but comments and spaces follows it.
                lastComment_ = buffer_.substr(pos_, nl == std::string::npos ? nl : nl - pos_);
                pos_ = nl == std::string::npos ? buffer_.size() : nl + 1;
                continue;
            }
            break;
        }
        if (pos_ == buffer_.size()) {
            // The end: the closing line must be the last thing in the file.
            const std::string prefix = "-- Dump fullført: ";
            if (!lastComment_.starts_with(prefix))
                refuse("fila sluttar utan linja «-- Dump fullført» (ho er avkorta eller ikkje heil)");
            // "-- Dump fullført: 1 rad" gives closingRows_ = 1. "-- Dump fullført: 12", with no
            // unit, or "12 rows" is refused.
            std::string count = lastComment_.substr(prefix.size());
            const std::size_t space = count.find(' ');
            const std::string unit = space == std::string::npos ? "" : count.substr(space + 1);
            count = count.substr(0, space);
            if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos ||
                (unit != "rad" && unit != "rader"))
                refuse("den siste linja er ikkje «-- Dump fullført: N rader»");
            closingRows_ = std::stoull(count);
            return false;
        }
        lastComment_.clear();
        const std::size_t end = statementEnd();
        if (end == std::string::npos)
            refuse("fila sluttar midt i ei setning (ho er avkorta)");
        // The text excludes the ';', and pos_ moves past it.
        const std::string_view text(buffer_.data() + pos_, end - pos_);
        pos_ = end + 1;
        bool skip = false;
        parse(text, statement, skip);
        if (!skip)
            return true;
    }
}

// Before the first CREATE or INSERT has set table_, any name passes.
void DumpScriptReader::sameTable(const std::string& name) const {
    if (!table_.empty() && name != table_)
        refuse("setningane gjeld både " + table_ + " og " + name);
}

// Fills st for the statements the caller acts on, and sets skip for those that are only checked.
// Every other shape goes to bad().
void DumpScriptReader::parse(std::string_view text, DumpStatement& st, bool& skip) {
    Scan scan{text};
    st.rows.clear();
    st.text.clear();
    std::string name;
    auto bad = [&]() { refuse("ei setning som ein dump ikkje skriv: " + std::string(text.substr(0, 80))); };
    // SET NAMES takes exactly one name, from the character sets SafeNames allows.
    if (scan.word("SET")) {
        if (scan.word("NAMES")) {
            if (!scan.identifier(name) || !scan.end())
                bad();
            if (!SafeNames(name))
                refuse("teiknsettet " + name + " blir ikkje lese her");
            st.kind = DumpStatement::Kind::Names;
            st.name = name;
            return;
        }
        // Assignments; only literals to the session's settings are done.
        skip = true;
        do {
            // A leading '@' marks a user variable: the assignment is checked, but nothing is
            // returned for it.
            const bool user = scan.sign('@');
            if (!scan.identifier(name) || !scan.sign('='))
                bad();
            // A value taken from another variable (@x or @@x) is read and passed over without a
            // Set statement.
            if (scan.sign('@')) {
                scan.sign('@');
                std::string from;
                if (!scan.identifier(from))
                    bad();
                continue;
            }
            const std::string_view value = scan.literal();
            if (value.empty())
                bad();
            if (user)
                continue;
            std::string lower;
            for (char ch : name)
                lower += Lower(ch);
            // Only these four session settings may be given literal values.
            if (lower != "time_zone" && lower != "sql_mode" && lower != "foreign_key_checks" &&
                lower != "unique_checks")
                bad();
            if (lower == "sql_mode") {
                std::string mode;
                for (char ch : value)
                    mode += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // Any mode containing NO_BACKSLASH_ESCAPES or ANSI (ANSI_QUOTES among them) is
                // refused, since the server would then read quotes and backslashes differently
                // from QuotedLength and statementEnd.
                if (mode.find("NO_BACKSLASH_ESCAPES") != std::string::npos ||
                    mode.find("ANSI") != std::string::npos)
                    refuse("sql_mode " + std::string(value) + " les tekstane annleis");
            }
            // st.rows was cleared above and skip is false only after an earlier literal setting,
            // so one SET yields at most one Set statement: "SET @a=1, time_zone='+00:00'" gives
            // one, for time_zone.
            if (!st.rows.empty() || !skip)
                bad();
            st.kind = DumpStatement::Kind::Set;
            st.name = lower;
            st.value = std::string(value);
            skip = false;
        } while (scan.sign(','));
        if (!scan.end())
            bad();
        return;
    }
    if (scan.word("DROP")) {
        // DROP only with IF EXISTS, and it is skipped.
        if (!(scan.word("TABLE") || scan.word("VIEW")) || !scan.word("IF") || !scan.word("EXISTS") ||
            !scan.identifier(name) || !scan.end())
            bad();
        sameTable(name);
        skip = true;
        return;
    }
    if (scan.word("ALTER")) {
        if (!scan.word("TABLE") || !scan.identifier(name))
            bad();
        sameTable(name);
        // ALTER only to turn key updates off or on for the file's table.
        if (scan.word("DISABLE"))
            st.kind = DumpStatement::Kind::DisableKeys;
        else if (scan.word("ENABLE"))
            st.kind = DumpStatement::Kind::EnableKeys;
        else
            bad();
        if (!scan.word("KEYS") || !scan.end())
            bad();
        return;
    }
    if (scan.word("CREATE")) {
        if (scan.word("TABLE")) {
            // Only one CREATE per file, and it must come first; its name fixes table_ for every
            // statement after it.
            if (!table_.empty() || !scan.identifier(name) || !scan.sign('('))
                bad();
            if (ForbiddenInCreate(text, scan.at))
                refuse("CREATE TABLE-setninga gjer meir enn å lage tabellen");
            table_ = name;
            st.kind = DumpStatement::Kind::CreateTable;
            // The definition is kept from its parenthesis on, without the name: "CREATE TABLE `t`
            // (`id` int)" gives " (`id` int)".
            st.text = " (" + std::string(text.substr(scan.at));
            return;
        }
        // CREATE [ALGORITHM=..] [DEFINER=..] [SQL SECURITY ..] VIEW `name` AS ...
        const std::size_t view = std::string(text.substr(0, 400)).find(" VIEW `");
        // " VIEW `" must lie in the first 400 characters. view + 5 is the space after VIEW, which
        // identifier() skips before reading the backquoted name.
        if (view == std::string::npos || !table_.empty())
            bad();
        scan.at = view + 5;
        if (!scan.identifier(name))
            bad();
        table_ = name;
        st.kind = DumpStatement::Kind::CreateView;
        return;
    }
    if (scan.word("INSERT")) {
        if (!scan.word("INTO") || !scan.identifier(name))
            bad();
        // Rows must follow a CREATE in the same file.
        if (table_.empty())
            refuse("rader før CREATE TABLE");
        sameTable(name);
        scan.space();
        const std::size_t columnsAt = scan.at;
        if (!scan.sign('('))
            bad();
        do {
            if (!scan.identifier(name))
                bad();
        } while (scan.sign(','));
        if (!scan.sign(')'))
            bad();
        // The column list is kept as written, with its parentheses, e.g. "(`id`,`name`)".
        st.text = std::string(text.substr(columnsAt, scan.at - columnsAt));
        if (!scan.word("VALUES"))
            bad();
        do {
            scan.space();
            const std::size_t rowAt = scan.at;
            if (!scan.sign('('))
                bad();
            do {
                // Each value must be a literal; names, functions and expressions are refused. The
                // row is numbered across the file: with 200 rows read before and two complete rows
                // in this statement, a bad third row is "rad 203".
                if (scan.literal().empty())
                    refuse("ein verdi som ikkje er ein konstant i rad " +
                           std::to_string(rows_ + st.rows.size() + 1));
            } while (scan.sign(','));
            if (!scan.sign(')'))
                bad();
            st.rows.push_back(text.substr(rowAt, scan.at - rowAt));
        } while (scan.sign(','));
        if (!scan.end())
            bad();
        // rows_ counts rows over the whole file.
        rows_ += st.rows.size();
        st.kind = DumpStatement::Kind::Insert;
        return;
    }
    bad();
}

}  // namespace dravn
