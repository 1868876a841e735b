// Optimize, check and repair: the table list and the NoBlobOpt rule, one statement per table with
// the report of the single statement, progress and stop between tables, the typed repair text,
// and whether a report says error.
#include "console/maintenance.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scripted_interaction.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

// With noBlobOpt true, each name that contains "blob" anywhere is dropped, including "my_blobs",
// and the rest keep their input order. With false, the list passes through unchanged.
TEST(MaintenanceTables, NoBlobOptLeavesOutEveryNameWithBlob) {
    const std::vector<std::string> tables = {"document_blob", "accounts",    "document_blob_3",
                                             "my_blobs",      "order lines", "users"};
    EXPECT_EQ(ServerTableListStr(tables, true), "accounts,order lines,users");
    EXPECT_EQ(ServerTableListStr(tables, false),
              "document_blob,accounts,document_blob_3,my_blobs,order lines,users");
    // A list that the rule leaves empty gives an empty string, with no stray separator.
    EXPECT_EQ(ServerTableListStr({"document_blob"}, true), "");

    // The plan is built without a running server. It has one CHECK TABLE per kept name: the name
    // with a space is back-quoted and plain names stay bare.
    auto plan = PlanCheckTables(ConnectOptions{}, tables, true);
    EXPECT_EQ(
        plan->plannedSteps(),
        (std::vector<std::string>{"CHECK TABLE accounts", "CHECK TABLE `order lines`", "CHECK TABLE users"}));
    // With noBlobOpt false, the first step is the first input name, blob table included, so the
    // plan follows the list's order.
    EXPECT_EQ(PlanOptimizeTables(ConnectOptions{}, tables, false)->plannedSteps().at(0),
              "OPTIMIZE TABLE document_blob");
}

TEST(RepairText, APlainTableNameAndAtMostOneOfTheServersOptions) {
    // Accepted text is a bare table name plus at most one option. Leading and trailing blanks and
    // a tab as separator are allowed, and the option comes back upper-case. Statement separators,
    // comments, lists, back-quotes, qualified names, line breaks, unknown options and two options
    // all give nullopt.
    const std::pair<const char*, std::optional<RepairText>> cases[] = {
        {"users", RepairText{"users", ""}},
        {"users QUICK", RepairText{"users", "QUICK"}},
        {"  document_blob_1\textended  ", RepairText{"document_blob_1", "EXTENDED"}},
        {"users use_frm", RepairText{"users", "USE_FRM"}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"users; DROP TABLE accounts", std::nullopt},
        {"users,accounts", std::nullopt},
        {"users accounts", std::nullopt},
        {"users QUICK EXTENDED", std::nullopt},
        {"users FAST", std::nullopt},
        {"`users`", std::nullopt},
        {"db.users", std::nullopt},
        {"users\nQUICK", std::nullopt},
        {"users -- x", std::nullopt},
        {"users/*", std::nullopt},
    };
    // The typed text is streamed on failure so the failing case is named.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseRepairText(text), expected) << text;
    // An empty option adds nothing after the name; a given option follows it after one space.
    EXPECT_EQ(RepairStatement({"users", ""}), "REPAIR TABLE users");
    EXPECT_EQ(RepairStatement({"users", "USE_FRM"}), "REPAIR TABLE users USE_FRM");

    test::ScriptedInteraction ui;
    // Rejected text yields no plan, and the user gets exactly one message, built from the text as
    // typed.
    EXPECT_EQ(PlanRepairTable(ui, ConnectOptions{}, "users; DROP TABLE accounts"), nullptr);
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{InvalidRepairTextMessage("users; DROP TABLE accounts")}));
}

TEST(MaintenanceReport, ErrorOrCorruptOfABaseTableCounts) {
    // Only the column names matter here; each row below gives Table, Op, Msg_type and Msg_text in
    // that order.
    std::vector<SqlColumn> columns(4);
    const char* names[] = {"Table", "Op", "Msg_type", "Msg_text"};
    for (int i = 0; i < 4; ++i)
        columns[i].name = names[i];
    struct Case {
        const char* name;
        std::vector<SqlRow> rows;
        bool errors;
    };
    // A row of type Error counts, and so does "Corrupt" even in a status text. A view's "not BASE
    // TABLE" error, in either wording and even when followed by "Operation failed", does not
    // count, but it does not hide a real error on another table. No rows means no error.
    const Case cases[] = {
        {"all well",
         {{"d.a", "check", "status", "OK"}, {"d.b", "optimize", "note", "doing recreate"}},
         false},
        {"error", {{"d.a", "check", "status", "OK"}, {"d.b", "check", "Error", "Incorrect key file"}}, true},
        {"corrupt", {{"d.a", "check", "status", "Table is marked as crashed; Corrupt"}}, true},
        {"view, new text",
         {{"d.v", "optimize", "Error", "'d.v' is not of type 'BASE TABLE'"},
          {"d.v", "optimize", "status", "Operation failed"}},
         false},
        {"view, old text", {{"d.v", "optimize", "error", "'d.v' is not BASE TABLE"}}, false},
        {"a view and a broken table",
         {{"d.v", "repair", "Error", "'d.v' is not BASE TABLE"}, {"d.t", "repair", "error", "Corrupt"}},
         true},
        {"no rows", {}, false},
    };
    // The case name is streamed so a failing row set is identified.
    for (const Case& c : cases)
        EXPECT_EQ(ReportHasErrors(SqlResult{columns, c.rows}), c.errors) << c.name;
}

