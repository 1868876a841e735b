// Copies to the workstation's server: exact values, the local connection and its refusals, the
// offer to create what is missing, and copies that fail or stop leaving the local table as it was.
#include "console/local_copy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/replication.h"
#include "console/row_copy.h"
#include "exact_rows.h"
#include "foundation/text_date.h"
#include "local_database.h"
#include "row_bytes.h"
#include "schema/catalogue.h"
#include "support/scripted_interaction.h"

namespace dravn {
namespace {

using test::CompanyRoot;
using test::LocalDatabase;
using test::ScratchDatabase;
using test::WorkstationRoot;

// Fixture that shares one schema script, one scripted interaction and one stop token between a
// test's plans and runs. The interaction starts with two local-password answers: the real root
// password and a marker string that is never meant to be used, so a test can see how many times
// the password was asked by how many answers are left.
class LocalCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        ui.localPasswordAnswers = {test::RootPassword(), std::string("only asked once")};
    }
    // The context wraps the fixture's own stop token, so a progress sink can call
    // stop.requestStop() during the run. A test that reuses the fixture for several runs must
    // reset the token between them.
    OperationResult run(Operation& op, OperationContext::ProgressSink sink = {}) {
        OperationContext context(stop, std::move(sink));
        return RunOperation(op, context);
    }
    // Planning goes through the scripted interaction, so it can ask for the password, ask yes/no
    // questions or show messages. It returns nullptr when it refuses or the user declines, and the
    // tests check ui.messages and ui.questions to tell those cases apart. createMissing is passed
    // straight through; when it is false, a missing table or database is put as a question
    // instead.
    Plan<LocalCopyOperation> plan(ScratchDatabase& source, const std::vector<std::string>& tables,
                                  bool createMissing = false) {
        return PlanLocalCopy(ui, source.admin(), source.options(), script, tables, LocalServerSettings{},
                             createMissing);
    }

    // Used by the tests as the reference for what creation from the schema should produce:
    // tableNames() for a whole database and columnLines() for one table.
    SchemaScript script;
    test::ScriptedInteraction ui;
    StopToken stop;
};

// The local target of a table outside the schema: the database of the same name.
LocalTarget TargetFor(const std::string& database) {
    // The options already carry the root password and the database, so an operation built directly
    // from this target never asks the interaction for anything.
    LocalTarget target;
    target.settings = LocalServerSettingsOf(WorkstationRoot());
    target.database = database;
    target.options = LocalServerOptions(target.settings, test::RootPassword(), database);
    return target;
}

// Values that a route through text would change arrive exactly by the copy and by the
// replication: the ENUM error value beside a '' member, SET, bytes of East Asian character sets
// without a Unicode mapping, YEAR(2), invalid dates, INET4, INET6 and UUID.
TEST_F(LocalCopy, ValuesThatTextWouldChangeArriveExactly) {
    ScratchDatabase source(CompanyRoot());
    LocalDatabase local(source.name());
    // Both sides are built by CreateValueClass so their definitions match. The local rows are then
    // deleted, so RowBytes and Checksum can only match if the copy brought every source row.
    for (const test::ValueClass& v : test::ValueClasses()) {
        SCOPED_TRACE(v.name);
        test::CreateValueClass(source.admin(), v, v.name);
        // The local session needs the same permissive mode the class's values need, for example
        // for invalid dates.
        local.admin().execute("SET SESSION sql_mode=''");
        test::CreateValueClass(local.admin(), v, v.name);
        local.admin().execute("DELETE FROM " + std::string(v.name));
        LocalCopyOperation copy(source.options(), TargetFor(source.name()), {v.name}, {});
        OperationResult result = run(copy);
        ASSERT_TRUE(result.done()) << OutcomeText(result);
        EXPECT_EQ(test::RowBytes(local.admin(), v.name), test::RowBytes(source.admin(), v.name));
        EXPECT_EQ(test::Checksum(local.admin(), v.name), test::Checksum(source.admin(), v.name));

        // For the replication pass, the same extra DATETIME column goes onto both sides so the
        // definitions still match, and the local table starts empty again.
        local.admin().execute("DELETE FROM " + std::string(v.name));
        source.admin().execute("ALTER TABLE " + std::string(v.name) + " ADD updated DATETIME");
        local.admin().execute("ALTER TABLE " + std::string(v.name) + " ADD updated DATETIME");
        ReplicationOperation replication(source.options(), TargetFor(source.name()), {v.name});
        result = run(replication);
        ASSERT_TRUE(result.done()) << OutcomeText(result);
        EXPECT_EQ(test::RowBytes(local.admin(), v.name), test::RowBytes(source.admin(), v.name));
    }
}

