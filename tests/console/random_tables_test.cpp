// Random tables through every route that moves rows: a dump loaded back with the stock client, a
// copy to the workstation's server, and a replication into an empty table and again after
// changes. Each table draws its columns from every type with its edge values, in random character
// sets and collations, with generated and invisible columns; each route must give back every
// value as the same bytes. The seeds are fixed; a failure names the seed and the table's
// definition, so that anyone can reproduce it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "console/local_copy.h"
#include "console/replication.h"
#include "console/table_dump.h"
#include "exact_rows.h"
#include "local_database.h"
#include "row_bytes.h"

namespace dravn {
namespace {

namespace fs = std::filesystem;
using test::ScratchDatabase;

// A column type with the literals of its values (as a non-strict session that allows invalid dates
// takes them), edge values among them.
struct ColumnKind {
    std::string type;  // with "%C" where a character set and collation go
    std::vector<std::string> values;
    bool text = false;  // takes a character set
};

// Texts that each character set holds, bytes without a Unicode mapping among them.
struct Charset {
    const char* name;
    std::vector<const char*> collations;
    std::vector<std::string> values;
};

const std::vector<Charset>& Charsets() {
    static const std::vector<Charset> sets = {
        {"utf8mb4",
         {"utf8mb4_general_ci", "utf8mb4_bin", "utf8mb4_unicode_520_ci"},
         {"'æøå 😀 €'", "'a\\\\b\\'c'"}},
        {"utf8mb3", {"utf8mb3_general_ci", "utf8mb3_bin"}, {"'Ærø €'", "'x\\0y\\nz'"}},
        {"latin1", {"latin1_swedish_ci", "latin1_bin", "latin1_danish_ci"}, {"_latin1 X'80819DFF'", "'æøå'"}},
        {"ascii", {"ascii_general_ci"}, {"'plain'"}},
        {"ucs2", {"ucs2_general_ci", "ucs2_bin"}, {"_ucs2 X'00E620AC'", "'æ'"}},
        {"utf16", {"utf16_general_ci"}, {"_utf16 X'D83DDE00'", "'ø'"}},
        {"utf32", {"utf32_bin"}, {"_utf32 X'0001F600'", "'å'"}},
        {"cp932", {"cp932_japanese_ci", "cp932_bin"}, {"_cp932 X'F040'", "_cp932 X'8260'"}},
        {"sjis", {"sjis_japanese_ci"}, {"_sjis X'F040'", "_sjis X'8260'"}},
        {"euckr", {"euckr_korean_ci", "euckr_bin"}, {"_euckr X'FEF7'", "_euckr X'B0A1'"}},
        {"big5", {"big5_chinese_ci"}, {"_big5 X'F9FE'", "'abc'"}},
        {"gbk", {"gbk_chinese_ci"}, {"_gbk X'A2A1'", "'abc'"}},
        {"ujis", {"ujis_japanese_ci"}, {"_ujis X'8FA2AF'", "'abc'"}},
    };
    return sets;
}

const std::vector<ColumnKind>& Kinds() {
    static const std::vector<ColumnKind> kinds = {
        {"TINYINT", {"-128", "127", "0"}},
        {"SMALLINT UNSIGNED", {"65535", "0"}},
        {"MEDIUMINT", {"-8388608", "8388607"}},
        {"INT", {"-2147483648", "2147483647", "0"}},
        {"BIGINT", {"-9223372036854775808", "9223372036854775807"}},
        {"BIGINT UNSIGNED", {"18446744073709551615", "0"}},
        {"DECIMAL(65,30)",
         {"'-99999999999999999999999999999999999.999999999999999999999999999999'",
          "'0.000000000000000000000000000001'", "0"}},
        {"DECIMAL(10,2) UNSIGNED", {"'99999999.99'", "0"}},
        {"FLOAT",
         {"-0e0", "3.4028234663852886e38", "-1.1754943508222875e-38", "1.401298464324817e-45", "1234567.875",
          "0.1e0"}},
        {"FLOAT(15,2)", {"1234567.88", "-0.01"}},
        {"DOUBLE",
         {"-0e0", "1.7976931348623157e308", "-4.9406564584124654e-324", "2.2250738585072014e-308",
          "0.30000000000000004"}},
        {"BIT(1)", {"b'1'", "b'0'"}},
        {"BIT(64)", {"b'1111111111111111111111111111111111111111111111111111111111111111'", "0", "b'1000'"}},
        {"YEAR", {"0", "1901", "2155"}},
        {"YEAR(2)", {"2000", "'0000'", "1970", "2069"}},
        {"DATE", {"'0000-00-00'", "'2001-02-29'", "'1000-01-01'", "'9999-12-31'", "'2024-02-00'"}},
        {"DATETIME(6)",
         {"'0000-00-00 00:00:00'", "'2001-02-29 23:59:59.999999'", "'9999-12-31 23:59:59.999999'"}},
        {"DATETIME", {"'1000-01-01 00:00:00'", "'2024-03-31 02:30:00'"}},
        {"TIME(3)", {"'-838:59:59.000'", "'838:59:59'", "'00:00:00.001'"}},
        {"TIMESTAMP(6) NULL",
         {"'1970-01-01 00:00:01'", "'2038-01-19 03:14:07.999999'", "'0000-00-00 00:00:00'",
          "'2024-03-31 01:30:00'"}},
        {"CHAR(8)%C", {"''", "'a '"}, true},
        {"VARCHAR(40)%C", {"''"}, true},
        {"TEXT%C", {"''"}, true},
        {"BINARY(4)", {"X'00FF0000'", "X'20202020'"}},
        {"VARBINARY(300)", {"X''", "X'00'"}},
        {"BLOB", {"X'" + test::AllBytesHex() + "'", "''"}},
        {"ENUM('','a','ø')%C", {"''", "'a'", "'ø'", "'no such'"}, true},
        {"ENUM('x','y')%C NOT NULL DEFAULT 'x'", {"'y'", "'q'"}, true},
        {"SET('a','b','c','ø')%C", {"'a,c'", "''", "'b,ø'", "'z'"}, true},
        {"JSON", {"'{\"a\": [1, 2.5, \"ø\"], \"b\": null}'", "'[]'"}},
        {"GEOMETRY",
         {"ST_GeomFromText('POINT(1 2)')", "ST_GeomFromText('LINESTRING(0 0,1 1,2 -0.5)', 4326)"}},
        {"POINT", {"ST_GeomFromText('POINT(-0 1e300)')"}},
        {"INET4", {"'0.0.0.0'", "'255.255.255.255'", "'10.0.0.1'"}},
        {"INET6", {"'::'", "'::ffff:10.0.0.1'", "'fe80::1:2'"}},
        {"UUID", {"'00000000-0000-0000-0000-000000000000'", "'123e4567-e89b-12d3-a456-426614174000'"}},
    };
    return kinds;
}

// A random table: its definition and the statements that fill it.
struct RandomTable {
    std::string name;
    std::string create;
    std::vector<std::string> inserts;
    std::vector<const ColumnKind*> kinds;  // of the columns c0, c1, ...
    bool virtualColumns = false;
};

class Generator {
  public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    RandomTable table(const std::string& name, int rows) {
        RandomTable t;
        t.name = name;
        const Charset& tableSet = pick(Charsets());
        std::string columns = "id INT NOT NULL PRIMARY KEY, updated TIMESTAMP(6) NULL";
        std::vector<const ColumnKind*>& kinds = t.kinds;
        const int count = 3 + static_cast<int>(random_() % 6);
        for (int c = 0; c < count; ++c) {
            const ColumnKind& kind = pick(Kinds());
            kinds.push_back(&kind);
            std::string set;
            if (kind.text && random_() % 3) {
                const Charset& s = pick(Charsets());
                set = std::string(" CHARACTER SET ") + s.name + " COLLATE " + pick(s.collations);
            }
            std::string type = kind.type;
            const std::size_t at = type.find("%C");
            if (at != std::string::npos)
                type.replace(at, 2, set);
            columns += ", c" + std::to_string(c) + " " + type;
            if (random_() % 8 == 0)
                columns += " INVISIBLE";
        }
        if (random_() % 2) {
            const bool isVirtual = random_() % 2;
            t.virtualColumns = isVirtual;
            columns += ", g BIGINT AS (id * 3 + 1) " + std::string(isVirtual ? "VIRTUAL" : "PERSISTENT");
        }
        if (random_() % 4 == 0)
            columns += ", hidden_note VARCHAR(10) INVISIBLE DEFAULT 'skjult'";
        const char* engines[] = {"InnoDB", "MyISAM", "Aria"};
        t.create = "CREATE TABLE " + QuoteIdentifier(name) + " (" + columns +
                   ") ENGINE=" + engines[random_() % 3] + " DEFAULT CHARSET=" + tableSet.name;
        for (int r = 1; r <= rows; ++r)
            t.inserts.push_back(insert(t.name, kinds, r));
        return t;
    }

