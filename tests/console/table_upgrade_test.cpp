/*
 * Checks that the upgrade brings a database back to the full schema script: it creates missing
 * tables from their script statements, adds missing columns in script order and runs only what the
 * plan lists. Each fixture test starts from a scratch database built from the whole script and
 * damages it by dropping, renaming or altering something. It then calls UpgradeTables,
 * PlanTableUpgrade, AddMissingColumns or CreateTableFromScript. StatementLog records every
 * statement run, ScriptedInteraction records progress pairs and messages, and the resulting server
 * columns are compared with the script. Two standalone tests cover a connection with no database
 * chosen and a script statement that the server refuses.
 */
#include "console/table_upgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "console/table_state.h"
#include "console_fixture.h"
#include "schema/catalogue.h"
#include "support/scripted_interaction.h"

namespace dravn {
namespace {

// A database created from the whole script; each test damages it in its own way and upgrades.
class TableUpgradeTest : public ::testing::Test {
  protected:
    // DRAVN_REQUIRE_SERVERS comes first so nothing touches a server when none is available;
    // running the script's whole text then gives every test a complete database to damage.
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        scratch = std::make_unique<test::ScratchDatabase>(test::CompanyRoot(), "dvt_upgrade");
        db().executeScript(script.text());
    }
    SqlConnection& db() { return scratch->admin(); }

    // The database's table names are read at the time of the call, so damage done earlier in a
    // test is seen. log.runOn(db()) records each statement while running it on the fixture's
    // connection. The lambda only counts how often the refresh callback fires.
    std::vector<std::string> upgrade() {
        return UpgradeTables(db(), script, log.runOn(db()), ui, script.tableNames(), db().tableNames(),
                             [&] { ++refreshes; });
    }
    // These are the script's column names for one table in declaration order, which is the order
    // the server should report after an upgrade.
    std::vector<std::string> scriptColumns(const std::string& table) {
        std::vector<std::string> names;
        for (const ColumnLine& c : script.columnLines(table))
            names.push_back(c.name);
        return names;
    }

    std::unique_ptr<test::ScratchDatabase> scratch;
    SchemaScript script;
    test::ScriptedInteraction ui;
    test::StatementLog log;
    int refreshes = 0;
};

TEST_F(TableUpgradeTest, CompleteDatabaseRunsNoStatement) {
    std::vector<std::string> fields = upgrade();
    EXPECT_TRUE(log.statements.empty());
    // The refresh callback fires once even when nothing was missing.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(fields, scriptColumns("workpermit"));  // the last table's columns
    // With no work, progress opens at 0 of 0 and is reset to 0 of 0 at the end, and every wait
    // opened on the interaction was closed again.
    EXPECT_EQ(ui.progress, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"Ingen tabellar eller felt manglar: ingenting vart endra."}));
}

TEST_F(TableUpgradeTest, MissingTableIsCreatedFromTheScript) {
    db().execute("DROP TABLE team");
    std::vector<std::string> tablesWhenRefreshed;
    // This callback takes a snapshot of the server's tables instead of counting, which shows that
    // the refresh runs after team was created.
    UpgradeTables(db(), script, log.runOn(db()), ui, script.tableNames(), db().tableNames(),
                  [&] { tablesWhenRefreshed = db().tableNames(); });
    // Exactly the script's own CREATE statement for team is run, with no separate column
    // additions.
    EXPECT_EQ(log.statements, (std::vector<std::string>{script.tableStatement("team")}));
    EXPECT_TRUE(ListContains(tablesWhenRefreshed, "team"));
    EXPECT_EQ(db().fieldNames("team"), scriptColumns("team"));
    // One missing table traces as {0,1} before the step, {1,1} after it and {0,0} to clear.
    EXPECT_EQ(ui.progress, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {0, 0}}));
    // "tabell" is singular only for a count of 1; a count of 0 reads "tabellar", as the next test
    // shows.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Oppretta 1 tabell og la til 0 felt."}));
}

