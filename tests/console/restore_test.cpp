// Restores from dump folders and their verification: the tables come back as they were at the
// dump, all swapped in at once; whatever goes wrong leaves the existing tables as they were and
// nothing behind on the server; a file is only ever read as the statements a dump writes.
#include "console/restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "console/dump_file_reader.h"
#include "console/dump_loader.h"
#include "console/table_dump.h"
#include "console/verify.h"
#include "exact_rows.h"
#include "support/scripted_interaction.h"
#include "support/test_files.h"

namespace dravn {
namespace {

namespace fs = std::filesystem;
using test::CompanyRoot;
using test::ScratchDatabase;
using test::WorkstationRoot;

using test::ReadFile;
using test::WriteFile;

// The tables of the database whose names carry a restore's temporary suffix.
std::vector<std::string> Leftovers(SqlConnection& db) {
    std::vector<std::string> found;
    for (const std::string& name : db.tableNames())
        if (name.find("_dv6r") != std::string::npos)
            found.push_back(name);
    return found;
}

class Restore : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        std::string pattern = (fs::temp_directory_path() / "dvt-restore-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (!folder.empty())
            fs::remove_all(folder);
    }
    OperationResult run(Operation& op, OperationContext::ProgressSink sink = {}) {
        OperationContext context(stop, std::move(sink));
        return RunOperation(op, context);
    }
    // Dumps the tables of the source into a new folder below `folder`.
    fs::path dump(ScratchDatabase& source, const std::vector<std::string>& tables, const std::string& name,
                  DumpSettings settings = {}) {
        const fs::path into = folder / name;
        fs::create_directory(into);
        auto op = PlanDumpToFolder(source.options(), tables, into.string(), settings);
        const OperationResult result = run(*op);
        EXPECT_TRUE(result.done()) << OutcomeText(result);
        return into;
    }
    OperationResult restore(const ConnectOptions& target, const fs::path& from,
                            const std::vector<std::string>& tables = {},
                            OperationContext::ProgressSink sink = {}) {
        test::ScriptedInteraction ui;
        ui.yesNoAnswers.push_back(true);
        auto op = PlanRestore(ui, target, ReadDumpFolder(from.string()), tables);
        EXPECT_NE(op, nullptr);
        return run(*op, std::move(sink));
    }