// Where lists or character sets differ, a value the local column cannot hold fails the copy,
// naming the table and the column; the local table stays as it was.
TEST_F(LocalCopy, AValueTheLocalColumnCannotHoldFailsNamingTheColumn) {
    ScratchDatabase source(CompanyRoot());
    LocalDatabase local(source.name());
    // Each case pairs a remote value with a local column that has no place for it: a euckr
    // character latin1 cannot map, an ENUM member missing locally, and the ENUM error value.
    const struct {
        const char* remote;
        const char* local;
        const char* value;
    } cases[] = {
        {"c VARCHAR(10) CHARACTER SET euckr", "c VARCHAR(10) CHARACTER SET latin1", "_euckr X'B0A1'"},
        {"c ENUM('a','b','c')", "c ENUM('a','b')", "'c'"},
        // The error value would arrive as the '' member.
        {"c ENUM('a','b','c')", "c ENUM('','a','b')", "'no member'"},
    };
    // With an empty sql_mode, inserting 'no member' stores the ENUM error value instead of
    // failing, which gives the third case its source row.
    source.admin().execute("SET SESSION sql_mode=''");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        source.admin().execute("DROP TABLE IF EXISTS t");
        source.admin().execute(std::string("CREATE TABLE t (id INT PRIMARY KEY, ") + c.remote + ")");
        source.admin().execute(std::string("INSERT INTO t VALUES (1, ") + c.value + ")");
        local.admin().execute("DROP TABLE IF EXISTS t");
        local.admin().execute(std::string("CREATE TABLE t (id INT PRIMARY KEY, ") + c.local + ")");
        // Row 7 is the marker: if the failed copy left the local table as it was, the check after
        // the run sees exactly "7".
        local.admin().execute("INSERT INTO t (id) VALUES (7)");
        LocalCopyOperation copy(source.options(), TargetFor(source.name()), {"t"}, {});
        const OperationResult result = run(copy);
        ASSERT_TRUE(result.failed());
        const std::string error = result.error->what();
        // The column may be named by the server's own message, by a qualified name or by the
        // program's own wording. Whichever it is, the table prefix must come first.
        EXPECT_TRUE(error.starts_with("Tabellen t: ") && (error.find("column 'c'") != std::string::npos ||
                                                          error.find(".`c`") != std::string::npos ||
                                                          error.find("kolonnen c ") != std::string::npos))
            << error;
        EXPECT_EQ(local.admin().queryValue("SELECT GROUP_CONCAT(id) FROM t"), "7");
    }
}

// A YEAR's zero year reaches a local YEAR(2) as the zero year, not as 2000.
TEST_F(LocalCopy, TheZeroYearStaysTheZeroYearInALocalYear2) {
    ScratchDatabase source(CompanyRoot());
    // Rows 1 and 2 differ only in whether the stored value is the zero year or 2000. So a copy
    // that turned 0 into 2000 would make row 1 read 2000 instead of the expected 1900.
    source.admin().execute("CREATE TABLE t (id INT PRIMARY KEY, y YEAR)");
    source.admin().execute("INSERT INTO t VALUES (1, 0), (2, 2000), (3, 1999), (4, NULL)");
    LocalDatabase local(source.name());
    local.admin().execute("SET SESSION sql_mode=''");
    local.admin().execute("CREATE TABLE t (id INT PRIMARY KEY, y YEAR(2))");
    LocalCopyOperation copy(source.options(), TargetFor(source.name()), {"t"}, {});
    const OperationResult result = run(copy);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(
        local.admin().queryValue("SELECT GROUP_CONCAT(id, '=', IFNULL(YEAR(y), 'N') ORDER BY id) FROM t"),
        "1=1900,2=2000,3=1999,4=N");
}

