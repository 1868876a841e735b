/*
 * Tests the IniFile settings document. The areas covered are parsing raw bytes, case-insensitive
 * lookup that keeps the stored spelling and order, number and yes/no conversion, choosing the
 * encoding by byte order mark, recovery from damaged input, and how writes are cleaned up or
 * refused. The last areas are saving over a file and loading missing or unreadable paths. Most
 * tests check a round trip: ToBytes, Parse the result again, then compare both documents through
 * OwnView. OwnView is a hex listing of every section, key and value in order, so invisible bytes
 * cannot hide. The last test holds that same listing against what Python's configparser reads from
 * the saved file.
 */
#include "foundation/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/encoding.h"

namespace dravn {
namespace {

namespace fs = std::filesystem;

// Gives each test its own new folder under the system temp directory and removes it, with all its
// contents, when destroyed. path() ends in "/" so callers can append a file name directly.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "fcore-ini-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the writable buffer
        // of a local string.
        path_ = ::mkdtemp(pattern.data());
        path_ += "/";
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing inside a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Binary mode keeps CR LF pairs untouched, so tests can compare exact line ends. A missing file
// yields an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a document from raw file bytes and ignores whatever LoadFromBytes reports.
IniFile Parse(std::string_view bytes) {
    IniFile ini;
    ini.LoadFromBytes(bytes);
    return ini;
}

TEST(IniFile, NamesIgnoreCaseAndOrderIsKept) {
    // Without a byte order mark the bytes are read as Windows-1252, so the UTF-8 source text is
    // converted first. "Øst" against "øST" shows that case folding covers letters outside ASCII.
    IniFile ini = Parse(Utf8ToCp1252("[Standard]\r\nBeta=2\r\nalpha=1\r\n[Øst]\r\nX=1\r\n"));
    EXPECT_EQ(ini.ReadString("STANDARD", "BETA", "?"), "2");
    EXPECT_EQ(ini.ReadString("øST", "x", "?"), "1");
    EXPECT_EQ(ini.ReadString("standard", "gamma", "def"), "def");

    // "Gamma" and the section "Ny" are new, so they are appended after the existing entries rather
    // than sorted in.
    ini.WriteString("standard", "ALPHA", "one");  // replaces in place, keeps the stored spelling
    ini.WriteString("STANDARD", "Gamma", "3");
    ini.WriteString("Ny", "k", "v");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Standard", "Øst", "Ny"}));
    EXPECT_EQ(ini.ReadSection("standard"), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
    // ToBytes writes CR LF line ends and a blank line after each section. The document read as
    // ANSI is written back in ANSI.
    EXPECT_EQ(
        ini.ToBytes(),
        "[Standard]\r\nBeta=2\r\nalpha=one\r\nGamma=3\r\n\r\n[\xD8st]\r\nX=1\r\n\r\n[Ny]\r\nk=v\r\n\r\n");
}

// ReadInteger takes decimal, 0x or $ hex and surrounding spaces. Anything else, an empty value or
// a number beyond 32 bits gives the default. Hex wraps into a signed int: $FFFFFFFF gives -1,
// while decimal 2147483648 is rejected. ReadBool is true for any valid nonzero number, so "True"
// is not a yes.
TEST(IniFile, WholeNumbersAndYesNo) {
    struct Case {
        const char* text;
        int asInteger;  // with default -99
        int asBool;     // 1 true, 0 false, -1 the default
    };
    const Case cases[] = {
        {"12", 12, 1},
        {"0", 0, 0},
        {"-7", -7, 1},
        {" 42 ", 42, 1},
        {"0x1F", 31, 1},
        {"$ff", 255, 1},
        {"$FFFFFFFF", -1, 1},
        {"2147483647", INT_MAX, 1},
        {"-2147483648", INT_MIN, 1},
        {"2147483648", -99, -1},
        {"1.5", -99, -1},
        {"True", -99, -1},
        {"", -99, -1},
        {"12abc", -99, -1},
        {"0x", -99, -1},
        {"$", -99, -1},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.WriteString("S", "k", c.text);
        EXPECT_EQ(ini.ReadInteger("S", "k", -99), c.asInteger) << c.text;
        // Reading with both defaults separates a value that fell back from one that parsed to the
        // same truth value.
        for (bool def : {false, true}) {
            bool expected = c.asBool < 0 ? def : c.asBool == 1;
            EXPECT_EQ(ini.ReadBool("S", "k", def), expected) << c.text << " default " << def;
        }
    }
    // WriteInteger stores decimal text and WriteBool stores "1" or "0", as the three ReadString
    // checks show.
    IniFile ini;
    ini.WriteInteger("S", "n", -15);
    ini.WriteBool("S", "yes", true);
    ini.WriteBool("S", "no", false);
    EXPECT_EQ(ini.ReadString("S", "n", ""), "-15");
    EXPECT_EQ(ini.ReadString("S", "yes", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "no", ""), "0");
}

TEST(IniFile, EncodingFollowsTheByteOrderMarkAndIsKept) {
    const std::string text = "[Ålesund]\r\nNavn=Blåbær €\r\n\r\n";
    struct Case {
        TextEncoding encoding;
        std::string bytes;
    };
    // The same text is stored four ways. The mark picks the encoding and Encoding() reports it.
    // ToBytes then rebuilds identical bytes, mark included, and ANSI gets no mark.
    const Case cases[] = {
        {TextEncoding::Ansi, Utf8ToCp1252(text)},
        {TextEncoding::Utf8, "\xEF\xBB\xBF" + text},
        {TextEncoding::Utf16LE, "\xFF\xFE" + Utf8ToUtf16(text, false)},
        {TextEncoding::Utf16BE, "\xFE\xFF" + Utf8ToUtf16(text, true)},
    };
    for (const Case& c : cases) {
        IniFile ini = Parse(c.bytes);
        EXPECT_EQ(ini.Encoding(), c.encoding);
        EXPECT_EQ(ini.ReadString("ålesund", "NAVN", ""), "Blåbær €");
        EXPECT_EQ(ini.ToBytes(), c.bytes) << "written back unchanged";
    }
    // Without a mark the bytes are Windows-1252, even when they would be valid UTF-8.
    EXPECT_EQ(Parse("[S]\nk=\xC3\xA6").ReadString("S", "k", ""), "Ã¦");
    // In an ANSI file a character the code page lacks is stored as "?".
    IniFile ansi;
    // A fresh document writes ANSI without a mark, so this value passes through the code page.
    ansi.WriteString("S", "k", "Ω");
    EXPECT_EQ(ansi.ToBytes(), "[S]\r\nk=?\r\n\r\n");
}

TEST(IniFile, DamagedFilesKeepWhatCanBeRead) {
    std::string junk;
    // The multiplier is odd, so every run of 256 steps hits each byte value once. The junk
    // therefore holds NUL, CR, LF, "[", "]" and "=".
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 7919 + 13) % 256);
    struct Case {
        const char* what;
        std::string bytes;
        const char* section;
        const char* key;
        std::string value;
    };
    // Outcomes traced per case: NULs are dropped from "v\0al\0", which needs its explicit length
    // of 15. "[s]" merges into "S", where "a=9" loses to the first "a". Each bad UTF-8 byte
    // becomes U+FFFD. A trailing odd UTF-16 byte is dropped. Names and values are trimmed. Text
    // after "]" is ignored. Keys under "[]" stay unreachable.
    const Case cases[] = {
        {"binary junk around a good section", junk + "\n[S]\nk=v\n" + junk, "S", "k", "v"},
        {"NUL bytes", std::string("[S]\r\nk=v\0al\0\r\n", 15), "S", "k", "val"},
        {"lines without =", "[S]\r\njust text\r\nk=v\r\n", "S", "k", "v"},
        {"keys before the first section", "k=lost\r\n[S]\r\nk=v\r\n", "S", "k", "v"},
        {"duplicate section merged", "[S]\na=1\n[T]\nx=2\n[s]\nb=2\na=9\n", "S", "b", "2"},
        {"duplicate key: first wins", "[S]\na=1\nA=2\n", "S", "a", "1"},
        {"very long line", "[S]\nk=" + std::string(2'000'000, 'x') + "\n", "S", "k",
         std::string(2'000'000, 'x')},
        {"BOM with invalid UTF-8", "\xEF\xBB\xBF[S]\nk=a\xFF\xC3", "S", "k", "a\uFFFD\uFFFD"},
        {"UTF-16 with an odd byte", "\xFF\xFE" + Utf8ToUtf16("[S]\nk=v", false) + "\x41", "S", "k", "v"},
        {"lone CR line ends, spaces and a comment", "[ S ]\r;k=no\r  k =  v  \r", "S", "k", "v"},
        {"text after the closing bracket", "[S] ; note\nk=v\n[]\nk=hidden\n", "S", "k", "v"},
    };
    for (const Case& c : cases) {
        IniFile ini = Parse(c.bytes);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.value) << c.what;
        // What is written reads back the same and holds no junk, duplicates or NULs.
        IniFile again = Parse(ini.ToBytes());
        EXPECT_EQ(again.ToBytes(), ini.ToBytes()) << c.what;
        EXPECT_EQ(again.ReadString(c.section, c.key, "<none>"), c.value) << c.what;
        TextEncoding encoding;
        // Decoding the written bytes first lets the NUL check see UTF-16 output as text rather
        // than as its zero bytes.
        EXPECT_EQ(DecodeTextFile(ini.ToBytes(), encoding).find('\0'), std::string::npos) << c.what;
    }
    // cases[4] is the merge case. S keeps its first spelling and its first "a", and gains "b"; T
    // stays second.
    IniFile merged = Parse(cases[4].bytes);
    EXPECT_EQ(merged.ReadSections(), (std::vector<std::string>{"S", "T"}));
    EXPECT_EQ(merged.ReadSection("S"), (std::vector<std::string>{"a", "b"}));
    // cases[2]: the line without "=" is dropped when the document is written.
    EXPECT_EQ(Parse(cases[2].bytes).ToBytes(), "[S]\r\nk=v\r\n\r\n");
}