TEST_F(TableUpgradeTest, MissingColumnsAreAddedAfterTheirPredecessors) {
    // firstname and lastname are dropped together so that the second one's predecessor is itself
    // missing.
    db().execute("ALTER TABLE users DROP COLUMN firstname, DROP COLUMN lastname");
    // Neither extra columns, nor a column of another definition, nor a name in other letter case,
    // nor tables outside the script are touched.
    db().execute(
        "ALTER TABLE users ADD COLUMN legacy_note varchar(10), MODIFY realname varchar(200), "
        "CHANGE caseid CaseID int(11)");
    // A table outside the script must survive untouched.
    db().execute("CREATE TABLE varelager (id int)");
    // firstname goes after caseid, its script predecessor, even though the server now spells it
    // CaseID. lastname goes after firstname, which exists only once the first statement has run,
    // so the statements must run in this order.
    const std::vector<std::string> expectedStatements = {
        "ALTER TABLE users ADD COLUMN `firstname` varchar(70) DEFAULT NULL AFTER caseid",
        "ALTER TABLE users ADD COLUMN `lastname` varchar(70) DEFAULT NULL AFTER firstname"};
    // The plan, built before anything runs, already lists the same statements that the run later
    // logs.
    EXPECT_EQ(PlanTableUpgrade(db(), script, ui)->plannedSteps(), expectedStatements);
    upgrade();
    EXPECT_EQ(log.statements, expectedStatements);
    EXPECT_EQ(ui.messages.back(), "Oppretta 0 tabellar og la til 2 felt.");

    // Expected order: script order with CaseID renamed in place, and legacy_note last because the
    // test's own ALTER appended it.
    std::vector<std::string> expected = scriptColumns("users");
    std::replace(expected.begin(), expected.end(), std::string("caseid"), std::string("CaseID"));
    expected.push_back("legacy_note");
    EXPECT_EQ(db().fieldNames("users"), expected);
    // realname keeps its altered type, which shows that an existing column's definition is never
    // compared or changed.
    EXPECT_EQ(db().queryValue("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" +
                              scratch->name() + "' AND TABLE_NAME='users' AND COLUMN_NAME='realname'"),
              "varchar(200)");
    EXPECT_EQ(db().fieldNames("varelager"), (std::vector<std::string>{"id"}));
}

TEST_F(TableUpgradeTest, ConsecutiveMissingColumnsFollowEachOther) {
    db().execute(
        "ALTER TABLE items DROP COLUMN items_atwork, DROP COLUMN items_done, DROP COLUMN items_checked");
    // AddMissingColumns works on one table and returns that table's field names after the
    // additions.
    std::vector<std::string> fields = AddMissingColumns(db(), script, log.runOn(db()), "items");
    ASSERT_EQ(log.statements.size(), 3u);
    // The three dropped columns were consecutive: the first follows printcode, and each later one
    // follows the column added just before it.
    EXPECT_TRUE(log.statements[0].ends_with(" AFTER printcode"));
    EXPECT_TRUE(log.statements[1].ends_with(" AFTER items_atwork"));
    EXPECT_TRUE(log.statements[2].ends_with(" AFTER items_done"));
    EXPECT_EQ(fields, scriptColumns("items"));
}

TEST_F(TableUpgradeTest, TableNamesMatchTheScriptExactly) {
    db().execute("ALTER TABLE document_blob DROP COLUMN countrycode");
    // An unknown table name yields false and runs no statement.
    EXPECT_FALSE(CreateTableFromScript(script, log.runOn(db()), "no_such_table"));
    // "Document_Blob" differs from the script's name only in letter case, so nothing is added even
    // though countrycode is missing.
    AddMissingColumns(db(), script, log.runOn(db()), "Document_Blob");
    EXPECT_TRUE(log.statements.empty());

    // Blanks around the name are ignored when a table is created from the script.
    db().execute("DROP TABLE groups");
    EXPECT_TRUE(CreateTableFromScript(script, log.runOn(db()), " groups "));
    EXPECT_EQ(db().fieldNames("groups"), scriptColumns("groups"));
}

// The plan reads the server afresh and compares table names as the server does; the run works on
// a connection of its own, one table per step, and runs exactly the planned statements.
TEST_F(TableUpgradeTest, PlanFromTheServerRunsOnItsOwnConnection) {
    // The server must compare table names with case, so the renamed Contact leaves contact counted
    // as missing while Contact stays.
    ASSERT_EQ(db().queryValue("SELECT @@lower_case_table_names"), "0");
    db().execute("RENAME TABLE contact TO Contact");
    db().execute("INSERT INTO team (title) VALUES ('a'), ('b')");
    db().execute("ALTER TABLE team DROP COLUMN id");
    db().execute("DROP TABLE groups");

    // With scratch->options() the plan opens its own connection for the run instead of using db().
    Plan<TableUpgrade> plan = PlanTableUpgrade(db(), script, ui, scratch->options());
    ASSERT_TRUE(plan);
    // Each step names the table, whether it is created, and its statements. team's id comes back
    // FIRST and becomes primary key in the same ALTER, because the server does not accept an
    // AUTO_INCREMENT column that is not a key.
    const std::vector<TableUpgradeStep> expected = {
        {"contact", true, {script.tableStatement("contact")}},
        {"groups", true, {script.tableStatement("groups")}},
        {"team",
         false,
         {"ALTER TABLE team ADD COLUMN `id` int(11) NOT NULL AUTO_INCREMENT FIRST, ADD PRIMARY KEY (`id`)"}},
    };
    EXPECT_EQ(plan->steps(), expected);

    StopToken stop;
    std::vector<OperationProgress> reports;
    OperationContext context(stop, [&](const OperationProgress& p) { reports.push_back(p); });
    OperationResult result = RunOperation(*plan, context);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(plan->executed(), plan->plannedSteps());
    // One report per step; the second reads step 2 of 3, table groups.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1], (OperationProgress{2, 3, "groups", 0, 0, ""}));
    EXPECT_EQ(result.summary, "Oppretta 2 tabellar og la til 1 felt.");

    EXPECT_EQ(db().fieldNames("contact"), scriptColumns("contact"));
    EXPECT_EQ(db().fieldNames("team"), scriptColumns("team"));
    EXPECT_EQ(db().queryValue("SELECT GROUP_CONCAT(id ORDER BY id) FROM team"), "1,2");
    // A fresh plan afterwards finds nothing missing.
    EXPECT_TRUE(PlanTableUpgrade(db(), script, ui)->nothingMissing());
}