// The table that replaces the local one has the local one's definition exactly: foreign keys
// (whose names a table built beside it could not use again) and a UNIQUE ... USING HASH key.
// Tables that copies cut off earlier left beside their tables are removed by the next run.
TEST_F(LocalCopy, TheLocalTableKeepsItsOwnDefinitionAndLeftoversGo) {
    ScratchDatabase source(CompanyRoot());
    source.admin().execute("CREATE TABLE parent (id INT PRIMARY KEY, code TEXT)");
    source.admin().execute("CREATE TABLE child (id INT PRIMARY KEY, parent_id INT, note TEXT)");
    source.admin().execute("INSERT INTO parent VALUES (1, 'a'), (2, 'b')");
    source.admin().execute("INSERT INTO child VALUES (10, 1, 'x'), (20, 2, 'y')");
    LocalDatabase local(source.name());
    SqlConnection& l = local.admin();
    // The local tables differ from the source: parent has a hash unique key, and child has a named
    // cascading foreign key. The local rows are stale ('old', 'older') and must all be replaced
    // while SHOW CREATE TABLE stays byte-identical.
    l.execute(
        "CREATE TABLE parent (id INT PRIMARY KEY, code TEXT, UNIQUE KEY code (code) USING HASH) "
        "ENGINE=InnoDB");
    l.execute(
        "CREATE TABLE child (id INT PRIMARY KEY, parent_id INT, note TEXT, CONSTRAINT child_parent "
        "FOREIGN KEY (parent_id) REFERENCES parent (id) ON DELETE CASCADE) ENGINE=InnoDB");
    l.execute("INSERT INTO parent VALUES (1, 'old'), (2, 'older')");
    l.execute("INSERT INTO child VALUES (10, 1, 'old')");
    // These two empty tables stand for leftovers of cut-off copies. After the run, only parent and
    // child may remain.
    l.execute("CREATE TABLE parent_dv6copy (id INT)");
    l.execute("CREATE TABLE child_dv6old (id INT)");
    auto definition = [&l](const char* table) {
        return l.queryAll(std::string("SHOW CREATE TABLE ") + table).rows.at(0).at(1).value();
    };
    const std::string parentBefore = definition("parent");
    const std::string childBefore = definition("child");

    LocalCopyOperation copy(source.options(), TargetFor(source.name()), {"parent", "child"}, {});
    const OperationResult result = run(copy);
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(definition("parent"), parentBefore);
    EXPECT_EQ(definition("child"), childBefore);
    EXPECT_EQ(local.tables(), (std::vector<std::string>{"child", "parent"}));
    for (const char* table : {"parent", "child"})
        EXPECT_EQ(test::RowBytes(l, table), test::RowBytes(source.admin(), table)) << table;
}

TEST(SameServer, IsKnownByTheServerItselfNotByItsAddress) {
    DRAVN_REQUIRE_SERVERS();
    ConnectOptions workstationTcp = WorkstationRoot();
    workstationTcp.server = test::WorkstationTcpServer();
    workstationTcp.unixSocket.clear();
    const struct {
        const char* name;
        ConnectOptions first;
        ConnectOptions second;
        bool same;
    } cases[] = {
        {"two connections to one server", CompanyRoot(), CompanyRoot(), true},
        {"socket and 127.0.0.1 of one server", WorkstationRoot(), workstationTcp, true},
        {"two servers of one machine", CompanyRoot(), WorkstationRoot(), false},
    };
    for (const auto& c : cases) {
        SqlConnection first;
        SqlConnection second;
        first.open(c.first);
        second.open(c.second);
        // Checked both ways round, so the answer cannot depend on which connection is passed
        // first.
        EXPECT_EQ(IsSameServer(first, second), c.same) << c.name;
        EXPECT_EQ(IsSameServer(second, first), c.same) << c.name;
    }
}