// The whole document as the reader sees it: sections, keys and values in order.
std::string OwnView(const IniFile& ini);

// Each line break becomes one space, surrounding whitespace is trimmed and NULs are dropped, so
// the written line reads back as the same entry. A key is refused (false, nothing added) if it
// still starts with "[", ";" or "#", contains "=", or ends up empty. An empty section is refused
// too. Values and other characters pass through.
TEST(IniFile, WritesThatWouldNotReadBackAreStoredAsTheFileHoldsThemOrRefused) {
    struct Case {
        std::string section, key, value;
        bool stored;
        std::string storedSection = {}, storedKey = {}, storedValue = {};
    };
    const Case cases[] = {
        {"S", "k", "first\r\n[Evil]\rsecond\nthird=3", true, "S", "k", "first [Evil] second third=3"},
        {"S", "multi\nkey", "x", true, "S", "multi key", "x"},
        {"S", "  padded  ", "  value\t", true, "S", "padded", "value"},
        {"S", std::string("nul\0key", 7), std::string("v\0al", 4), true, "S", "nulkey", "val"},
        {" Ny\r\nseksjon\t", "k", "v", true, "Ny seksjon", "k", "v"},
        {"]aa", "k", "[x]", true, "]aa", "k", "[x]"},
        {"[", "k", "v", true, "[", "k", "v"},
        {"S", "semi;colon", "; not a comment # either", true, "S", "semi;colon", "; not a comment # either"},
        {"S", "close]", "=", true, "S", "close]", "="},
        // A key's line must not read back as a section, a comment or another key.
        {"A", "[", "]aa", false},
        {"A", "[T]", "x", false},
        {"A", "[x", "no bracket", false},
        {"A", "a=b", "y", false},
        {"A", "=", "y", false},
        {"A", "; note", "x", false},
        {"A", "#note", "x", false},
        {"A", " \r\n ", "x", false},
        {"A", std::string("\0", 1), "x", false},
        {"", "k", "x", false},
        {"\t\n", "k", "x", false},
    };
    // One document takes every case, so refused writes are checked against a document that already
    // holds the stored ones.
    for (TextEncoding encoding : {TextEncoding::Ansi, TextEncoding::Utf8, TextEncoding::Utf16LE}) {
        IniFile ini;
        ini.SetEncoding(encoding);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.section) + " " + testing::PrintToString(c.key));
            EXPECT_EQ(ini.WriteString(c.section, c.key, c.value), c.stored);
            if (!c.stored) {
                EXPECT_FALSE(ini.ValueExists(c.section, c.key));
                continue;
            }
            // Found under the name as written and as stored.
            EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.storedValue);
            EXPECT_EQ(ini.ReadString(c.storedSection, c.storedKey, "<none>"), c.storedValue);
            const std::vector<std::string> keys = ini.ReadSection(c.section);
            EXPECT_NE(std::find(keys.begin(), keys.end(), c.storedKey), keys.end());
        }
        EXPECT_FALSE(ini.SectionExists("A")) << "a refused write adds no section";
        // The whole view, not just the cases' own keys, must survive a save and reparse.
        const IniFile again = Parse(ini.ToBytes());
        EXPECT_EQ(OwnView(again), OwnView(ini));
        EXPECT_EQ(again.ToBytes(), ini.ToBytes());
    }
}