// A database with MyISAM and InnoDB tables, blob tables and a view.
class Maintenance : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        // Every test gets a fresh database, so the damage and repairs of one test do not reach
        // another.
        scratch = std::make_unique<test::ScratchDatabase>(test::CompanyRoot(), "dvt_maint");
        SqlConnection& db = scratch->admin();
        // This gives four MyISAM tables, an InnoDB table whose name has a space, and a view: six
        // names in all, two of them with blob. accounts is left with one deleted and one kept row.
        for (const char* statement :
             {"CREATE TABLE accounts (id int primary key, t text) ENGINE=MyISAM",
              "CREATE TABLE document_blob (id int primary key, b mediumblob) ENGINE=MyISAM",
              "CREATE TABLE document_blob_1 (id int primary key, b mediumblob) ENGINE=MyISAM",
              "CREATE TABLE `order lines` (id int primary key) ENGINE=InnoDB",
              "CREATE TABLE users (id int primary key, name varchar(20)) ENGINE=MyISAM",
              "CREATE VIEW active_users AS SELECT * FROM users",
              "INSERT INTO accounts VALUES (1,'a'),(2,'b')", "DELETE FROM accounts WHERE id=1",
              "INSERT INTO users VALUES (1,'kari')"})
            db.execute(statement);
        // The server's own list, view included, is the input to every plan in these tests.
        tables = db.tableNames();
    }
    // Runs the verb once over the whole filtered list, names quoted as in a statement and
    // comma-separated. Its rows are the reference that the per-table run must reproduce.
    std::vector<SqlRow> singleStatement(const std::string& verb, bool noBlobOpt) {
        std::string list;
        for (const std::string& t : MaintenanceTables(tables, noBlobOpt))
            list += (list.empty() ? "" : ",") + TableInStatement(t);
        return scratch->admin().queryAll(verb + " " + list).rows;
    }
    // Progress positions are recorded only when seen is given. The caller owns stop, so one token
    // can serve several runs.
    OperationResult run(Operation& op, StopToken& stop, std::vector<OperationProgress>* seen = nullptr) {
        OperationContext context(stop, [&](const OperationProgress& p) {
            if (seen)
                seen->push_back(p);
        });
        return RunOperation(op, context);
    }

    std::unique_ptr<test::ScratchDatabase> scratch;
    std::vector<std::string> tables;
};

TEST_F(Maintenance, OneStatementPerTableReportsWhatTheSingleStatementDoes) {
    for (bool noBlobOpt : {true, false}) {
        SCOPED_TRACE(noBlobOpt);
        const std::vector<std::string> expectedTables = MaintenanceTables(tables, noBlobOpt);
        // Of the six names, document_blob and document_blob_1 carry blob, so the rule leaves four.
        EXPECT_EQ(expectedTables.size(), noBlobOpt ? 4u : 6u);

        auto check = PlanCheckTables(scratch->options(), tables, noBlobOpt);
        StopToken stop;
        std::vector<OperationProgress> seen;
        ASSERT_TRUE(run(*check, stop, &seen).done());
        // Running CHECK table by table must give exactly the rows of the single statement, in the
        // same order.
        EXPECT_EQ(check->report().rows, singleStatement("CHECK TABLE", noBlobOpt));
        std::vector<std::string> labels;
        // Each position carries the full step count. Because the labels equal the filtered names,
        // there is exactly one progress report per table, in list order.
        for (const OperationProgress& p : seen) {
            EXPECT_EQ(p.steps, static_cast<int>(expectedTables.size()));
            labels.push_back(p.stepLabel);
        }
        EXPECT_EQ(labels, expectedTables);
        EXPECT_FALSE(ReportHasErrors(check->report()));
        // A clean check leaves the summary empty.
        EXPECT_EQ(check->summary(), "");

        // Optimizing twice reaches the state in which a table reports the same every time.
        singleStatement("OPTIMIZE TABLE", noBlobOpt);
        auto optimize = PlanOptimizeTables(scratch->options(), tables, noBlobOpt);
        ASSERT_TRUE(run(*optimize, stop).done());
        const SqlResult report = optimize->report();
        // The first single OPTIMIZE already settled the tables, so the per-table run and this
        // second single statement report the same rows.
        EXPECT_EQ(report.rows, singleStatement("OPTIMIZE TABLE", noBlobOpt));
        // The report keeps the server's four columns, with Msg_text last, as the report test above
        // expects.
        ASSERT_EQ(report.columns.size(), 4u);
        EXPECT_EQ(report.columns[3].name, "Msg_text");
        // The view's "not a base table" rows do not count as errors.
        EXPECT_FALSE(ReportHasErrors(report));
    }
}

