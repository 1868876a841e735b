// The `select` output against the server's own SELECT ... INTO OUTFILE, byte for byte, and read
// back with LOAD DATA.
#include "console/select_output.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "mysql/sql_text.h"
#include "support/test_files.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

TEST(SelectOutput, FloatingNumbersAsTheServerWritesThem) {
    struct Case {
        const char* shortest;
        const char* server;
    };
    for (Case c :
         {Case{"1e+20", "1e20"}, Case{"1.5e-07", "0.00000015"}, Case{"1234567.9", "1234567.9"},
          Case{"1e+15", "1e15"}, Case{"100000000000000", "100000000000000"},
          Case{"1.2345678901234568e+16", "1.2345678901234568e16"},
          Case{"1234567890123456.8", "1234567890123456.8"}, Case{"1e-15", "0.000000000000001"},
          Case{"1e-16", "1e-16"}, Case{"1.2e-14", "0.000000000000012"}, Case{"-1.25e-300", "-1.25e-300"},
          Case{"0", "0"}, Case{"-0", "-0"}, Case{"0.001", "0.001"}, Case{"inf", "inf"}}) {
        EXPECT_EQ(ServerFloatText(c.shortest), c.server) << c.shortest;
    }
    std::string line;
    // The string is built with an explicit length of 10 so the embedded NUL survives. Each byte is
    // then escaped: tab, line feed, backslash, NUL and carriage return. A std::nullopt field is
    // written as \N and an empty string as an empty field, with tabs between fields and a line
    // feed ending the row.
    AppendOutfileRow(line, {}, {std::string("a\tb\nc\\d\0e\r", 10), std::nullopt, std::string()});
    EXPECT_EQ(line, "a\\tb\\nc\\\\d\\0e\\r\t\\N\t\n");
}

using test::ReadFile;

class SelectOutputFile : public ::testing::Test {
  protected:
    // file() builds every path from the files folder, so an empty folder name would put the
    // outfiles somewhere unexpected.
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        ASSERT_FALSE(test::CompanyFilesFolder().empty());
        scratch = std::make_unique<test::ScratchDatabase>(test::CompanyRoot(), "dvt_select");
    }
    void TearDown() override {
        // Every path ever handed out by file() is removed; the error_code overload keeps a file
        // that was never written from throwing.
        for (const std::string& path : files) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    }
    SqlConnection& db() { return scratch->admin(); }
    std::string file(const std::string& name) {
        // The scratch database's name is part of each file name, and the path is recorded for
        // TearDown.
        files.push_back(test::CompanyFilesFolder() + "/" + scratch->name() + "_" + name);
        return files.back();
    }
    // Our output of the query, written to a file; the header line comes first.
    std::string ours(const std::string& sql, const std::string& path, std::uint64_t expectedRows) {
        // The file is opened in binary mode so the bytes read back are exactly the bytes
        // WriteSelectOutput produced.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(WriteSelectOutput(db(), sql, out), expectedRows);
        std::fclose(out);
        return ReadFile(path);
    }
    // The header is cut at the first line feed. With no line feed, npos + 1 wraps to 0 and the
    // whole text is returned.
    static std::string withoutHeader(const std::string& text) { return text.substr(text.find('\n') + 1); }
    // The server's own file with our escapes: it puts a backslash before a real tab or line feed
    // and leaves a carriage return bare, where ours writes \t, \n and \r.
    static std::string WithListEscapes(const std::string& server) {
        std::string out;
        // Only the byte after a backslash is rewritten: backslash plus a real tab becomes "\t",
        // while "\\\\" stays as it is because its second byte is a backslash. A backslash that is
        // the last byte is copied unchanged.
        for (std::size_t i = 0; i < server.size(); ++i) {
            const char c = server[i];
            if (c == '\\' && i + 1 < server.size()) {
                const char next = server[++i];
                out += '\\';
                out += next == '\t' ? 't' : next == '\n' ? 'n' : next;
            } else if (c == '\r') {
                out += "\\r";
            } else {
                out += c;
            }
        }
        return out;
    }
    // Equal files; otherwise the first line that differs.
    static void expectSameLines(const std::string& ours, const std::string& server) {
        if (ours == server)
            return;
        // Both texts are equal up to `at`, so one line start (found by searching back from the
        // byte before `at`) serves for both substrings. Each substring runs to the next line feed,
        // or to the end when there is none.
        std::size_t at = 0;
        while (at < ours.size() && at < server.size() && ours[at] == server[at])
            ++at;
        std::size_t begin = ours.rfind('\n', at == 0 ? 0 : at - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        ADD_FAILURE() << "ours:   " << ours.substr(begin, ours.find('\n', at) - begin)
                      << "\nserver: " << server.substr(begin, server.find('\n', at) - begin);
    }

    std::unique_ptr<test::ScratchDatabase> scratch;
    std::vector<std::string> files;
};