    // A row of random values for the id, with a random `updated` in the past.
    std::string insert(const std::string& table, const std::vector<const ColumnKind*>& kinds, int id) {
        std::string names = "id, updated";
        std::string values =
            std::to_string(id) + ", '2020-01-0" + std::to_string(1 + random_() % 9) + " 10:00:00'";
        for (std::size_t c = 0; c < kinds.size(); ++c) {
            names += ", c" + std::to_string(c);
            values += ", " + value(*kinds[c]);
        }
        return "INSERT INTO " + QuoteIdentifier(table) + " (" + names + ") VALUES (" + values + ")";
    }

    // New values in a row and a later `updated`.
    std::string update(const RandomTable& t, int id) {
        std::string sql = "UPDATE " + QuoteIdentifier(t.name) + " SET updated='2025-06-01 12:00:00.5'";
        for (std::size_t c = 0; c < t.kinds.size(); ++c)
            sql += ", c" + std::to_string(c) + "=" + value(*t.kinds[c]);
        return sql + " WHERE id=" + std::to_string(id);
    }

    std::string value(const ColumnKind& kind) {
        if (random_() % 7 == 0 && kind.type.find("NOT NULL") == std::string::npos)
            return "NULL";
        if (kind.text && kind.type.find("ENUM") == std::string::npos &&
            kind.type.find("SET") == std::string::npos && random_() % 2)
            return pick(pick(Charsets()).values);
        return pick(kind.values);
    }