TEST(IniFile, RandomHostileNamesAndValuesReadBackFromTheSavedFile) {
    // Names and values built from the characters the reader treats specially, letters of both
    // cases, characters outside Windows-1252 and malformed UTF-8.
    const std::vector<std::string> pieces = {
        "[", "]", "=", ";", "#", " ", "\t",   "\r",   "\n",           "\r\n", std::string("\0", 1),
        "a", "A", "æ", "Æ", "€", "Ω", "\xFF", "\xC3", "\xEF\xBB\xBF", "z"};
    // A fixed seed and a linear congruential step make every run draw the same strings, so a
    // failure reproduces. The high bits are used because the low bits of such a generator repeat
    // quickly.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto hostile = [&] {
        std::string s;
        // Zero to five pieces per string, so empty names are drawn as well.
        for (unsigned k = next(6); k > 0; --k)
            s += pieces[next(static_cast<unsigned>(pieces.size()))];
        return s;
    };
    for (TextEncoding encoding : {TextEncoding::Ansi, TextEncoding::Utf8, TextEncoding::Utf16BE}) {
        IniFile ini;
        ini.SetEncoding(encoding);
        std::vector<std::array<std::string, 2>> written;
        for (int i = 0; i < 3000; ++i) {
            std::string section = hostile(), key = hostile(), value = hostile();
            if (ini.WriteString(section, key, value)) {
                written.push_back({section, key});
                // Each stored name reads back as what the document reports.
                EXPECT_TRUE(ini.ValueExists(section, key));
            }
        }
        // Guards against cleanup refusing nearly everything, which would leave the round trip
        // testing little.
        EXPECT_GT(written.size(), 500u);
        const IniFile again = Parse(ini.ToBytes());
        ASSERT_EQ(OwnView(again), OwnView(ini)) << static_cast<int>(encoding);
        // Different defaults on each side make a value missing from only one side show as a
        // mismatch.
        for (const auto& [section, key] : written)
            EXPECT_EQ(again.ReadString(section, key, "<none>"), ini.ReadString(section, key, "<other>"))
                << testing::PrintToString(section) << " " << testing::PrintToString(key);
    }
}

