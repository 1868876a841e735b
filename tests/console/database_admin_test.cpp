/*
 * Tests creating and dropping company databases on a live server. A name is checked before any
 * statement is sent: it must be a plain identifier, must not be one of the server's own databases
 * and must not already exist. Creation sends CREATE DATABASE and the seed row through the logging
 * runner from log.runOn, runs the schema script, and calls the refresh callback along the way.
 * Dropping asks a yes/no question first and reloads the list whatever the answer. The
 * DatabaseAdmin fixture opens one connection to the company root, and ScriptedInteraction supplies
 * queued answers and records every question and message.
 */
#include "console/database_admin.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/table_state.h"
#include "console_fixture.h"
#include "schema/catalogue.h"
#include "schema/catalogue_counts.h"
#include "support/scripted_interaction.h"

namespace dravn {
namespace {

// The comparison with the listed names ignores case: FIRMA matches firma and lager matches Lager.
// An empty name is never offered.
TEST(DatabaseName, CreationIsOfferedForNewNamesOnly) {
    const std::vector<std::string> listed = {"firma", "Lager"};
    EXPECT_TRUE(OfferDatabaseCreation("nyfirma", listed));
    EXPECT_FALSE(OfferDatabaseCreation("FIRMA", listed));
    EXPECT_FALSE(OfferDatabaseCreation("lager", listed));
    EXPECT_FALSE(OfferDatabaseCreation("", listed));
}

class DatabaseAdmin : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        db.open(test::CompanyRoot());
    }
    // Counts the script's tables that RefreshTableState marks as checked for the connection's
    // current database.
    int checkedDravnTables() {
        TableState s = RefreshTableState(db, script.tableNames());
        return static_cast<int>(std::count_if(s.DravnTables.begin(), s.DravnTables.end(),
                                              [](const CheckedName& t) { return t.checked; }));
    }
    bool exists(const std::string& database) { return ListContains(db.databases(), database); }

    SqlConnection db;
    SchemaScript script;
    test::ScriptedInteraction ui;
    test::StatementLog log;
};

TEST_F(DatabaseAdmin, CreatesTheCompanyDatabase) {
    const std::string name = test::UniqueName("dvt_create");
    test::DropAtEnd drop(name);
    std::vector<int> checkedAtRefresh;
    // Each refresh records the checked count at that moment. {0, 39} shows one call right after
    // CREATE DATABASE, before any table exists, and one after the script has created all 39.
    auto refresh = [&] { checkedAtRefresh.push_back(checkedDravnTables()); };

    ASSERT_TRUE(CreateCompanyDatabase(db, script, log.runOn(db), ui, name, refresh));

    // Only CREATE DATABASE and the seed row pass through the logger; the script's CREATE TABLE
    // statements are not in the list.
    EXPECT_EQ(log.statements, (std::vector<std::string>{"CREATE DATABASE " + name, kSeedGroupsRow}));
    EXPECT_EQ(checkedAtRefresh, (std::vector<int>{0, 39}));
    EXPECT_EQ(db.currentDatabase(), name);
    // Each catalogue table on the server has the column count the catalogue gives for it.
    for (const auto& [table, count] : test::CatalogueColumnCounts())
        EXPECT_EQ(static_cast<int>(db.fieldNames(table).size()), count) << table;
    auto groups = db.queryAll("SELECT group_id, group_name FROM groups").rows;
    EXPECT_EQ(groups, (std::vector<SqlRow>{{"100", "Brukere"}}));
    EXPECT_TRUE(ui.messages.empty());

    // The name exists now: a second creation ends at CREATE DATABASE, with a clear message.
    log.statements.clear();
    // Because the name now exists, the second attempt sends only CREATE DATABASE. Refresh is not
    // called again and no second seed row is added.
    EXPECT_FALSE(CreateCompanyDatabase(db, script, log.runOn(db), ui, name, refresh));
    EXPECT_EQ(ui.messages, std::vector<std::string>{DatabaseExistsMessage(name)});
    EXPECT_EQ(log.statements.size(), 1u);
    EXPECT_EQ(checkedAtRefresh.size(), 2u);
    EXPECT_EQ(db.queryAll("SELECT group_id FROM groups").rows.size(), 1u);
}