    template <typename T>
    const T& pick(const std::vector<T>& from) {
        return from[random_() % from.size()];
    }

  private:
    std::mt19937_64 random_;
};

// Fixed before anything was mended, so that none was chosen to pass.
constexpr std::uint64_t kSeeds[] = {1213, 4711, 20261213};
constexpr int kTablesPerSeed = 12;
constexpr int kRows = 6;

class RandomTables : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        std::string pattern = (fs::temp_directory_path() / "dvt-random-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static OperationResult run(Operation& op) {
        StopToken stop;
        OperationContext context(stop);
        return RunOperation(op, context);
    }

    fs::path folder;
};

TEST_F(RandomTables, EveryRouteGivesBackEveryValue) {
    for (const std::uint64_t seed : kSeeds) {
        ScratchDatabase source(test::CompanyRoot(), "dvr");
        SqlConnection& remote = source.admin();
        // As values such as the ENUM error value and invalid dates come to be.
        remote.execute("SET SESSION sql_mode='ALLOW_INVALID_DATES'");
        Generator generator(seed);
        std::vector<RandomTable> tables;
        for (int i = 0; i < kTablesPerSeed; ++i) {
            RandomTable t = generator.table("t" + std::to_string(i), kRows);
            remote.execute(t.create);
            for (const std::string& insert : t.inserts)
                remote.execute(insert);
            tables.push_back(std::move(t));
        }
        // Every value as bytes and, without VIRTUAL columns (whose CHECKSUM TABLE can differ after
        // any copy, the server's own INSERT ... SELECT included), the checksum.
        auto check = [&](SqlConnection& target, const RandomTable& t, const std::string& route,
                         const std::string& error) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + route + ", table:\n" + t.create);
            ASSERT_EQ(error, "");
            EXPECT_EQ(test::RowBytes(target, t.name), test::RowBytes(remote, t.name));
            if (!t.virtualColumns) {
                EXPECT_EQ(test::Checksum(target, t.name), test::Checksum(remote, t.name));
            }
        };
        auto failure = [](const OperationResult& result) { return result.done() ? "" : OutcomeText(result); };

        // A dump loaded back with the stock client.
        ScratchDatabase loaded(test::WorkstationRoot(), "dvl");
        for (const RandomTable& t : tables) {
            // A folder of its own for each run: a folder that holds a dump's manifest is refused.
            const fs::path into = folder / ("dump-" + std::to_string(seed) + "-" + t.name);
            fs::create_directories(into);
            DumpOperation dump(source.options(), {t.name}, into.string());
            std::string error = failure(run(dump));
            if (error.empty())
                error = test::LoadWithClient(loaded.options(), loaded.name(),
                                             (into / (t.name + ".sql")).string());
            check(loaded.admin(), t, "dump", error);
        }

        // A copy to the workstation's server and a replication into an empty table, each into a
        // table of the same definition.
        test::LocalDatabase local(source.name());
        LocalTarget target;
        target.settings = LocalServerSettingsOf(test::WorkstationRoot());
        target.database = source.name();
        target.options = LocalServerOptions(target.settings, test::RootPassword(), source.name());
        for (const RandomTable& t : tables) {
            local.admin().execute(
                remote.queryAll("SHOW CREATE TABLE " + QuoteIdentifier(t.name)).rows.at(0).at(1).value());
            LocalCopyOperation copy(source.options(), target, {t.name}, {});
            check(local.admin(), t, "copy-local", failure(run(copy)));
            local.admin().execute("TRUNCATE TABLE " + QuoteIdentifier(t.name));
            ReplicationOperation replication(source.options(), target, {t.name});
            check(local.admin(), t, "replicate into an empty table", failure(run(replication)));
        }

        // Again after changes: rows changed later and new rows.
        for (const RandomTable& t : tables) {
            remote.execute(generator.update(t, 2));
            remote.execute(generator.update(t, 5));
            remote.execute(generator.insert(t.name, t.kinds, kRows + 1));
            ReplicationOperation replication(source.options(), target, {t.name});
            check(local.admin(), t, "replicate after changes", failure(run(replication)));
        }
    }
}

}  // namespace
}  // namespace dravn