TEST_F(SelectOutputFile, SameBytesAsTheServersOwnFile) {
    db().execute(
        "CREATE TABLE t (id INT PRIMARY KEY, i BIGINT, u BIGINT UNSIGNED, dec1 DECIMAL(12,3), d DOUBLE, "
        "dt DATETIME(3), da DATE, ts TIMESTAMP NULL, tm TIME(2), y YEAR, "
        "l1 VARCHAR(30) CHARACTER SET latin1, u8 TEXT CHARACTER SET utf8mb4, e ENUM('a','b'), "
        "bin VARBINARY(300), bl BLOB, f FLOAT, f2 FLOAT(15,2), d2 DOUBLE(10,2))");
    SqlColumn bytes;
    // Marking the column as binary makes SqlLiteral write all 256 byte values as a binary literal
    // rather than as text.
    bytes.isBinary = true;
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    db().execute(
        "INSERT INTO t VALUES "
        "(1, -9223372036854775808, 18446744073709551615, -12.5, 0.1, '2020-01-02 03:04:05.123', "
        "'0000-00-00', '2038-01-19 03:14:07', '-838:59:59.5', 2024, 'æøå\\tx', "
        "'tab\\there\\nline\\\\back\\0nul\\rcr €', 'b', " +
        SqlLiteral(db(), bytes, all) + ", " + SqlLiteral(db(), bytes, all) +
        ", 1.5, 1234567.88, 0.1), (2, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', '', NULL, '', "
        "'', "
        "-0.000125, -3.1, 12345678.9)");
    // Doubles of every size, from random bits.
    std::mt19937_64 random(7);
    SqlColumn doubleColumn;
    doubleColumn.kind = SqlKind::Double;
    std::string rows;
    // Ids 3 to 399 add 397 rows to the two above, which is the 399 every ours() call expects.
    for (int id = 3; id < 400; ++id) {
        double v;
        do
            v = std::bit_cast<double>(random());
        while (v != v || v - v != 0);
        // For every third id, an integer below 100000 is scaled by 2^-40 to 2^39 instead, giving
        // values in the ranges the server writes without an exponent.
        if (id % 3 == 0)
            v = std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 80) - 40);
        rows += (rows.empty() ? "" : ",") + std::string("(") + std::to_string(id) + "," +
                SqlLiteral(db(), doubleColumn, FormatDouble(v)) + ")";
    }
    db().execute("INSERT INTO t (id, d) VALUES " + rows);

    std::string text = ours("SELECT * FROM t ORDER BY id", file("ours.txt"), 399);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "id\ti\tu\tdec1\td\tdt\tda\tts\ttm\ty\tl1\tu8\te\tbin\tbl\tf\tf2\td2");
    // Binary values go out unchanged, where the server's file in UTF-8 would turn them into "?":
    // those are compared with the server's file without a character set.
    std::string binary = file("server_binary.txt");
    // Without a character set the server copies the binary columns' bytes as they are. The text
    // columns are compared separately, with utf8mb4.
    db().execute("SELECT id, bin, bl FROM t ORDER BY id INTO OUTFILE " + db().quote(binary));
    expectSameLines(
        withoutHeader(ours("SELECT id, bin, bl FROM t ORDER BY id", file("ours_binary.txt"), 399)),
        WithListEscapes(ReadFile(binary)));
    std::string textual = file("server_text.txt");
    db().execute(
        "SELECT id, i, u, dec1, d, dt, da, ts, tm, y, l1, u8, e, f, f2, d2 FROM t ORDER BY id INTO OUTFILE " +
        db().quote(textual) + " CHARACTER SET utf8mb4");
    expectSameLines(
        withoutHeader(
            ours("SELECT id, i, u, dec1, d, dt, da, ts, tm, y, l1, u8, e, f, f2, d2 FROM t ORDER BY id",
                 file("ours_text.txt"), 399)),
        WithListEscapes(ReadFile(textual)));
}

// The file ours writes starts with a header line, hence IGNORE 1 LINES. CHECKSUM compares whole
// tables, and the join then checks each column with the NULL-safe <=>. BINARY makes the VARCHAR
// comparison byte-exact.
TEST_F(SelectOutputFile, LoadDataReadsTheRowsBackUnchanged) {
    db().execute(
        "CREATE TABLE t (id INT PRIMARY KEY, f FLOAT, d DOUBLE, b BIT(16), s VARCHAR(20), "
        "bl BLOB) ENGINE=MyISAM");
    db().execute(
        "INSERT INTO t VALUES (1, 1234567.875, 1e300, b'0000100100001010', 'a\\tb\\r\\nc\\\\', "
        "x'00090A0D5C'), "
        "(2, -3.4e38, -0.1, b'0', '', ''), (3, 1e-30, NULL, NULL, NULL, NULL), (4, 16777217, 5e-324, NULL, "
        "'\\\\N', NULL)");
    db().execute("CREATE TABLE back LIKE t");
    std::string path = file("rows.txt");
    ours("SELECT * FROM t", path, 4);
    db().execute("LOAD DATA INFILE " + db().quote(path) +
                 " INTO TABLE back CHARACTER SET utf8mb4 IGNORE 1 LINES");
    EXPECT_EQ(db().queryAll("CHECKSUM TABLE t").rows[0][1], db().queryAll("CHECKSUM TABLE back").rows[0][1]);
    EXPECT_EQ(
        db().queryValue("SELECT COUNT(*) FROM t JOIN back USING (id) WHERE t.f <=> back.f AND t.d <=> "
                        "back.d AND t.b <=> back.b AND BINARY t.s <=> BINARY back.s AND t.bl <=> back.bl"),
        "4");

    // The server's own file rounds the FLOAT to six digits; ours keeps them.
    std::string server = file("server.txt");
    db().execute("SELECT f FROM t WHERE id=1 INTO OUTFILE " + db().quote(server));
    // The server's "1234570" would not load back to the same FLOAT. Ours writes "1234567.9", the
    // shortest text that reads back as 1234567.875 stored in a float.
    EXPECT_EQ(ReadFile(server), "1234570\n");
    EXPECT_EQ(ours("SELECT f FROM t WHERE id=1", file("float.txt"), 1), "f\n1234567.9\n");
}

}  // namespace
}  // namespace dravn
