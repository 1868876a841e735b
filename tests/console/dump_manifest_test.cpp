// What makes a dump folder provable: one point in time across its tables while writers go on,
// the manifest with hashes, counts and row digests, owner-only files, compressed files, dated
// folders and the removal of old ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#define XXH_INLINE_ALL  // the reference hash without linking the library
#include <xxhash.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/dump_manifest.h"
#include "console/dump_retention.h"
#include "console/point_in_time.h"
#include "console/row_digest.h"
#include "console/table_dump.h"
#include "exact_rows.h"
#include "support/test_files.h"

namespace dravn {
namespace {

namespace fs = std::filesystem;
using test::CompanyRoot;
using test::ScratchDatabase;

using test::ReadFile;

int Shell(const std::string& command) {
    return std::system(command.c_str());
}

TEST(RowDigest, IgnoresOrderAndKeepsDuplicatesAndNullsApart) {
    const SqlRow a{std::string("1"), std::nullopt};
    const SqlRow b{std::string("1"), std::string()};
    const SqlRow c{std::string("1\0", 2), std::string()};
    const SqlRow large{std::string(70000, 'x'), std::string("1")};  // hashed in parts
    for (DigestKind kind : {DigestKind::Xxh3Sum, DigestKind::Sha256Sum}) {
        SCOPED_TRACE(kind == DigestKind::Xxh3Sum ? "xxh3" : "sha256");
        auto digest = [kind](const std::vector<SqlRow>& rows) {
            RowDigest d(kind);
            d.add(rows);
            return d.hex();
        };
        EXPECT_EQ(digest({a, b, c, large}), digest({c, large, a, b}));
        EXPECT_NE(digest({a, a}), digest({}));  // duplicates never cancel out
        EXPECT_NE(digest({a, a}), digest({a}));
        EXPECT_NE(digest({a}), digest({b}));  // NULL is not ''
        EXPECT_NE(digest({b}), digest({c}));
        // Values split differently between columns differ (the lengths are hashed too).
        EXPECT_NE(digest({{std::string("ab"), std::string("c")}}),
                  digest({{std::string("a"), std::string("bc")}}));
        EXPECT_EQ(DigestKindOf(digest({a})), kind);
        // Rows digested apart and merged give the digest of all of them.
        RowDigest first(kind), second(kind);
        first.add(std::vector<SqlRow>{a, large});
        second.add(std::vector<SqlRow>{b, c});
        first.merge(second);
        EXPECT_EQ(first.hex(), digest({a, b, c, large}));
        EXPECT_EQ(first.rows(), 4u);
    }
    EXPECT_EQ(RowDigest(DigestKind::Sha256Sum).hex(), std::string(64, '0'));
    EXPECT_EQ(RowDigest().hex(), "xxh3:" + std::string(32, '0'));
}

// The digest's bytes are fixed: manifests written today must verify with later versions.
TEST(RowDigest, RowHashesAreTheDocumentedOnes) {
    // One row ('ab', NULL): flag 0, length 2, "ab"; flag 1, length 0.
    const std::string row =
        std::string("\0\x02\0\0\0\0\0\0\0ab", 11) + std::string("\x01\0\0\0\0\0\0\0\0", 9);
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(row.data(), row.size()));
    RowDigest d;
    d.add(SqlRow{std::string("ab"), std::nullopt});
    EXPECT_EQ(d.hex(), "xxh3:" + HexOf(canonical.digest, 16));
    RowDigest sha(DigestKind::Sha256Sum);
    sha.add(SqlRow{std::string("ab"), std::nullopt});
    Sha256 expected;
    expected.add(row);
    EXPECT_EQ(sha.hex(), expected.finishHex());
    EXPECT_EQ(DigestKindOf("xxh3:" + std::string(31, 'a')), std::nullopt);
    EXPECT_EQ(DigestKindOf(std::string(64, 'A')), std::nullopt);
}

TEST(PointInTime, SnapshotOnlyWhenEveryBaseTableIsTransactional) {
    const std::vector<PointInTimeTable> innodb{{"orders", false, true}, {"v", true, false}};
    PointInTimePlan plan = PlanPointInTime(innodb, false);
    EXPECT_EQ(plan.mode, PointInTimeMode::Snapshot);
    EXPECT_EQ(plan.begin.back(), "START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY");
    EXPECT_EQ(plan.end, std::vector<std::string>{"COMMIT"});

    const std::vector<PointInTimeTable> mixed{
        {"orders", false, true}, {"lo`g", false, false}, {"v", true, false}};
    plan = PlanPointInTime(mixed, false);
    EXPECT_EQ(plan.mode, PointInTimeMode::Locks);
    EXPECT_EQ(plan.begin, std::vector<std::string>{
                              "LOCK TABLES `orders` READ LOCAL, `lo``g` READ LOCAL, `v` READ LOCAL"});
    EXPECT_EQ(plan.end, std::vector<std::string>{"UNLOCK TABLES"});

    // Other connections reading under the locks would see concurrent inserts: plain READ.
    plan = PlanPointInTime(mixed, false, PointInTimeReaders::Several);
    EXPECT_EQ(plan.begin, std::vector<std::string>{"LOCK TABLES `orders` READ, `lo``g` READ, `v` READ"});

    plan = PlanPointInTime(mixed, true);
    EXPECT_EQ(plan.mode, PointInTimeMode::None);
    EXPECT_TRUE(plan.begin.empty());
}

TEST(DumpManifest, TextRoundTripsOddNamesAndRefusesBrokenLines) {
    DumpManifest m;
    m.started = "2026-12-13T02:30:00Z";
    m.server = "db.firma.no";
    m.database = "firma";
    m.pointInTime = "locks";
    m.tables = {{"ord\ters\n\\x", "ord\ters\n\\x.sql", std::string(64, 'a'), 3, std::string(64, '0'), false},
                {"v", "v.sql", std::string(64, 'b'), 0, std::string(64, '0'), true}};
    const std::string text = ManifestText(m);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
    EXPECT_EQ(ParseManifest(text), m);
    EXPECT_EQ(ChecksumsText(m),
              "\\" + std::string(64, 'a') + "  ord\ters\\n\\\\x.sql\n" + std::string(64, 'b') + "  v.sql\n");
    for (const std::string& broken :
         {std::string("not a manifest\n"),
          text + "table\tt\tt.sql\tnothex\t1\t" + std::string(64, '0') + "\ttable\n",
          text + "table\tt\t../t.sql\t" + std::string(64, 'a') + "\t1\t" + std::string(64, '0') +
              "\ttable\n"})
        EXPECT_FALSE(ParseManifest(broken)) << broken;
}

class DumpFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        std::string pattern = (fs::temp_directory_path() / "dvt-manifest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (!folder.empty())
            fs::remove_all(folder);
    }
    OperationResult run(Operation& op) {
        StopToken stop;
        OperationContext context(stop);
        return RunOperation(op, context);
    }