TEST_F(LocalCopy, CopiesExactlyWithTheWorkstationInAnotherTimeZone) {
    ScratchDatabase source(CompanyRoot());
    SqlConnection& remote = source.admin();
    // The source has two full exact-rows tables, plus an extra remote-only column, a view and a
    // plain table, none of which exist locally.
    test::FillExactRows(remote, "accounts");
    test::FillExactRows(remote, "orders");
    remote.execute("ALTER TABLE orders ADD COLUMN remote_only INT DEFAULT 7");
    remote.execute("CREATE VIEW v AS SELECT id FROM orders");
    remote.execute("CREATE TABLE notes (id INT)");

    LocalDatabase local(source.name());
    // The session is set for row copying (time zone '+00:00') before the local table is created
    // and filled, matching how FillExactRows filled the source.
    local.admin().setSessionForRowCopy();
    local.admin().execute(test::ExactRowsTable("accounts"));
    // Local accounts already holds id 1 with other data and id 77, which the source lacks. The
    // checksum and fingerprint checks below pass only if both are replaced by exactly the source
    // rows.
    local.admin().execute("INSERT INTO accounts (id, utf) VALUES (1, 'eldre'), (77, 'berre lokal')");
    local.admin().execute(test::ExactRowsTable("orders"));
    local.admin().execute("ALTER TABLE orders ADD COLUMN local_only VARCHAR(10) DEFAULT 'lokal'");
    // A text column in another character set locally: its texts are converted, not copied as bytes.
    local.admin().execute("ALTER TABLE orders MODIFY lat VARCHAR(300) CHARACTER SET utf8mb4");

    // Of the four names, v and notes have no local table and are reported as notes, not errors.
    // The tables left keep the order they were given in.
    auto op = plan(source, {"orders", "v", "notes", "accounts"});
    ASSERT_NE(op, nullptr) << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_EQ(op->tables(), (std::vector<std::string>{"orders", "accounts"}));
    const OperationResult result = run(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);

    // Only the marker answer remains, so the password was asked exactly once.
    EXPECT_EQ(ui.localPasswordAnswers.size(), 1u) << "the password is asked once";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(result.notes, (std::vector<std::string>{OutsideSchemaNote("v"), OutsideSchemaNote("notes")}));
    EXPECT_EQ(result.summary, "Kopierte tabellar til den lokale serveren: orders, accounts");
    EXPECT_EQ(test::Checksum(local.admin(), "accounts"), test::Checksum(remote, "accounts"));
    EXPECT_EQ(test::Fingerprint(local.admin(), "accounts"), test::Fingerprint(remote, "accounts"));
    // The same query runs on both servers. lat is converted to utf8mb4 so the latin1 remote column
    // and the utf8mb4 local column compare as the same characters.
    const std::string ordersValues =
        "SELECT GROUP_CONCAT(CONCAT_WS('|', id, IFNULL(HEX(CONVERT(lat USING utf8mb4)), 'N'), "
        "IFNULL(HEX(utf), 'N'),"
        " IFNULL(HEX(blb), 'N'), IFNULL(CAST(f AS DOUBLE), 'N'), IFNULL(dtm, 'N'), IFNULL(tm, 'N')) ORDER BY "
        "id)"
        " FROM orders";
    EXPECT_EQ(local.admin().queryValue(ordersValues), remote.queryValue(ordersValues));
    EXPECT_EQ(local.admin().queryValue("SELECT GROUP_CONCAT(DISTINCT local_only) FROM orders"), "lokal");
    // The local table keeps its own columns: local_only stays, remote_only does not come.
    std::vector<std::string> localColumns = remote.fieldNames("orders");
    localColumns.back() = "local_only";
    EXPECT_EQ(local.admin().fieldNames("orders"), localColumns);
    EXPECT_EQ(local.tables(), (std::vector<std::string>{"accounts", "orders"}));
}