TEST_F(DatabaseAdmin, RefusesNamesThatAreNotPlainIdentifiersBeforeSendingAnything) {
    // The victim database shows that a name shaped like an injection sends nothing: every name
    // here fails the identifier check first.
    test::ScratchDatabase victim(test::CompanyRoot(), "dvt_victim");
    const std::string names[] = {
        "x; DROP DATABASE " + victim.name(), "bad-name", "two words", "123", "", "bærum"};
    int refreshes = 0, reloads = 0;
    for (const std::string& name : names) {
        ui.messages.clear();
        EXPECT_FALSE(CreateCompanyDatabase(db, script, log.runOn(db), ui, name, [&] { ++refreshes; }))
            << name;
        EXPECT_EQ(ui.messages, (std::vector<std::string>{InvalidDatabaseNameMessage(name)}));
        EXPECT_FALSE(DropCompanyDatabase(db, ui, name, [&] { ++reloads; })) << name;
    }
    // Across all names no statement was sent, no question was asked and neither callback ran.
    EXPECT_TRUE(log.statements.empty());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(refreshes + reloads, 0);
    EXPECT_TRUE(exists(victim.name()));
}

TEST(DatabaseName, TheMessageSaysWhatIsWrongWithTheName) {
    struct Case {
        std::string name;
        std::string problem;
    };
    // The first case is valid because letters, digits, _ and $ are allowed, so its problem text is
    // empty. 65 characters is one over the 64 limit. A rejected character is quoted in «», except
    // a space, which is named mellomrom.
    const Case cases[] = {
        {"firma_1$", ""},
        {"", "Skriv inn eit namn."},
        {std::string(65, 'a'), "Namnet kan vere høgst 64 teikn langt (det har 65)."},
        {"123", "Namnet kan ikkje vere berre siffer; ta med minst éin bokstav, _ eller $."},
        {"bærum",
         "Teiknet «æ» er ikkje tillate: bruk berre bokstavane a-z og A-Z (ikkje æ, ø eller å), siffer, _ og "
         "$."},
        {"two words",
         "Teiknet mellomrom er ikkje tillate: bruk berre bokstavane a-z og A-Z (ikkje æ, ø eller å), siffer, "
         "_ og $."},
        {"a-b",
         "Teiknet «-» er ikkje tillate: bruk berre bokstavane a-z og A-Z (ikkje æ, ø eller å), siffer, _ og "
         "$."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DatabaseNameProblem(c.name), c.problem) << c.name;
        EXPECT_EQ(IsPlainIdentifier(c.name), c.problem.empty()) << c.name;
    }
    // The full message joins a fixed prefix, the name itself and the problem text.
    EXPECT_EQ(InvalidDatabaseNameMessage("a-b"), "Ugyldig databasenamn: a-b. " + DatabaseNameProblem("a-b"));
}