    fs::path folder;
};

// The manifest names every file with its SHA-256 (which sha256sum accepts), its row count and the
// digest of the rows as the dump read them; the files are their owner's alone under umask 022,
// compressed or not, and a compressed file loads with the stock tools.
TEST_F(DumpFolder, ManifestHashesAndOwnerOnlyFiles) {
    ScratchDatabase source(CompanyRoot());
    test::FillExactRows(source.admin(), "exact");
    test::FillBlobRows(source.admin(), "docs", 30, 50 * 1024);
    const mode_t old = ::umask(022);
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "zstd" : "plain");
        const fs::path into = folder / (compressed ? "z" : "p");
        fs::create_directory(into);
        DumpSettings settings;
        settings.compressed = compressed;
        auto op = PlanDumpToFolder(source.options(), {"exact", "docs"}, into.string(), settings);
        const OperationResult result = run(*op);
        ASSERT_TRUE(result.done()) << OutcomeText(result);
        for (const auto& entry : fs::directory_iterator(into)) {
            struct stat info {};
            ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0600u) << entry.path();
        }
        EXPECT_EQ(Shell("cd '" + into.string() + "' && sha256sum --quiet --strict -c SHA256SUMS"), 0);
        const std::optional<DumpManifest> m = ReadManifest(into.string() + "/");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->database, source.name());
        EXPECT_EQ(m->pointInTime, "locks");  // MyISAM tables
        ASSERT_EQ(m->tables.size(), 2u);
        EXPECT_EQ(m->tables[0].file, compressed ? "exact.sql.zst" : "exact.sql");
        EXPECT_EQ(m->tables[0].rows, 5u);
        EXPECT_EQ(m->tables[1].rows, 30u);
        EXPECT_NE(m->tables[0].digest, m->tables[1].digest);
        // A second run into the same folder is refused and leaves the manifest as it was.
        const std::string before = ReadFile(into / kManifestName);
        auto again = PlanDumpToFolder(source.options(), {"exact"}, into.string(), settings);
        const OperationResult refused = run(*again);
        ASSERT_TRUE(refused.failed());
        EXPECT_NE(std::string(refused.error->what()).find("manifest"), std::string::npos);
        EXPECT_EQ(ReadFile(into / kManifestName), before);
    }
    ::umask(old);
    // The compressed file loads with zstdcat | mariadb to the same rows.
    ScratchDatabase target(test::WorkstationRoot());
    const std::string plain = (folder / "docs.sql").string();
    ASSERT_EQ(Shell("zstdcat -q '" + (folder / "z" / "docs.sql.zst").string() + "' > '" + plain + "'"), 0);
    ASSERT_EQ(test::LoadWithClient(target.options(), target.name(), plain), "");
    EXPECT_EQ(test::Checksum(target.admin(), "docs"), test::Checksum(source.admin(), "docs"));
}

