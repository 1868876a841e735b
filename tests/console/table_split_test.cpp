// A large table read in ranges of its key on two connections: the ranges cover every key exactly
// once, the file holds the same rows as when one connection reads it, and a failure or a stop on
// either connection ends the dump without a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/dump_manifest.h"
#include "console/table_dump.h"
#include "console/table_split.h"
#include "exact_rows.h"
#include "support/test_files.h"

namespace dravn {
namespace {

namespace fs = std::filesystem;
using test::CompanyRoot;
using test::ScratchDatabase;

TEST(KeyRanges, CoverEveryKeyOnce) {
    struct Case {
        SqlValue min, max;
        std::size_t parts;
        std::vector<std::string> ranges;
    };
    const std::vector<Case> cases{
        {"1", "100", 4, {"`id`<26", "`id`>=26 AND `id`<51", "`id`>=51 AND `id`<76", "`id`>=76"}},
        {"-10", "9", 2, {"`id`<0", "`id`>=0"}},
        // The whole span of a signed and an unsigned BIGINT: the differences pass 64 bits.
        {"-9223372036854775808",
         "18446744073709551615",
         2,
         {"`id`<4611686018427387904", "`id`>=4611686018427387904"}},
        // Fewer keys than parts: one range a key.
        {"5", "7", 10, {"`id`<6", "`id`>=6 AND `id`<7", "`id`>=7"}},
        // Nothing to split: one range for the whole table.
        {"5", "5", 4, {""}},
        {std::nullopt, std::nullopt, 4, {""}},
        {"1", "100", 1, {""}},
        {"1.5", "100", 4, {""}},
        {"1", "123456789012345678901", 4, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min.value_or("NULL") + ".." + c.max.value_or("NULL"));
        EXPECT_EQ(KeyRanges("id", c.min, c.max, c.parts), c.ranges);
    }
    EXPECT_EQ(KeyRanges("a`b", "1", "2", 2), (std::vector<std::string>{"`a``b`<2", "`a``b`>=2"}));
}

class SplitDump : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        std::string pattern = (fs::temp_directory_path() / "dvt-split-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (!folder.empty())
            fs::remove_all(folder);
    }
    // Dumps the tables into a new folder; split: every table with a key in ranges of 64 KB.
    OperationResult dump(ScratchDatabase& source, const std::vector<std::string>& tables,
                         const std::string& name, bool split, OperationContext::ProgressSink sink = {}) {
        fs::create_directory(folder / name);
        DumpSettings settings;
        if (split) {
            settings.splitBytes = 1;
            settings.rangeBytes = 64 * 1024;
        }
        auto op = PlanDumpToFolder(source.options(), tables, (folder / name).string(), settings);
        OperationContext context(stop, std::move(sink));
        return RunOperation(*op, context);
    }

    fs::path folder;
    StopToken stop;
};

// The values of every class, keys from negative to positive with gaps, a table without a key:
// read in ranges they come out as when read whole, and load back exactly.
TEST_F(SplitDump, RangesGiveTheSameRowsAsOneRead) {
    ScratchDatabase source(CompanyRoot());
    SqlConnection& c = source.admin();
    test::FillExactRows(c, "exact");
    c.execute(
        "INSERT INTO exact (id, i_neg, lat, utf, blb, f) SELECT CAST(seq AS SIGNED) * 7 - 3001, seq, "
        "REPEAT('æ\\'', seq % "
        "50),"
        " REPEAT('€\\n', seq % 40), RANDOM_BYTES(seq % 300), seq / 3 FROM seq_1_to_2000");
    c.execute("CREATE TABLE nokey (n INT, s VARCHAR(20)) ENGINE=MyISAM");
    c.execute("INSERT INTO nokey SELECT seq % 5, 'x' FROM seq_1_to_3000");
    const std::vector<std::string> tables{"exact", "nokey"};
    ASSERT_TRUE(dump(source, tables, "whole", false).done());
    const OperationResult result = dump(source, tables, "ranges", true);
    ASSERT_TRUE(result.done()) << OutcomeText(result);

    const DumpManifest whole = *ReadManifest((folder / "whole").string() + "/");
    const DumpManifest ranges = *ReadManifest((folder / "ranges").string() + "/");
    ASSERT_EQ(ranges.tables.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ranges.tables[i].rows, whole.tables[i].rows);
        EXPECT_EQ(ranges.tables[i].digest, whole.tables[i].digest);
    }
    EXPECT_EQ(ranges.tables[0].rows, 2005u);
    // Each range begins a statement of its own: the split was used.
    const std::string text = test::ReadFile(folder / "ranges" / "exact.sql");
    std::size_t inserts = 0;
    for (std::size_t at = text.find("INSERT INTO"); at != std::string::npos;
         at = text.find("INSERT INTO", at + 1))
        ++inserts;
    EXPECT_GT(inserts, 4u);

    ScratchDatabase target(test::WorkstationRoot());
    for (const std::string& table : tables)
        ASSERT_EQ(test::LoadWithClient(target.options(), target.name(),
                                       (folder / "ranges" / (table + ".sql")).string()),
                  "");
    EXPECT_EQ(test::Checksum(target.admin(), "exact"), test::Checksum(c, "exact"));
    EXPECT_EQ(test::Fingerprint(target.admin(), "exact"), test::Fingerprint(c, "exact"));
    EXPECT_EQ(test::Checksum(target.admin(), "nokey"), test::Checksum(c, "nokey"));
}

// Connections killed by the server, or a stop, part-way through a table read in ranges: the run
// ends with its outcome and leaves no file of the table, neither whole nor temporary.
TEST_F(SplitDump, AFailureOrAStopOnEitherConnectionLeavesNoFile) {
    ScratchDatabase source(CompanyRoot());
    test::FillBlobRows(source.admin(), "docs", 3000, 4 * 1024);
    SqlConnection killer;
    killer.open(CompanyRoot());
    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "connections killed" : "stopped");
        stop.reset();
        const std::string name = kill ? "killed" : "stopped";
        const OperationResult result = dump(source, {"docs"}, name, true, [&](const OperationProgress& p) {
            if (p.item < 500)
                return;
            if (kill)
                test::KillConnectionsOf(killer, source.name(), {source.admin().connectionId()});
            else
                stop.requestStop();
        });
        EXPECT_TRUE(kill ? result.failed() : result.cancelled()) << OutcomeText(result);
        EXPECT_TRUE(fs::is_empty(folder / name));
    }
}

}  // namespace
}  // namespace dravn