TEST_F(TableUpgradeTest, StopsBetweenTablesAndSaysHowFarItGot) {
    db().execute("DROP TABLE groups");
    db().execute("DROP TABLE team");
    Plan<TableUpgrade> plan = PlanTableUpgrade(db(), script, ui);
    // runThrough makes the plan send its statements through the logging runner.
    plan->runThrough(log.runOn(db()));
    StopToken stop;
    // Requesting a stop on the first progress report lets groups finish but keeps team from
    // starting.
    OperationContext context(stop, [&](const OperationProgress&) { stop.requestStop(); });
    OperationResult result = RunOperation(*plan, context);
    EXPECT_TRUE(result.cancelled());
    EXPECT_EQ(log.statements, (std::vector<std::string>{script.tableStatement("groups")}));
    EXPECT_EQ(plan->executed(), log.statements);
    EXPECT_FALSE(ListContains(db().tableNames(), "team"));
    // After a stop, the summary also counts the tables still left, here team.
    EXPECT_EQ(result.summary,
              "Oppretta 1 tabell og la til 0 felt. Oppgraderinga stoppa før 1 tabell var ferdig.");
}

TEST(TableUpgradeWithoutDatabase, AsksToChooseADatabase) {
    DRAVN_REQUIRE_SERVERS();
    SqlConnection db;
    db.open(test::CompanyRoot());
    SchemaScript script;
    test::ScriptedInteraction ui;
    test::StatementLog log;
    // Without a chosen database the plan is empty, UpgradeTables returns no fields, and each call
    // shows kUpgradeNeedsDatabase once, giving two messages.
    EXPECT_FALSE(PlanTableUpgrade(db, script, ui));
    EXPECT_TRUE(UpgradeTables(db, script, log.runOn(db), ui, script.tableNames(), {}, [] {}).empty());
    EXPECT_EQ(ui.messages, (std::vector<std::string>(2, kUpgradeNeedsDatabase)));
    EXPECT_TRUE(log.statements.empty());
}

TEST(TableUpgradeFailure, RefusedStatementEndsTheUpgradeAndKeepsWhatWasDone) {
    DRAVN_REQUIRE_SERVERS();
    test::ScratchDatabase scratch(test::CompanyRoot(), "dvt_upgrade_fail");
    // Table b uses a type the server rejects, so a is created, b fails and c is never tried.
    SchemaScript script(
        "CREATE TABLE `a` (\n  `id` int(11) NOT NULL AUTO_INCREMENT,\n  PRIMARY KEY (`id`)\n) "
        "ENGINE=MyISAM;\n\n"
        "CREATE TABLE `b` (\n  `id` no_such_type,\n  PRIMARY KEY (`id`)\n) ENGINE=MyISAM;\n\n"
        "CREATE TABLE `c` (\n  `id` int(11) NOT NULL AUTO_INCREMENT,\n  PRIMARY KEY (`id`)\n) "
        "ENGINE=MyISAM;\n");
    test::ScriptedInteraction ui;
    test::StatementLog log;
    int refreshes = 0;
    try {
        // The existing names are passed as empty, so every script table counts as missing.
        UpgradeTables(scratch.admin(), script, log.runOn(scratch.admin()), ui, script.tableNames(), {},
                      [&] { ++refreshes; });
        ADD_FAILURE() << "no error";
    } catch (const SqlError& e) {
        EXPECT_NE(e.number(), 0u);
        // The thrown error carries the server's number and the summary: 1 table made, 2 (b and c)
        // unfinished.
        EXPECT_NE(std::string(e.what()).find("Oppretta 1 tabell og la til 0 felt. Oppgraderinga stoppa før 2 "
                                             "tabellar var ferdige."),
                  std::string::npos)
            << e.what();
    }
    // The two statements are a's and the refused b's; a stays, refresh still fires once, progress
    // is reset and no wait is left open.
    EXPECT_EQ(log.statements.size(), 2u);
    EXPECT_EQ(scratch.admin().tableNames(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(ui.progress.back(), std::make_pair(0, 0));
    EXPECT_EQ(ui.waitDepth, 0);
}

}  // namespace
}  // namespace dravn
