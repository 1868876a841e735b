// Dumps to a folder: files the stock client loads back to the same values, names that stay in the
// folder, and runs that fail or stop without leaving a file that looks complete.
#include "console/table_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exact_rows.h"
#include "row_bytes.h"
#include "support/scripted_interaction.h"
#include "support/test_files.h"

namespace dravn {
namespace {

namespace fs = std::filesystem;
using test::CompanyRoot;
using test::ScratchDatabase;

using test::ReadFile;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class TableDump : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        std::string pattern = (fs::temp_directory_path() / "dvt-dump-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The dumps go one level down, so that a file outside the folder would show.
        parent = pattern;
        folder = parent / "dumps";
        fs::create_directory(folder);
    }
    void TearDown() override {
        if (!parent.empty())
            fs::remove_all(parent);
    }
    // Every file below the parent folder, as paths relative to it.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(parent)) {
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), parent).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    OperationResult run(Operation& op, OperationContext::ProgressSink sink = {}) {
        OperationContext context(stop, std::move(sink));
        return RunOperation(op, context);
    }

    fs::path parent;
    fs::path folder;
    StopToken stop;
};

TEST(DumpFileName, KeepsEveryTableInsideTheFolderAndApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"orders", "orders.sql"}, {"../evil", "..@002fevil.sql"},
        {"a/b", "a@002fb.sql"},   {"a@002fb", "a@0040002fb.sql"},
        {"/", "@002f.sql"},
    };
    for (const auto& [table, file] : cases)
        EXPECT_EQ(DumpFileName(table), file) << table;
}