// The source database lives on the workstation server itself, reached over TCP. Planning must
// recognise that server and refuse with the same-server message without touching the source rows.
TEST_F(LocalCopy, RefusesTheServerTheConsoleIsConnectedToAndACancelledPassword) {
    // The console connected to the workstation server by its TCP address.
    ConnectOptions console = WorkstationRoot();
    console.server = test::WorkstationTcpServer();
    console.unixSocket.clear();
    ScratchDatabase source(console);
    test::FillExactRows(source.admin(), "orders");
    const std::string before = test::Checksum(source.admin(), "orders");

    EXPECT_EQ(plan(source, {"orders"}), nullptr);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{SameServerMessage(LocalServerSettings{})}));
    EXPECT_EQ(test::Checksum(source.admin(), "orders"), before);

    ui.messages.clear();
    // A cancelled password prompt gives nullptr silently, with neither a message nor a question.
    ui.localPasswordAnswers = {std::nullopt};
    EXPECT_EQ(plan(source, {"orders"}), nullptr);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(LocalCopy, AMissingDatabaseOrTableIsNamedAndCreatedFromTheSchemaWhenWanted) {
    ScratchDatabase source(CompanyRoot());
    test::FillExactRows(source.admin(), "orders");
    test::FillExactRows(source.admin(), "accounts");
    // The shared ending of the prompts, checked for the missing database and the missing tables
    // alike.
    const std::string where = " på den lokale serveren (localhost).";

    {
        SCOPED_TRACE("no database, creation declined");
        // The second argument false leaves the database absent. The declined question must end the
        // plan, and no database may be created.
        LocalDatabase local(source.name(), false);
        ui.yesNoAnswers = {false};
        EXPECT_EQ(plan(source, {"orders"}), nullptr);
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_TRUE(
            ui.questions[0].starts_with("Databasen " + source.name() + " finst ikkje" + where + "\n"));
        EXPECT_FALSE(ListContainsIgnoringCase(local.admin().databases(), source.name()));
    }
    {
        SCOPED_TRACE("no database, created as the command's --create does");
        ui.questions.clear();
        ui.localPasswordAnswers = {test::RootPassword()};
        LocalDatabase local(source.name(), false);
        auto op = plan(source, {"orders"}, true);
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(ui.questions.empty());
        const OperationResult result = run(*op);
        ASSERT_TRUE(result.done()) << OutcomeText(result);
        local.admin().selectDatabase(source.name());
        // Created from the schema, the database has every table of the script and the schema's own
        // rows, such as the groups row, and the copy then fills orders.
        EXPECT_EQ(local.tables().size(), script.tableNames().size());
        EXPECT_EQ(local.admin().queryValue("SELECT group_name FROM groups"), "Brukere");
        // Only `id` is common to the fixture and the schema's orders.
        EXPECT_EQ(local.admin().queryValue("SELECT GROUP_CONCAT(id ORDER BY id) FROM orders"), "0,1,3,4,5");
    }
    {
        SCOPED_TRACE("tables missing, created when the answer is yes");
        ui.questions.clear();
        ui.localPasswordAnswers = {test::RootPassword()};
        ui.yesNoAnswers = {true};
        LocalDatabase local(source.name());
        auto op = plan(source, {"orders", "accounts"});
        ASSERT_NE(op, nullptr);
        // Both missing tables are named in a single question, and one yes creates both.
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_TRUE(ui.questions[0].starts_with("Tabellane orders, accounts finst ikkje i databasen " +
                                                source.name() + where + "\n"));
        ASSERT_TRUE(run(*op).done());
        EXPECT_EQ(local.tables(), (std::vector<std::string>{"accounts", "orders"}));
        EXPECT_EQ(local.admin().fieldNames("orders").size(), script.columnLines("orders").size());
        EXPECT_EQ(local.admin().queryValue("SELECT COUNT(*) FROM accounts"), "5");
    }
}