TEST_F(Maintenance, StopsBetweenTablesWithTheReportSoFar) {
    auto check = PlanCheckTables(scratch->options(), tables, false);
    StopToken stop;
    // The stop is requested as step 2 begins. The operation looks at it before running that table,
    // so only the first table is checked.
    OperationContext context(stop, [&](const OperationProgress& p) {
        if (p.step == 2)
            stop.requestStop();
    });
    const OperationResult result = RunOperation(*check, context);
    EXPECT_TRUE(result.cancelled());
    // The reached position is step 2, where the stop took effect, even though only one table
    // produced rows.
    EXPECT_EQ(result.reached.step, 2);
    const SqlResult report = check->report();
    ASSERT_FALSE(report.rows.empty());
    // Each row's Table column is database.table of the first input name.
    for (const SqlRow& row : report.rows)
        EXPECT_EQ(row[0], scratch->name() + "." + tables[0]) << "only the first table was checked";
    // The summary counts the one reported table out of all six input names, since noBlobOpt is
    // false here.
    EXPECT_EQ(result.summary, "Rapporten gjeld 1 av 6 tabellar.");
}

TEST_F(Maintenance, RepairReportsTheServersRowsAndErrorsOfBaseTablesOnly) {
    struct Case {
        const char* typed;
        bool errors;
    };
    // A table with an option repairs cleanly, and a view's rows do not count. A name with no table
    // gives error rows, yet the run still ends done with a report.
    const Case cases[] = {{"accounts QUICK", false}, {"active_users", false}, {"missing_table", true}};
    for (const Case& c : cases) {
        test::ScriptedInteraction ui;
        auto repair = PlanRepairTable(ui, scratch->options(), c.typed);
        ASSERT_NE(repair, nullptr);
        StopToken stop;
        ASSERT_TRUE(run(*repair, stop).done()) << c.typed;
        const SqlResult report = repair->report();
        ASSERT_FALSE(report.rows.empty());
        // Whatever happened, the last row's Op column reads "repair".
        EXPECT_EQ(report.rows.back()[1], "repair");
        EXPECT_EQ(ReportHasErrors(report), c.errors) << c.typed;
    }
}

TEST_F(Maintenance, ACrashedTableIsReportedAndRepaired) {
    // Damage the key file of a MyISAM table behind the server's back (the test server runs here).
    SqlConnection& db = scratch->admin();
    // Flushing makes the server close the key file before it is changed on disk, so its open copy
    // does not mask or undo the damage.
    db.execute("FLUSH TABLES accounts");
    // The parts are joined without a separator, which relies on @@datadir ending in one.
    const std::string keyFile = db.queryValue("SELECT @@datadir").value() + scratch->name() + "/accounts.MYI";
    {
        // Opening for both reading and writing keeps the file from being truncated; only eight
        // bytes at a fixed offset are replaced. The scope closes the file before the server reads
        // it.
        std::fstream file(keyFile, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(file.is_open()) << keyFile;
        file.seekp(24);
        file.write("\xff\xff\xff\xff\xff\xff\xff\xff", 8);
    }
    StopToken stop;
    // accounts has no blob in its name, so noBlobOpt true still checks it.
    auto check = PlanCheckTables(scratch->options(), tables, true);
    ASSERT_TRUE(run(*check, stop).done());
    EXPECT_TRUE(ReportHasErrors(check->report()));

    test::ScriptedInteraction ui;
    auto repair = PlanRepairTable(ui, scratch->options(), "accounts");
    ASSERT_TRUE(run(*repair, stop).done());
    EXPECT_EQ(repair->report().rows.back(),
              (SqlRow{scratch->name() + ".accounts", "repair", "status", "OK"}));

    // A new plan is built for the check after the repair.
    check = PlanCheckTables(scratch->options(), tables, true);
    ASSERT_TRUE(run(*check, stop).done());
    EXPECT_FALSE(ReportHasErrors(check->report()));
    // The repair keeps the table's surviving row.
    EXPECT_EQ(db.queryValue("SELECT t FROM accounts"), "b");
}

}  // namespace
}  // namespace dravn