TEST_F(TableDump, TheStockClientLoadsTheValuesBackExactly) {
    ScratchDatabase source(CompanyRoot());
    test::FillExactRows(source.admin(), "exact");
    // About 4 MB of random bytes: several INSERT statements of about 1 MB.
    test::FillBlobRows(source.admin(), "docs", 40, 100 * 1024);
    source.admin().execute("CREATE VIEW v AS SELECT id, utf FROM exact");

    auto op = PlanDumpToFolder(source.options(), {"exact", "docs", "v"}, folder.string());
    const OperationResult result = run(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(files(),
              (std::vector<std::string>{"dumps/SHA256SUMS", "dumps/docs.sql", "dumps/dravn-manifest.txt",
                                        "dumps/exact.sql", "dumps/v.sql"}));
    EXPECT_EQ(result.summary, "Ferdige tabellar: exact, docs, v (i mappa " + folder.string() + "/)");

    const std::string exact = ReadFile(folder / "exact.sql");
    for (const char* part : {"SET NAMES utf8mb4;", "SET time_zone='+00:00';", "DROP TABLE IF EXISTS `exact`;",
                             "CREATE TABLE `exact` (", "INSERT INTO `exact` (`id`,`i_neg`,`big`,",
                             "X'000102030405", "1234567.9e0"}) {
        EXPECT_NE(exact.find(part), std::string::npos) << part;
    }
    EXPECT_TRUE(exact.ends_with("\n-- Dump fullført: 5 rader\n"));
    const std::string docs = ReadFile(folder / "docs.sql");
    EXPECT_GE(Count(docs, "INSERT INTO `docs`"), 6u);
    EXPECT_LE(Count(docs, "INSERT INTO `docs`"), 10u);
    const std::string view = ReadFile(folder / "v.sql");
    EXPECT_NE(view.find("VIEW `v` AS select"), std::string::npos);
    EXPECT_EQ(view.find("INSERT"), std::string::npos);

    // Loaded into an empty database of a server in another time zone.
    ScratchDatabase target(test::WorkstationRoot());
    for (const char* file : {"exact.sql", "docs.sql", "v.sql"})
        ASSERT_EQ(test::LoadWithClient(target.options(), target.name(), (folder / file).string()), "")
            << file;
    for (const char* table : {"exact", "docs"})
        EXPECT_EQ(test::Checksum(target.admin(), table), test::Checksum(source.admin(), table)) << table;
    EXPECT_EQ(test::Fingerprint(target.admin(), "exact"), test::Fingerprint(source.admin(), "exact"));
    EXPECT_EQ(target.admin().queryValue("SELECT COUNT(*) FROM v"), "5");
}

// Values that a route through text would change: the ENUM error value beside a '' member, SET,
// bytes of East Asian character sets without a Unicode mapping, YEAR(2), invalid dates.
TEST_F(TableDump, ValuesThatTextWouldChangeLoadBackExactly) {
    ScratchDatabase source(CompanyRoot());
    std::vector<std::string> tables;
    for (const test::ValueClass& v : test::ValueClasses()) {
        test::CreateValueClass(source.admin(), v, v.name);
        tables.push_back(v.name);
    }
    auto op = PlanDumpToFolder(source.options(), tables, folder.string());
    const OperationResult result = run(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);

    ScratchDatabase target(test::WorkstationRoot());
    for (const std::string& table : tables) {
        SCOPED_TRACE(table);
        ASSERT_EQ(test::LoadWithClient(target.options(), target.name(), (folder / (table + ".sql")).string()),
                  "");
        EXPECT_EQ(test::RowBytes(target.admin(), table), test::RowBytes(source.admin(), table));
        EXPECT_EQ(test::Checksum(target.admin(), table), test::Checksum(source.admin(), table));
    }
}

// A row that would take a statement past 1 MB starts a new one, so a large row never drags the
// rows before it into a statement the loading side refuses; a row whose statement alone is over
// 16 MiB is named in a note, and the file loads with a larger packet as the README says.
TEST_F(TableDump, AStatementEndsBeforeARowThatWouldTakeItPastTheLimit) {
    ScratchDatabase source(CompanyRoot());
    source.admin().execute("CREATE TABLE docs (id INT PRIMARY KEY, data LONGBLOB)");
    source.admin().execute(
        "INSERT INTO docs VALUES (1, X'01'), (2, REPEAT(X'AB', 300 * 1024)), (3, REPEAT(X'CD', 300 * 1024)),"
        " (4, X'02'), (5, REPEAT(X'EF', 9 * 1024 * 1024)), (6, X'03')");
    auto op = PlanDumpToFolder(source.options(), {"docs"}, folder.string());
    const OperationResult result = run(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_TRUE(result.notes[0].starts_with("Tabellen docs: rada id=5 gir ei INSERT-setning på 19 MiB"))
        << result.notes[0];

    // The rows of each statement by id: 1 and 2 fit together, 3 would take them past 1 MB.
    std::vector<std::string> statements;
    std::istringstream lines(ReadFile(folder / "docs.sql"));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("INSERT"))
            statements.emplace_back();
        else if (line.starts_with("(") && !statements.empty())
            statements.back() += line.substr(1, line.find(',') - 1);
    }
    EXPECT_EQ(statements, (std::vector<std::string>{"12", "34", "5", "6"}));

    ScratchDatabase target(test::WorkstationRoot());
    ASSERT_EQ(test::LoadWithClient(target.options(), target.name(), (folder / "docs.sql").string(),
                                   "--max-allowed-packet=1G"),
              "");
    EXPECT_EQ(test::Checksum(target.admin(), "docs"), test::Checksum(source.admin(), "docs"));
}

TEST_F(TableDump, TableNamesNeverMakeAPathOutsideTheFolder) {
    ScratchDatabase source(CompanyRoot());
    for (const char* name : {"../evil", "a/b"})
        source.admin().execute("CREATE TABLE " + QuoteIdentifier(name) + " (id INT)");
    auto op = PlanDumpToFolder(source.options(), {"../evil", "a/b"}, folder.string());
    ASSERT_TRUE(run(*op).done());
    EXPECT_EQ(files(), (std::vector<std::string>{"dumps/..@002fevil.sql", "dumps/SHA256SUMS",
                                                 "dumps/a@002fb.sql", "dumps/dravn-manifest.txt"}));
}