    fs::path folder;
    StopToken stop;
};

// To write the fixture anew from the current version:
//   restore_test --gtest_also_run_disabled_tests --gtest_filter=*WriteFixture*
TEST_F(Restore, DISABLED_WriteFixture) {
    ScratchDatabase source(CompanyRoot());
    test::FillExactRows(source.admin(), "exact");
    source.admin().execute("CREATE TABLE dup (n INT, s VARCHAR(5)) ENGINE=InnoDB");
    source.admin().execute("INSERT INTO dup VALUES (1,'a'), (1,'a'), (2,NULL)");
    const fs::path target = fs::path(DRAVN_TEST_FIXTURES) / "restore_v2";
    fs::remove_all(target);
    fs::create_directories(target);
    auto op = PlanDumpToFolder(source.options(), {"exact", "dup"}, target.string());
    ASSERT_TRUE(run(*op).done());
}

// Folders written by this version and the one before (kept in the tests) load to the exact values,
// with their manifests (and verify) and, as an earlier version's folder, without them.
TEST_F(Restore, TheKeptFixtureLoadsExactlyWithAndWithoutManifest) {
    ScratchDatabase expected(CompanyRoot());
    test::FillExactRows(expected.admin(), "exact");
    // v1: row digests summed from SHA-256; v2: from XXH3-128.
    for (const char* version : {"restore_v1", "restore_v2"})
        for (bool withManifest : {true, false}) {
            SCOPED_TRACE(std::string(version) + (withManifest ? " with manifest" : " without manifest"));
            const fs::path fixture = fs::path(DRAVN_TEST_FIXTURES) / version;
            const fs::path from = folder / (std::string(version) + (withManifest ? "with" : "without"));
            fs::create_directory(from);
            for (const auto& entry : fs::directory_iterator(fixture))
                if (withManifest || entry.path().extension() == ".sql")
                    fs::copy_file(entry.path(), from / entry.path().filename());
            ScratchDatabase target(WorkstationRoot());
            const OperationResult result = restore(target.options(), from);
            ASSERT_TRUE(result.done()) << OutcomeText(result);
            EXPECT_EQ(test::Checksum(target.admin(), "exact"), test::Checksum(expected.admin(), "exact"));
            EXPECT_EQ(test::Fingerprint(target.admin(), "exact"),
                      test::Fingerprint(expected.admin(), "exact"));
            EXPECT_EQ(
                target.admin().queryValue("SELECT GROUP_CONCAT(n, IFNULL(s, 'N') ORDER BY n, s) FROM dup"),
                "1a,1a,2N");
            if (withManifest) {
                // Each version's digests are computed again in their own kind.
                auto verify = PlanVerify(WorkstationRoot(), from.string());
                ASSERT_TRUE(run(*verify).done());
                EXPECT_TRUE(verify->allOk());
            }
        }
}

// A dump, changes to its tables (rows changed, added and removed, a table dropped), a restore:
// the tables are those of the dump's moment again, and nothing of the run is left behind.
TEST_F(Restore, BringsTheTablesBackToTheDumpsMoment) {
    ScratchDatabase db(CompanyRoot());
    test::FillExactRows(db.admin(), "exact");
    test::FillBlobRows(db.admin(), "docs", 300, 20 * 1024);
    const std::string exactSum = test::Checksum(db.admin(), "exact");
    const std::string docsSum = test::Checksum(db.admin(), "docs");
    const std::string fingerprint = test::Fingerprint(db.admin(), "exact");
    const fs::path from = dump(db, {"exact", "docs"}, "d");

    db.admin().execute("UPDATE exact SET utf='endra' WHERE id=1");
    db.admin().execute("DELETE FROM exact WHERE id=3");
    db.admin().execute("INSERT INTO exact (id) VALUES (99)");
    db.admin().execute("DROP TABLE docs");
    std::vector<std::string> steps;
    const OperationResult result =
        restore(db.options(), from, {}, [&](const OperationProgress& p) { steps.push_back(p.stepLabel); });
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(result.summary,
              "Lagde inn att i databasa " + db.name() + ": exact (5 rader), docs (300 rader)");
    EXPECT_NE(std::find(steps.begin(), steps.end(), "docs"), steps.end());
    EXPECT_EQ(test::Checksum(db.admin(), "exact"), exactSum);
    EXPECT_EQ(test::Checksum(db.admin(), "docs"), docsSum);
    EXPECT_EQ(test::Fingerprint(db.admin(), "exact"), fingerprint);
    EXPECT_EQ(ReadTableDigest(db.admin(), "exact", DigestKind::Xxh3Sum).digest,
              ReadDumpFolder(from.string()).manifest->tables[0].digest);
    EXPECT_EQ(Leftovers(db.admin()), std::vector<std::string>{});
}

// Tables that load at once are reported on the run's own thread, one step after the other in the
// folder's order, each up to its last row.
TEST_F(Restore, TablesLoadingAtOnceAreReportedInOrderOnTheRunsThread) {
    ScratchDatabase db(CompanyRoot());
    db.admin().execute("CREATE TABLE a (id INT PRIMARY KEY)");
    db.admin().execute("INSERT INTO a SELECT seq FROM seq_1_to_3");
    test::FillBlobRows(db.admin(), "b", 400, 10 * 1024);
    test::FillBlobRows(db.admin(), "c", 20, 1024);
    const fs::path from = dump(db, {"a", "b", "c"}, "d");
    std::vector<std::pair<int, std::string>> steps;
    std::map<std::string, std::int64_t> lastItem;
    bool elsewhere = false;
    const std::thread::id runThread = std::this_thread::get_id();
    const OperationResult result = restore(db.options(), from, {}, [&](const OperationProgress& p) {
        elsewhere = elsewhere || std::this_thread::get_id() != runThread;
        if (steps.empty() || steps.back() != std::pair(p.step, p.stepLabel))
            steps.emplace_back(p.step, p.stepLabel);
        lastItem[p.stepLabel] = p.item;
    });
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(steps, (std::vector<std::pair<int, std::string>>{{1, "a"}, {2, "b"}, {3, "c"}}));
    EXPECT_EQ(lastItem, (std::map<std::string, std::int64_t>{{"a", 3}, {"b", 400}, {"c", 20}}));
}

// Each kind of bad folder is refused before anything is swapped: the existing tables stay exactly
// as they were (also the one whose file was fine), and no table of the run is left.
TEST_F(Restore, DamagedFilesLeaveTheTablesAsTheyWere) {
    ScratchDatabase db(CompanyRoot());
    test::FillExactRows(db.admin(), "exact");
    test::FillBlobRows(db.admin(), "docs", 50, 2 * 1024);
    const fs::path good = dump(db, {"exact", "docs"}, "good");
    db.admin().execute("DELETE FROM exact WHERE id=1");
    db.admin().execute("DELETE FROM docs WHERE id<10");
    const std::string exactSum = test::Checksum(db.admin(), "exact");
    const std::string docsSum = test::Checksum(db.admin(), "docs");

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* said;  // part of the error
    };
    const std::string stockDump =
        "-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)\n"
        "DROP TABLE IF EXISTS `docs`;\nCREATE TABLE `docs` (id INT);\n";
    const Case cases[] = {
        {"one flipped byte",
         [](const fs::path& d) {
             std::string text = ReadFile(d / "docs.sql");
             text[text.size() / 2] ^= 0x01;
             WriteFile(d / "docs.sql", text);
         },
         "Tabellen docs: "},
        {"truncated",
         [](const fs::path& d) {
             const std::string text = ReadFile(d / "docs.sql");
             WriteFile(d / "docs.sql", text.substr(0, text.size() * 2 / 3));
         },
         "avkorta"},
        {"missing", [](const fs::path& d) { fs::remove(d / "docs.sql"); }, "manglar"},
        {"the stock tool's dump", [&](const fs::path& d) { WriteFile(d / "docs.sql", stockDump); },
         "mariadb DB < fil"},
        // Without a manifest only the statements themselves can refuse a file: a value that is
        // not a constant, or a statement a dump never writes.
        {"an expression for a value",
         [](const fs::path& d) {
             fs::remove(d / kManifestName);
             std::string text = ReadFile(d / "docs.sql");
             const std::size_t at = text.find("VALUES\n(1,");
             text.replace(at, 10, "VALUES\n((SELECT 1),");
             WriteFile(d / "docs.sql", text);
         },
         "ikkje er ein konstant"},
        {"a statement of another kind",
         [](const fs::path& d) {
             fs::remove(d / kManifestName);
             std::string text = ReadFile(d / "docs.sql");
             text.insert(text.find("ALTER TABLE"), "DROP DATABASE mysql;\n");
             WriteFile(d / "docs.sql", text);
         },
         "ei setning som ein dump ikkje skriv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path spoiled = folder / c.name;
        fs::copy(good, spoiled);
        c.spoil(spoiled);
        const OperationResult result = restore(db.options(), spoiled);
        ASSERT_TRUE(result.failed());
        EXPECT_NE(std::string(result.error->what()).find(c.said), std::string::npos) << result.error->what();
        EXPECT_EQ(test::Checksum(db.admin(), "exact"), exactSum);
        EXPECT_EQ(test::Checksum(db.admin(), "docs"), docsSum);
        EXPECT_EQ(Leftovers(db.admin()), std::vector<std::string>{});
    }
}

// A restore whose connections the server kills part-way, or that is stopped, leaves the tables as
// they were. Tables that a killed run left are dropped by the next run, but not those of a run
// that still holds its lock (another administrator's).
TEST_F(Restore, KilledOrStoppedRunsLeaveNothingOnceTheNextRunIsDone) {
    ScratchDatabase db(CompanyRoot());
    test::FillBlobRows(db.admin(), "docs", 2000, 10 * 1024);
    db.admin().execute("CREATE TABLE small (id INT PRIMARY KEY)");
    const fs::path from = dump(db, {"small", "docs"}, "d");
    db.admin().execute("DELETE FROM docs WHERE id>1000");
    db.admin().execute("INSERT INTO small VALUES (7)");
    const std::string docsSum = test::Checksum(db.admin(), "docs");
    SqlConnection killer;
    killer.open(CompanyRoot());

    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "connections killed" : "stopped");
        stop.reset();
        const OperationResult result = restore(db.options(), from, {}, [&](const OperationProgress& p) {
            if (p.stepLabel != "docs" || p.item < 200)
                return;
            if (kill)
                test::KillConnectionsOf(killer, db.name(), {db.admin().connectionId()});
            else
                stop.requestStop();
        });
        EXPECT_TRUE(kill ? result.failed() : result.cancelled()) << OutcomeText(result);
        EXPECT_EQ(test::Checksum(db.admin(), "docs"), docsSum);
        EXPECT_EQ(db.admin().queryValue("SELECT COUNT(*) FROM small"), "1");
    }

    // What a killed program leaves: tables of a run whose lock is gone, and of a run whose lock
    // another connection holds.
    SqlConnection other;
    other.open(db.options());
    ASSERT_EQ(
        other.queryValue("SELECT GET_LOCK(" + other.quote(RestoreLockName(db.name(), "0000beef")) + ", 0)"),
        "1");
    const std::string dead = RestoreNewName("docs", "0000dead");
    const std::string deadOld = RestoreOldName("small", "0000dead");
    const std::string alive = RestoreNewName("docs", "0000beef");
    for (const std::string& name : {dead, deadOld, alive})
        db.admin().execute("CREATE TABLE " + QuoteIdentifier(name) + " (id INT)");
    stop.reset();
    const OperationResult next = restore(db.options(), from, {"small"});
    ASSERT_TRUE(next.done()) << OutcomeText(next);
    EXPECT_EQ(db.admin().queryValue("SELECT COUNT(*) FROM small"), "0");
    EXPECT_EQ(Leftovers(db.admin()), std::vector<std::string>{alive});
}