TEST_F(DatabaseAdmin, TheServersOwnAndExistingDatabasesAreRefusedWithAClearMessage) {
    // The server's own databases are refused whatever their case (SYS counts too), for both create
    // and drop, before any question. The queued yes answer is therefore never used.
    for (const std::string name : {"mysql", "SYS", "information_schema", "performance_schema"}) {
        ui.messages.clear();
        EXPECT_FALSE(CreateCompanyDatabase(db, script, log.runOn(db), ui, name, [] {})) << name;
        ui.yesNoAnswers = {true};
        EXPECT_FALSE(DropCompanyDatabase(db, ui, name, [] {})) << name;
        EXPECT_EQ(ui.messages, std::vector<std::string>(2, SystemDatabaseMessage(name)));
    }
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(log.statements.empty());
    EXPECT_TRUE(exists("mysql"));

    // A database the list may not show: said clearly, and nothing else is run.
    test::ScratchDatabase existing(test::CompanyRoot(), "dvt_exists");
    ui.messages.clear();
    int refreshes = 0;
    // The database exists even though the caller passed no list: creation is refused with the
    // exists message, refresh never runs, and nothing is created inside it.
    EXPECT_FALSE(CreateCompanyDatabase(db, script, log.runOn(db), ui, existing.name(), [&] { ++refreshes; }));
    EXPECT_EQ(ui.messages, std::vector<std::string>{DatabaseExistsMessage(existing.name())});
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(existing.admin().tableNames().empty());
}

TEST_F(DatabaseAdmin, FailingScriptStopsThereAndKeepsWhatWasCreated) {
    const std::string name = test::UniqueName("dvt_partial");
    test::DropAtEnd drop(name);
    // The second table uses an unknown column type, so the script fails there and the third table
    // is never reached.
    SchemaScript broken(
        "CREATE TABLE `first` (\n  `id` int(11) NOT NULL AUTO_INCREMENT,\n  PRIMARY KEY (`id`)\n) "
        "ENGINE=MyISAM;\n\n"
        "CREATE TABLE `second` (\n  `id` no_such_type,\n  PRIMARY KEY (`id`)\n) ENGINE=MyISAM;\n\n"
        "CREATE TABLE `third` (\n  `id` int(11) NOT NULL AUTO_INCREMENT,\n  PRIMARY KEY (`id`)\n) "
        "ENGINE=MyISAM;\n");
    int refreshes = 0;
    // The SqlError reaches the caller after the one refresh that follows CREATE DATABASE. No seed
    // row is sent, and the first table stays.
    EXPECT_THROW(CreateCompanyDatabase(db, broken, log.runOn(db), ui, name, [&] { ++refreshes; }), SqlError);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(log.statements, (std::vector<std::string>{"CREATE DATABASE " + name}));  // no seed row
    EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"first"}));
    // The connection is usable afterwards, and runs one statement per command again.
    EXPECT_THROW(db.execute("CREATE TABLE t1 (id int); CREATE TABLE t2 (id int)"), SqlError);
    EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"first"}));
}

TEST_F(DatabaseAdmin, DropAsksFirstAndReloadsTheListEitherWay) {
    const std::string name = test::UniqueName("dvt_drop");
    test::DropAtEnd drop(name);
    db.execute("CREATE DATABASE " + name);
    int reloads = 0;

    ui.yesNoAnswers = {false};
    // Answering no returns false but still reloads the list once.
    EXPECT_FALSE(DropCompanyDatabase(db, ui, name, [&] { ++reloads; }));
    EXPECT_EQ(ui.questions,
              (std::vector<std::string>{"Vil du virkelig slette heile databasa " + name + "?"}));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(exists(name));

    ui.yesNoAnswers = {true};
    EXPECT_TRUE(DropCompanyDatabase(db, ui, name, [&] { ++reloads; }));
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(exists(name));

    // A failing DROP leaves the list as it is.
    ui.yesNoAnswers = {true};
    // The database is already gone, so DROP fails with SqlError and the reload is not called.
    EXPECT_THROW(DropCompanyDatabase(db, ui, name, [&] { ++reloads; }), SqlError);
    EXPECT_EQ(reloads, 2);
}

TEST_F(DatabaseAdmin, DropQuestionPresetsNo) {
    const std::string name = test::UniqueName("dvt_keep");
    test::DropAtEnd drop(name);
    db.execute("CREATE DATABASE " + name);
    DropCompanyDatabase(db, ui, name, [] {});  // no queued answer: the preset answer is taken
    EXPECT_TRUE(exists(name));
}

}  // namespace
}  // namespace dravn