// Two tables that a writer keeps consistent (every change moves an amount from one to the other
// in one transaction, under one write lock or in one statement) come back consistent from a dump
// taken while the writer runs: by one snapshot for InnoDB, under read locks for MyISAM, also when
// two connections read the tables in ranges (the moved amounts sit in the first range of one table
// and the last of the other).
TEST_F(DumpFolder, TablesKeptConsistentByAWriterDumpConsistently) {
    struct Variant {
        const char* name;
        const char* engine;
        bool ranges;
        const char* write;  // the change, in one statement, or with a lock or transaction around it
    };
    const char* kMove = "UPDATE a SET amount=amount-1 WHERE id=1; UPDATE b SET amount=amount+1 WHERE id=4000";
    const Variant variants[] = {
        {"InnoDB", "InnoDB", false, "START TRANSACTION; %; COMMIT"},
        {"MyISAM", "MyISAM", false, "LOCK TABLES a WRITE, b WRITE; %; UNLOCK TABLES"},
        {"MyISAM in ranges, locking writer", "MyISAM", true,
         "LOCK TABLES a WRITE, b WRITE; %; UNLOCK TABLES"},
        {"MyISAM in ranges, one statement", "MyISAM", true,
         "UPDATE a JOIN b ON a.id=1 AND b.id=4000 SET a.amount=a.amount-1, b.amount=b.amount+1"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const char* engine = v.engine;
        std::string write = v.write;
        if (const std::size_t at = write.find('%'); at != std::string::npos)
            write.replace(at, 1, kMove);
        ScratchDatabase source(CompanyRoot());
        SqlConnection& c = source.admin();
        for (const char* t : {"a", "b"}) {
            c.execute(std::string("CREATE TABLE ") + t +
                      " (id INT PRIMARY KEY, amount INT, filler VARCHAR(1000)) ENGINE=" + engine);
            c.execute(std::string("INSERT INTO ") + t + " SELECT seq, IF(seq=1 AND '" + t +
                      "'='a', 1000000, 0), REPEAT('x', 1000) FROM seq_1_to_4000");
        }
        std::atomic<bool> stop{false};
        std::atomic<int> moves{0};
        std::thread writer([&] {
            SqlConnection w;
            w.open(source.options());
            while (!stop) {
                w.executeScript(write);
                ++moves;
            }
        });
        while (moves < 20)
            std::this_thread::yield();
        const fs::path into = folder / v.name;
        fs::create_directory(into);
        DumpSettings settings;
        if (v.ranges) {
            settings.splitBytes = 1;
            settings.rangeBytes = 256 * 1024;
        }
        auto op = PlanDumpToFolder(source.options(), {"a", "b"}, into.string(), settings);
        const OperationResult result = run(*op);
        stop = true;
        writer.join();
        ASSERT_TRUE(result.done()) << OutcomeText(result);
        EXPECT_EQ(ReadManifest(into.string() + "/")->pointInTime,
                  std::string(engine) == "InnoDB" ? "snapshot" : "locks");

        ScratchDatabase target(test::WorkstationRoot());
        for (const char* file : {"a.sql", "b.sql"})
            ASSERT_EQ(test::LoadWithClient(target.options(), target.name(), (into / file).string()), "");
        EXPECT_EQ(
            target.admin().queryValue("SELECT (SELECT SUM(amount) FROM a) + (SELECT SUM(amount) FROM b)"),
            "1000000");
    }
}

// --dated writes into a new folder named after the database and the time; --keep then removes the
// oldest dated dumps of the same server and database only, never the new one, never a folder whose
// manifest names another database (even when its name begins the same), nor one without manifest.
TEST_F(DumpFolder, DatedFoldersAndKeep) {
    ScratchDatabase source(CompanyRoot());
    source.admin().execute("CREATE TABLE t (id INT PRIMARY KEY)");
    const std::string db = source.name();
    auto fake = [&](const std::string& name, const std::string& database, const std::string& started) {
        fs::create_directory(folder / name);
        DumpManifest m;
        m.server = source.options().server;
        m.database = database;
        m.started = started;
        WriteManifest((folder / name).string() + "/", m);
    };
    // Names that sort against their start times, so that only the manifest's time can order them.
    fake(db + "-old-a", db, "2020-01-02T00:00:00Z");
    fake(db + "-old-z", db, "2020-01-01T00:00:00Z");
    fake(db + "-2-other", db + "-2", "2019-01-01T00:00:00Z");
    fs::create_directory(folder / (db + "-2001-01-01T000000"));  // no manifest: not ours

    const mode_t old = ::umask(022);
    DumpSettings settings;
    settings.dated = true;
    settings.keep = 2;
    auto op = PlanDumpToFolder(source.options(), {"t"}, folder.string(), settings);
    const OperationResult result = run(*op);
    ::umask(old);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    const fs::path made = fs::path(op->runFolder()).parent_path();
    EXPECT_EQ(made.parent_path(), folder);
    EXPECT_TRUE(made.filename().string().starts_with(db + "-20")) << made;
    EXPECT_EQ(made.filename().string().size(), db.size() + 18);
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(op->removedFolders(), std::vector<std::string>{db + "-old-z"});
    for (const std::string& kept :
         {db + "-old-a", db + "-2-other", db + "-2001-01-01T000000", made.filename().string()})
        EXPECT_TRUE(fs::exists(folder / kept)) << kept;
    EXPECT_TRUE(fs::exists(made / "t.sql"));
}

}  // namespace
}  // namespace dravn