// A row larger than the target's max_allowed_packet is named before anything is swapped.
TEST_F(Restore, ARowLargerThanThePacketIsNamed) {
    ScratchDatabase db(CompanyRoot());
    test::FillBlobRows(db.admin(), "docs", 3, 300 * 1024);
    const fs::path from = dump(db, {"docs"}, "d");
    DumpLoader loader(db.options(), 2, 256 * 1024);
    try {
        loader.load((from / "docs.sql").string(), "docs", "docs_copy", DigestKind::Xxh3Sum, {}, [] {});
        FAIL() << "loaded";
    } catch (const DumpFileError& e) {
        EXPECT_NE(std::string(e.what()).find("rad 1 i fila er"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("max_allowed_packet"), std::string::npos) << e.what();
    }
}

// verify names each table's state: ok, differs (an intact file that loads to other rows than the
// manifest says), damaged (a flipped byte) and missing; the scratch database is gone afterwards.
TEST_F(Restore, VerifyFindsEachKindOfDamage) {
    ScratchDatabase db(CompanyRoot());
    for (const char* t : {"a", "b", "c", "d"}) {
        db.admin().execute(std::string("CREATE TABLE ") + t + " (id INT PRIMARY KEY, s TEXT)");
        db.admin().execute(std::string("INSERT INTO ") + t + " SELECT seq, REPEAT('" + t +
                           "', seq) FROM seq_1_to_100");
    }
    const fs::path d = dump(db, {"a", "b", "c", "d"}, "d");
    std::string manifest = ReadFile(d / kManifestName);
    const DumpManifest m = *ParseManifest(manifest);
    manifest.replace(manifest.find(m.tables[1].digest), m.tables[1].digest.size(),
                     "xxh3:" + std::string(32, '1'));
    WriteFile(d / kManifestName, manifest);
    std::string c = ReadFile(d / "c.sql");
    c[c.size() / 2] ^= 0x20;
    WriteFile(d / "c.sql", c);
    fs::remove(d / "d.sql");

    auto op = PlanVerify(WorkstationRoot(), d.string());
    const OperationResult result = run(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    std::vector<std::string> states;
    for (const VerifiedTable& t : op->results())
        states.push_back(t.table + " " + t.state);
    EXPECT_EQ(states, (std::vector<std::string>{"a ok", "b differs", "c damaged", "d missing"}));
    EXPECT_FALSE(op->allOk());
    SqlConnection w;
    w.open(WorkstationRoot());
    EXPECT_EQ(w.queryValue("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=" +
                           w.quote(op->scratchDatabase())),
              "0");

    // A folder without manifest can be restored, not verified.
    fs::remove(d / kManifestName);
    EXPECT_THROW(PlanVerify(WorkstationRoot(), d.string()), std::runtime_error);
}

TEST(DumpLiterals, OnlyConstantsAreValues) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"NULL,", 4},
        {"'it''s \\' ok',", 13},
        {"_latin1 'x')", 11},
        {"_euckr X'FEF7'", 14},
        {"X'00ff'", 7},
        {"0x1F,", 4},
        {"b'0101'", 7},
        {"-12.5e-3)", 8},
        {"1234567.9e0", 11},
        {"X'0'", 0},
        {"NOW()", 0},
        {"(SELECT 1)", 0},
        {"NULLIF(1,2)", 0},
        {"'open", 0},
        {"1e", 0},
        {"@v", 0},
        {"0x1FG", 0},
        {"_latin1 NOW()", 0},
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(LiteralLength(text), length) << text;
}

}  // namespace
}  // namespace dravn
