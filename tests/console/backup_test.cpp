// Dated copies on the server and their removal.
#include "console/backup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/row_copy.h"
#include "exact_rows.h"

namespace dravn {
namespace {

using test::CompanyRoot;
using test::ScratchDatabase;

// Collects every name ListTables reports, views included, and sorts them so the comparisons below
// do not depend on the order the server lists tables in.
std::vector<std::string> Names(SqlConnection& db) {
    std::vector<std::string> names;
    for (const TableEntry& t : ListTables(db))
        names.push_back(t.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a plan to its end with a fresh stop token that nothing triggers, so the result reflects
// only what the statements did.
OperationResult RunToEnd(Operation& op) {
    StopToken stop;
    OperationContext context(stop);
    return RunOperation(op, context);
}

// Each case is the list before and after one ToggleBackupMarks call. Traced: every dated copy ends
// unchecked, and every real table takes the opposite of the first real table's mark. In the second
// case orders is unchecked, so orders and v both end checked. In the fourth case the copy at the
// head is passed over and orders decides.
TEST(BackupMarks, TheMarkingButtonTogglesRealTablesAndNeverMarksACopy) {
    using Items = std::vector<CheckedName>;
    const struct {
        Items before;
        Items after;
    } cases[] = {
        {{}, {}},
        {{{"orders", false}, {"orders_backup_dv6_20250305", false}, {"v", true}},
         {{"orders", true}, {"orders_backup_dv6_20250305", false}, {"v", true}}},
        {{{"orders", true}, {"orders_backup_dv6_20250305", true}, {"v", false}},
         {{"orders", false}, {"orders_backup_dv6_20250305", false}, {"v", false}}},
        // A copy at the head of the list (its table is gone): the first real table decides.
        {{{"a_backup_dv6_20250305", false}, {"orders", true}},
         {{"a_backup_dv6_20250305", false}, {"orders", false}}},
        {{{"a_backup_dv6_20250305", true}}, {{"a_backup_dv6_20250305", false}}},
    };
    for (const auto& c : cases) {
        Items items = c.before;
        ToggleBackupMarks(items);
        EXPECT_EQ(items, c.after);
    }
    // Names matching the dated-copy pattern are dropped and the other names keep their order.
    EXPECT_EQ(AllExceptDatedCopies({"orders", "orders_backup_dv6_20250305", "v"}),
              (std::vector<std::string>{"orders", "v"}));
}

TEST(DatedCopies, CopyTablesSkipViewsAndReplaceTheDaysEarlierCopyOnlyWhenTheNewOneIsComplete) {
    DRAVN_REQUIRE_SERVERS();
    ScratchDatabase db(CompanyRoot());
    SqlConnection& c = db.admin();
    test::FillExactRows(c, "orders");
    test::FillExactRows(c, "accounts");
    c.execute("CREATE VIEW v AS SELECT id FROM orders");
    // This same-day copy holds only id 99, unlike orders, so matching checksums after the run
    // prove it was replaced rather than kept.
    c.execute("CREATE TABLE orders_backup_dv6_20250305 LIKE orders");
    c.execute("INSERT INTO orders_backup_dv6_20250305 (id) VALUES (99)");

    // Steps follow the given order: step 0 is orders, step 1 is v and step 2 is accounts.
    auto op = PlanDatedCopies(c, db.options(), {"orders", "v", "accounts"}, "20250305");
    // The copy is first filled under _tmp. The earlier copy moves to _old only after the INSERT
    // succeeds, and one RENAME TABLE swaps both names at once. A failure before the rename
    // therefore leaves the day's earlier copy under its own name.
    EXPECT_EQ(op->steps()[0].statements,
              (std::vector<std::string>{
                  "DROP TABLE IF EXISTS `orders_backup_dv6_20250305_tmp`",
                  "CREATE TABLE `orders_backup_dv6_20250305_tmp` LIKE `orders`",
                  "INSERT `orders_backup_dv6_20250305_tmp` SELECT * FROM `orders`",
                  "DROP TABLE IF EXISTS `orders_backup_dv6_20250305_old`",
                  "RENAME TABLE `orders_backup_dv6_20250305` TO `orders_backup_dv6_20250305_old`, "
                  "`orders_backup_dv6_20250305_tmp` TO `orders_backup_dv6_20250305`",
                  "DROP TABLE `orders_backup_dv6_20250305_old`",
              }));
    // A view gets a step with no statements; it becomes a note in the result rather than a
    // failure.
    EXPECT_TRUE(op->steps()[1].isView);
    EXPECT_TRUE(op->steps()[1].statements.empty());

    const OperationResult result = RunToEnd(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(result.summary, "Kopierte tabellar: orders, accounts");
    EXPECT_EQ(
        result.notes,
        (std::vector<std::string>{"Hoppa over v: ein view kan ikkje kopierast med CREATE TABLE ... LIKE."}));
    // No _tmp or _old table is left behind, and v gets no copy.
    EXPECT_EQ(Names(c), (std::vector<std::string>{"accounts", "accounts_backup_dv6_20250305", "orders",
                                                  "orders_backup_dv6_20250305", "v"}));
    for (const char* table : {"orders", "accounts"}) {
        const std::string copy = std::string(table) + "_backup_dv6_20250305";
        // Both helpers must give the same value for each copy as for its source.
        EXPECT_EQ(test::Checksum(c, copy), test::Checksum(c, table)) << table;
        EXPECT_EQ(test::Fingerprint(c, copy), test::Fingerprint(c, table)) << table;
    }

    // The next day adds a copy beside the earlier one.
    ASSERT_TRUE(RunToEnd(*PlanDatedCopies(c, db.options(), {"orders"}, "20250306")).done());
    // A new date gives a new name, so the 20250305 copy stays beside it; both still equal orders
    // because orders has not changed.
    EXPECT_EQ(test::Checksum(c, "orders_backup_dv6_20250306"), test::Checksum(c, "orders"));
    EXPECT_EQ(test::Checksum(c, "orders_backup_dv6_20250305"), test::Checksum(c, "orders"));
}

// Columns that SELECT * leaves out (invisible ones) or that take no value (generated ones) are
// copied as the table holds them. A table whose columns cannot be read fails in its own step,
// after the tables before it are copied.
TEST(DatedCopies, KeepInvisibleAndGeneratedColumns) {
    DRAVN_REQUIRE_SERVERS();
    ScratchDatabase db(CompanyRoot());
    SqlConnection& c = db.admin();
    // hidden is INVISIBLE with a default, v is a VIRTUAL column and s a PERSISTENT generated
    // column; none of them would survive a plain SELECT * into listed columns.
    c.execute(
        "CREATE TABLE g (id INT PRIMARY KEY, a INT, hidden VARCHAR(10) INVISIBLE DEFAULT 'standard',"
        " v INT AS (a + 1) VIRTUAL, s INT AS (a * 2) PERSISTENT) ENGINE=MyISAM");
    // In row 2, hidden is set to NULL explicitly, so the copy must keep NULL and not fall back to
    // the default 'standard'.
    c.execute("INSERT INTO g (id, a, hidden) VALUES (1, 1, 'løyndom'), (2, NULL, NULL)");
    // A MERGE table whose underlying table is gone.
    c.execute("CREATE TABLE part (id INT) ENGINE=MyISAM");
    // broken's UNION names part, which is dropped next, so reading broken's columns fails.
    c.execute("CREATE TABLE broken (id INT) ENGINE=MRG_MyISAM UNION=(part)");
    c.execute("DROP TABLE part");

    // g comes before broken, so g is copied before the failing step ends the run.
    const OperationResult result = RunToEnd(*PlanDatedCopies(c, db.options(), {"g", "broken"}, "20250305"));
    ASSERT_TRUE(result.failed()) << OutcomeText(result);
    EXPECT_TRUE(std::string(result.error->what()).starts_with("Tabellen broken: ")) << result.error->what();
    EXPECT_EQ(result.summary, "Kopierte tabellar: g");
    const std::string values =
        "SELECT GROUP_CONCAT(CONCAT_WS('|', id, IFNULL(a, 'N'), IFNULL(hidden, 'N'),"
        " IFNULL(v, 'N'), IFNULL(s, 'N')) ORDER BY id) FROM ";
    // Row 1: a=1, hidden kept, v=a+1=2 and s=a*2=2. Row 2: a is NULL, so hidden, v and s are all
    // NULL and print as N.
    EXPECT_EQ(c.queryValue(values + "g_backup_dv6_20250305"), "1|1|løyndom|2|2,2|N|N|N|N");
}

TEST(DatedCopies, ASecondCopyThatFailsKeepsTheDaysEarlierCopy) {
    DRAVN_REQUIRE_SERVERS();
    ScratchDatabase db(CompanyRoot());
    SqlConnection& c = db.admin();
    // A row that breaks the table's CHECK constraint (put in with the checks off) fails the INSERT
    // into the copy.
    c.execute("CREATE TABLE g (a INT, b INT, CHECK (b > a)) ENGINE=MyISAM");
    // With the checks off, row (2,1) goes in despite b > a. Turning them back on makes the INSERT
    // into the _tmp copy, which is created LIKE g and so carries the CHECK, fail on that row.
    c.execute("SET SESSION check_constraint_checks=0");
    c.execute("INSERT INTO g VALUES (1, 2), (2, 1)");
    c.execute("SET SESSION check_constraint_checks=1");
    // The earlier copy has no CHECK and a single row, which must survive the failed attempt.
    c.execute("CREATE TABLE g_backup_dv6_20250305 (a INT, b INT)");
    c.execute("INSERT INTO g_backup_dv6_20250305 VALUES (1, 2)");

    const OperationResult result = RunToEnd(*PlanDatedCopies(c, db.options(), {"g"}, "20250305"));
    ASSERT_TRUE(result.failed());
    EXPECT_TRUE(std::string(result.error->what()).starts_with("Tabellen g: ")) << result.error->what();
    EXPECT_EQ(result.summary, "Ingen tabellar vart kopierte.");
    // The failed _tmp table is gone as well, and no _old table was made.
    EXPECT_EQ(Names(c), (std::vector<std::string>{"g", "g_backup_dv6_20250305"}));
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM g_backup_dv6_20250305"), "1");
}

TEST(RemoveBackups, DropsEveryDatedCopyAndNothingElse) {
    DRAVN_REQUIRE_SERVERS();
    ScratchDatabase db(CompanyRoot());
    SqlConnection& c = db.admin();
    // One plain table and two dated copies with different dates; the source of
    // accounts_backup_dv6_20250306 does not exist.
    for (const char* t : {"orders", "orders_backup_dv6_20250305", "accounts_backup_dv6_20250306"})
        c.execute(std::string("CREATE TABLE ") + t + " (id INT)");

    // The plan needs only the names and no connection. It gives one DROP per dated copy in the
    // order of the sorted names, and orders is left out.
    auto op = PlanRemoveBackups(db.options(), Names(c));
    EXPECT_EQ(op->plannedSteps(), (std::vector<std::string>{"DROP TABLE `accounts_backup_dv6_20250306`",
                                                            "DROP TABLE `orders_backup_dv6_20250305`"}));
    const OperationResult result = RunToEnd(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(result.summary, "Fjerna tabellar: accounts_backup_dv6_20250306, orders_backup_dv6_20250305");
    EXPECT_EQ(Names(c), (std::vector<std::string>{"orders"}));
    // Once the copies are gone, a new plan finds nothing to drop and its summary says so.
    EXPECT_EQ(RunToEnd(*PlanRemoveBackups(db.options(), Names(c))).summary,
              "Ingen kopierte tabellar å fjerne.");
}

// --keep-days: only copies dated before today minus N days go; a copy of a copy is dated by its
// last date, and names whose date cannot be read stay.
TEST(DatedCopiesOlderThan, GoesByTheDateInTheName) {
    // Today is 20261213, so with 10 days the cutoff is 20261203. 20261203 is not before it and
    // stays, 20261202 goes. The copy of a copy is dated 20261213 and stays. 20240230 is not a real
    // date and 2024 is too short, so both stay. 20241231 goes.
    const std::vector<std::string> names{"orders",
                                         "orders_backup_dv6_20261203",
                                         "orders_backup_dv6_20261202",
                                         "orders_backup_dv6_20250101_backup_dv6_20261213",
                                         "items_backup_dv6_20240230",
                                         "items_backup_dv6_2024",
                                         "items_backup_dv6_20241231"};
    EXPECT_EQ(DatedCopiesOlderThan(names, "20261213", 10),
              (std::vector<std::string>{"orders_backup_dv6_20261202", "items_backup_dv6_20241231"}));
    // With 0 days the cutoff is 20261213 itself: 20261203, 20261202 and 20241231 are before it,
    // giving 3.
    EXPECT_EQ(DatedCopiesOlderThan(names, "20261213", 0).size(), 3u);
}

}  // namespace
}  // namespace dravn