TEST(IniFile, SaveReplacesTheFileWholeReadableByItsOwnerOnly) {
    TempDir dir;
    const std::string path = dir.path() + "brenmoto.ini";
    IniFile ini;
    ini.SetEncoding(TextEncoding::Utf8);
    ini.WriteString("S", "k", "æ");
    std::string error;
    // umask 0 lets the checks see the mode SaveToFile sets rather than one the umask trims; the
    // old mask is restored after.
    const mode_t umask = ::umask(0);
    ASSERT_TRUE(ini.SaveToFile(path, error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "a new file";
    // Loosening the mode and saving again checks that the replaced file ends at 0600 regardless of
    // what it had.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ini.WriteString("S", "k", "ø");
    ASSERT_TRUE(ini.SaveToFile(path, error)) << error;
    ::umask(umask);

    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[S]\r\nk=ø\r\n\r\n");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "an existing file that others could read";

    // The folder must hold only the settings file once the saves succeed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    // Through a symbolic link the target is replaced and the link stays.
    const std::string link = dir.path() + "link.ini";
    fs::create_symlink(path, link);
    ini.WriteString("S", "k", "å");
    ASSERT_TRUE(ini.SaveToFile(link, error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Parse(ReadFile(path)).ReadString("S", "k", ""), "å");

    // A folder that does not exist: a clear failure, nothing written.
    EXPECT_FALSE(ini.SaveToFile(dir.path() + "missing/brenmoto.ini", error));
    // The message carries the system error number in brackets, here 2 (ENOENT) for the missing
    // folder.
    EXPECT_NE(error.find("(2)"), std::string::npos) << error;

    // Files other than settings keep their mode.
    const std::string other = dir.path() + "other.txt";
    // WriteFileAtomically is the same replace-whole-file step without forcing 0600, so 0640
    // survives the second write.
    ASSERT_TRUE(WriteFileAtomically(other, "a", error)) << error;
    ASSERT_EQ(::chmod(other.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(other, "b", error)) << error;
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(IniFile, LoadingMissingAndUnreadableFiles) {
    TempDir dir;
    IniFile ini;
    ini.WriteString("S", "k", "v");
    // Loading a missing file succeeds and empties the document, wiping the value written just
    // before, and it may be saved over later.
    EXPECT_TRUE(ini.LoadFromFile(dir.path() + "none.ini"));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_TRUE(ini.CanSaveOver());

    // A path that exists but cannot be read as a file must never be saved over.
    std::string error;
    // A folder path fails to load, fills the optional error text and blocks saving over it.
    EXPECT_FALSE(ini.LoadFromFile(dir.path(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ini.CanSaveOver());
}

// What Python's configparser (interpolation off, "=" as the only delimiter) reads from a file, one
// line per section ("S" hex) and per value ("K" hex hex hex), in file order.
std::string ConfigParserView(const std::string& path, const std::string& encoding) {
    // optionxform = str keeps key case, and raw items skip interpolation. The odd default_section
    // name keeps a section called DEFAULT from being folded into the others. The script prints
    // sections and items in file order.
    const std::string script =
        "import configparser, sys\n"
        "cp = configparser.ConfigParser(interpolation=None, delimiters=(\"=\",), default_section=\"\\x01\")\n"
        "cp.optionxform = str\n"
        "cp.read(sys.argv[1], encoding=sys.argv[2])\n"
        "for s in cp.sections():\n"
        "    print(\"S\", s.encode().hex())\n"
        "    for k, v in cp.items(s, raw=True):\n"
        "        print(\"K\", s.encode().hex(), k.encode().hex(), v.encode().hex())\n";
    // The script holds no single quote, so wrapping it in single quotes passes it unchanged to the
    // shell. 2>&1 puts any Python error into the output, where the comparison shows it.
    const std::string command = "python3 -c '" + script + "' '" + path + "' " + encoding + " 2>&1";
    std::string out;
    // If popen fails the result is empty and the comparison fails.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Lowercase, two digits per byte, the same as Python's bytes.hex(), so both views compare as plain
// strings.
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Prints the same line format as the Python script. The "" default is never used because each
// listed key exists.
std::string OwnView(const IniFile& ini) {
    std::string out;
    for (const std::string& s : ini.ReadSections()) {
        out += "S " + Hex(s) + "\n";
        for (const std::string& k : ini.ReadSection(s))
            out += "K " + Hex(s) + " " + Hex(k) + " " + Hex(ini.ReadString(s, k, "")) + "\n";
    }
    return out;
}

TEST(IniFile, PythonConfigParserReadsTheWrittenFileIdentically) {
    TempDir dir;
    // Backslashes, "%", "=", ";", "#" and quotes must come through literally, since interpolation
    // is off and only "=" splits a line.
    const std::string input =
        "[STANDARD]\r\nLogToFile=1\r\nPath=C:\\Brenmoto\\data\\\r\nPercent=100% av %APPDATA%\r\n"
        "Formula=a=b;c # not a comment\r\nEmpty=\r\nbrackets=[x]\r\n"
        "[INI_SELF]\r\nMODIFIED_TIME=05.03.2024 12:00:00\r\n[Blåbær]\r\nÆrlig=søt € \"sitat\"\r\n";
    for (auto [encoding, pythonName] :
         {std::pair{TextEncoding::Utf8, "utf-8-sig"}, {TextEncoding::Ansi, "cp1252"}}) {
        IniFile ini = Parse(encoding == TextEncoding::Utf8 ? "\xEF\xBB\xBF" + input : Utf8ToCp1252(input));
        // The line breaks become single spaces, which the check on the hex of the joined text
        // confirms.
        ini.WriteString("STANDARD", "Typed", "line one\r\nline two\nline three");
        ini.WriteString("standard", "logtofile", "0");
        // Spaces around the key and value are trimmed by both readers. ":" stays in the value
        // because configparser was given only "=" as a delimiter.
        ini.WriteString("Ny seksjon", "  nøkkel ", " verdi med = og : ");
        ini.WriteInteger("Ny seksjon", "Tall", -42);
        const std::string path = dir.path() + "written.ini";
        std::string error;
        ASSERT_TRUE(ini.SaveToFile(path, error)) << error;

        const std::string expected = OwnView(ini);
        EXPECT_NE(expected.find(Hex("line one line two line three")), std::string::npos);
        EXPECT_EQ(ConfigParserView(path, pythonName), expected) << pythonName;
    }
}

}  // namespace
}  // namespace dravn