// Names that need quoting, a line break among them, stay names in the file: the stock client
// loads it back to the same table and runs nothing that a name spells.
TEST_F(TableDump, NamesThatNeedQuotingLoadBackAsNames) {
    ScratchDatabase source(CompanyRoot());
    const std::string table = "order lines\nCREATE TABLE injected (id INT);\n-- `x` \\ ;";
    const std::string column = "select `a`\n; 'b' \\";
    source.admin().execute("CREATE TABLE " + QuoteIdentifier(table) + " (id INT PRIMARY KEY, " +
                           QuoteIdentifier(column) + " VARCHAR(20))");
    source.admin().execute("INSERT INTO " + QuoteIdentifier(table) + " VALUES (1, 'verdi'), (2, NULL)");

    auto op = PlanDumpToFolder(source.options(), {table}, folder.string());
    const OperationResult result = run(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);

    ScratchDatabase target(test::WorkstationRoot());
    ASSERT_EQ(test::LoadWithClient(target.options(), target.name(), (folder / DumpFileName(table)).string()),
              "");
    const std::string values = "SELECT GROUP_CONCAT(id, '=', IFNULL(" + QuoteIdentifier(column) +
                               ", 'N') ORDER BY id) FROM " + QuoteIdentifier(table);
    EXPECT_EQ(target.admin().queryValue(values), "1=verdi,2=N");
    EXPECT_EQ(target.admin().tableNames(), (std::vector<std::string>{table}));
}

TEST_F(TableDump, ACancelledFolderChoiceWritesNothing) {
    test::ScriptedInteraction ui;  // the folder chooser answers "" (cancelled)
    EXPECT_EQ(PlanDump(ui, CompanyRoot("x"), {"orders"}, folder.string()), nullptr);

    ui.folderAnswers.push_back(folder.string() + "/");
    auto op = PlanDump(ui, CompanyRoot("x"), {"orders"}, folder.string());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->plannedSteps(), (std::vector<std::string>{folder.string() + "/orders.sql"}));
}

// A dump that ends part-way through a table, by a lost connection or a stop request: the tables
// before it are written, its own file is neither written nor half written (an older file of the
// name stays as it was), and no temporary file is left.
TEST_F(TableDump, AFailedOrStoppedDumpLeavesNoHalfFile) {
    ScratchDatabase source(CompanyRoot());
    test::FillExactRows(source.admin(), "exact");
    test::FillBlobRows(source.admin(), "docs", 3000, 10 * 1024);
    SqlConnection killer;
    killer.open(CompanyRoot());

    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "connection killed" : "stop requested");
        stop.reset();
        std::ofstream(folder / "docs.sql") << "older dump";
        fs::remove(folder / "exact.sql");
        auto op = PlanDumpToFolder(source.options(), {"exact", "docs"}, folder.string());
        // Each file is told as soon as it is in place, so a run that ends later still names it.
        std::vector<std::string> written;
        op->setFileWritten([&written](const std::string& path) { written.push_back(path); });
        const OperationResult result = run(*op, [&](const OperationProgress& p) {
            if (p.stepLabel != "docs" || p.item == 0)
                return;
            if (kill)
                test::KillConnectionsOf(killer, source.name(), {source.admin().connectionId()});
            else
                stop.requestStop();
        });
        if (kill) {
            ASSERT_TRUE(result.failed());
            // The table, then the library's own text of what went wrong.
            const std::string error = result.error->what();
            EXPECT_TRUE(error.starts_with("Tabellen docs: ") && error.size() > 20) << error;
        } else {
            ASSERT_TRUE(result.cancelled());
            EXPECT_LT(result.reached.item, 3000);
        }
        EXPECT_EQ(result.summary, "Ferdige tabellar: exact (i mappa " + folder.string() + "/)");
        EXPECT_EQ(written, (std::vector<std::string>{folder.string() + "/exact.sql"}));
        EXPECT_EQ(files(), (std::vector<std::string>{"dumps/docs.sql", "dumps/exact.sql"}));
        EXPECT_EQ(ReadFile(folder / "docs.sql"), "older dump");
    }
}

}  // namespace
}  // namespace dravn