// A remote value that the local column cannot hold as it is ends the copy of that table with an
// error and leaves the local table as it was, also when the value is in a later row of a batch
// into a table without transactions (where the server would otherwise cut or replace it with a
// warning).
TEST_F(LocalCopy, AValueTheLocalColumnCannotHoldFailsTheCopy) {
    // In each case the bad value is in the second row, so a batched insert into MyISAM would
    // already have written row 1 before reaching it. The copy must still leave only the local row
    // 7.
    const struct {
        const char* name;
        const char* remoteColumn;
        const char* localColumn;
        const char* secondValue;
    } cases[] = {
        {"too long", "VARCHAR(20)", "VARCHAR(3)", "'abcdef'"},
        {"NULL into NOT NULL", "VARCHAR(20)", "VARCHAR(20) NOT NULL", "NULL"},
        {"out of range", "INT", "TINYINT", "300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase source(CompanyRoot());
        source.admin().execute(std::string("CREATE TABLE orders (id INT PRIMARY KEY, v ") + c.remoteColumn +
                               ") ENGINE=MyISAM");
        source.admin().execute(std::string("INSERT INTO orders VALUES (1, '1'), (2, ") + c.secondValue + ")");
        LocalDatabase local(source.name());
        local.admin().execute(std::string("CREATE TABLE orders (id INT PRIMARY KEY, v ") + c.localColumn +
                              ") ENGINE=MyISAM");
        local.admin().execute("INSERT INTO orders VALUES (7, '7')");

        ui.localPasswordAnswers = {test::RootPassword()};
        auto op = plan(source, {"orders"});
        ASSERT_NE(op, nullptr);
        const OperationResult result = run(*op);
        ASSERT_TRUE(result.failed()) << OutcomeText(result);
        EXPECT_TRUE(std::string(result.error->what()).starts_with("Tabellen orders: "))
            << result.error->what();
        EXPECT_EQ(local.admin().queryValue("SELECT GROUP_CONCAT(id, '=', v) FROM orders"), "7=7");
        EXPECT_EQ(local.tables(), (std::vector<std::string>{"orders"}));
    }
}

// A copy that ends part-way through a table, because the company server's or the local server's
// connection goes away or a stop is requested, leaves that local table as it was; the tables
// before it stay copied. A later copy succeeds and leaves nothing of ours behind.
TEST_F(LocalCopy, AFailedOrStoppedCopyLeavesTheLocalTableAsItWas) {
    ScratchDatabase source(CompanyRoot());
    test::FillExactRows(source.admin(), "accounts");
    // 3000 rows of about 10 KiB each make the copy of document_blob take several progress steps.
    // The sink therefore gets to act after the first item, while the table is only part-copied.
    test::FillBlobRows(source.admin(), "document_blob", 3000, 10 * 1024);
    LocalDatabase local(source.name());
    local.admin().execute(test::ExactRowsTable("accounts"));
    test::FillBlobRows(local.admin(), "document_blob", 3, 1024);
    const std::string localBefore = test::Checksum(local.admin(), "document_blob");
    SqlConnection companyKiller;
    companyKiller.open(CompanyRoot());
    SqlConnection localKiller;
    localKiller.open(WorkstationRoot());

    // The three ways a copy can end early: the company server's connections are killed, the local
    // server's connections are killed, or a stop is requested.
    enum class End { RemoteKilled, LocalKilled, Stopped };
    for (End end : {End::RemoteKilled, End::LocalKilled, End::Stopped}) {
        SCOPED_TRACE(static_cast<int>(end));
        // The previous iteration may have requested a stop, and a new password answer is needed
        // for each plan.
        stop.reset();
        // Emptying accounts each time makes every iteration prove again that the table before
        // document_blob was copied in full.
        local.admin().execute("DELETE FROM accounts");
        ui.localPasswordAnswers = {test::RootPassword()};
        auto op = plan(source, {"accounts", "document_blob"});
        ASSERT_NE(op, nullptr);
        const OperationResult result = run(*op, [&](const OperationProgress& p) {
            // Nothing happens until document_blob is under way with at least one item done. The
            // kills spare the test's own admin connections, so the checks after the run still
            // work.
            if (p.stepLabel != "document_blob" || p.item == 0)
                return;
            if (end == End::RemoteKilled)
                test::KillConnectionsOf(companyKiller, source.name(), {source.admin().connectionId()});
            else if (end == End::LocalKilled)
                test::KillConnectionsOf(localKiller, source.name(), {local.admin().connectionId()});
            else
                stop.requestStop();
        });
        if (end == End::Stopped) {
            EXPECT_TRUE(result.cancelled());
        } else {
            ASSERT_TRUE(result.failed());
            EXPECT_TRUE(std::string(result.error->what()).starts_with("Tabellen document_blob: "))
                << result.error->what();
        }
        // Only the table finished before the interruption counts as copied.
        EXPECT_EQ(result.summary, "Kopierte tabellar til den lokale serveren: accounts");
        EXPECT_EQ(test::Checksum(local.admin(), "accounts"), test::Checksum(source.admin(), "accounts"));
        EXPECT_EQ(test::Checksum(local.admin(), "document_blob"), localBefore);
    }

    // A clean run after the interruptions copies document_blob in full. The table list shows that
    // no tables from the cut-off runs are left behind.
    stop.reset();
    ui.localPasswordAnswers = {test::RootPassword()};
    const OperationResult result = run(*plan(source, {"document_blob"}));
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(test::Checksum(local.admin(), "document_blob"),
              test::Checksum(source.admin(), "document_blob"));
    EXPECT_EQ(local.tables(), (std::vector<std::string>{"accounts", "document_blob"}));
}

}  // namespace
}  // namespace dravn
