// Replication to the workstation's server: the rule row by row (with exact values, NULL and zero
// times, and the workstation in another time zone), the guard against local changes after the
// comparison, a clash on another unique key, a stop between batches, and the plan: documents only
// when asked, a missing local database or table, a schema table the remote lacks, the same server.
#include "console/replication.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "exact_rows.h"
#include "local_database.h"
#include "schema/catalogue.h"
#include "support/scripted_interaction.h"

namespace dravn {
namespace {

using test::CompanyRoot;
using test::LocalDatabase;
using test::ScratchDatabase;
using test::WorkstationRoot;

// Values of a table by id: the first field of each line of `rows` (a GROUP_CONCAT of lines that
// begin with the id and a '|').
std::map<std::string, std::string> ById(const std::string& rows) {
    std::map<std::string, std::string> out;
    std::istringstream in(rows);
    std::string line;
    while (std::getline(in, line))
        out[line.substr(0, line.find('|'))] = line;
    return out;
}

std::map<std::string, std::string> Column(SqlConnection& c, const std::string& table,
                                          const std::string& expr) {
    return ById(c.queryValue("SELECT GROUP_CONCAT(CONCAT_WS('|', id, " + expr +
                             ") ORDER BY id SEPARATOR '\\n') FROM " + table)
                    .value_or(""));
}

class Replication : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        ui.localPasswordAnswers = {test::RootPassword()};
    }
    OperationResult run(Operation& op, OperationContext::ProgressSink sink = {}) {
        stop.reset();
        OperationContext context(stop, std::move(sink));
        return RunOperation(op, context);
    }
    // A replication of the given tables alone (the plan always takes the whole schema).
    std::unique_ptr<ReplicationOperation> tablesOnly(ScratchDatabase& source,
                                                     const std::vector<std::string>& tables) {
        ui.localPasswordAnswers = {test::RootPassword()};
        auto target = PrepareLocalTarget(ui, source.admin(), script, source.name(), tables,
                                         LocalServerSettings{}, false, LocalTargetUse::Replication);
        if (!target)
            return nullptr;
        return std::make_unique<ReplicationOperation>(source.options(), std::move(*target), tables);
    }
    Plan<ReplicationOperation> plan(ScratchDatabase& source, bool documents, bool createMissing) {
        ui.localPasswordAnswers = {test::RootPassword()};
        return PlanReplication(ui, source.admin(), source.options(), script, documents, LocalServerSettings{},
                               createMissing);
    }
    const TableReplication& reportOf(const ReplicationOperation& op, const std::string& table) {
        for (const TableReplication& r : op.report())
            if (r.table == table)
                return r;
        throw std::runtime_error("no report of " + table);
    }

    SchemaScript script;
    test::ScriptedInteraction ui;
    StopToken stop;
};

enum class Outcome { Overwritten, Inserted, Kept, LocalOnly };

// Each id of `orders` is one case of the rule. The workstation runs in another time zone: id 1,
// one second older locally, would look newer there if the two sessions read their times in their
// servers' zones. The second table is empty on the remote side.
TEST_F(Replication, TheRuleDecidesRowByRowWithExactValues) {
    ScratchDatabase source(CompanyRoot());
    SqlConnection& remote = source.admin();
    test::FillExactRows(remote, "orders");  // ids 0, 1, 3, 4, 5
    const std::string updated = " ADD COLUMN updated TIMESTAMP NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP";
    remote.execute("ALTER TABLE orders" + updated + ", ADD COLUMN remote_only INT DEFAULT 7");
    remote.execute(
        "INSERT INTO orders (id, utf, f) VALUES (6, 'seks', 6.25), (7, 'sju', 7), (8, 'åtte', 8), (9, 'ni', "
        "9)");
    remote.execute("CREATE TABLE accounts (id INT PRIMARY KEY, updated TIMESTAMP NULL) ENGINE=MyISAM");

    LocalDatabase local(source.name());
    SqlConnection& l = local.admin();
    l.setSessionForRowCopy();
    l.execute(test::ExactRowsTable("orders"));
    l.execute("ALTER TABLE orders" + updated + ", ADD COLUMN local_only VARCHAR(10) DEFAULT 'lokal'");
    l.execute("CREATE TABLE accounts (id INT PRIMARY KEY, updated TIMESTAMP NULL) ENGINE=MyISAM");
    l.execute("INSERT INTO accounts VALUES (1, '2024-01-01 00:00:00'), (2, NULL)");

    const char* none = nullptr;
    const struct Case {
        int id;
        const char* remote;  // `updated` of the remote row (none: no row)
        const char* local;   // `updated` of the local row (none: no row)
        Outcome outcome;
    } cases[] = {
        {1, "2024-05-01 10:00:01", "2024-05-01 10:00:00", Outcome::Overwritten},
        {3, "2024-05-01 10:00:00", "2024-05-01 10:00:01", Outcome::Kept},
        {4, "2024-05-01 10:00:00", "2024-05-01 10:00:00", Outcome::Kept},
        {5, "2024-05-01 10:00:00", none, Outcome::Inserted},
        {0, "2024-05-01 10:00:00", "NULL", Outcome::Overwritten},
        {6, "1970-01-01 00:00:01", "0000-00-00 00:00:00", Outcome::Overwritten},
        {7, "NULL", "0000-00-00 00:00:00", Outcome::Kept},
        {8, "0000-00-00 00:00:00", "NULL", Outcome::Kept},
        {9, "NULL", none, Outcome::Inserted},
        {10, none, "2024-01-01 00:00:00", Outcome::LocalOnly},
    };
    auto literal = [](const char* time) {
        return std::string(time) == "NULL" ? "NULL" : "'" + std::string(time) + "'";
    };
    for (const Case& c : cases) {
        const std::string id = std::to_string(c.id);
        if (c.remote)
            remote.execute("UPDATE orders SET updated=" + literal(c.remote) + " WHERE id=" + id);
        if (c.local)
            l.execute("INSERT INTO orders (id, utf, f, d, blb, updated, local_only) VALUES (" + id +
                      ", 'lokal', 1.5, -2, X'00', " + literal(c.local) + ", 'eigen')");
    }
    const auto remoteRows = ById(test::Fingerprint(remote, "orders"));
    const auto localRows = ById(test::Fingerprint(l, "orders"));
    const std::string times = "IFNULL(UNIX_TIMESTAMP(updated), 'N')";
    const auto remoteTimes = Column(remote, "orders", times);
    const auto localTimes = Column(l, "orders", times);

    auto op = tablesOnly(source, {"accounts", "orders"});
    ASSERT_NE(op, nullptr) << (ui.messages.empty() ? "" : ui.messages.back());
    const OperationResult result = run(*op);
    ASSERT_TRUE(result.done()) << OutcomeText(result);

    const auto rows = ById(test::Fingerprint(l, "orders"));
    const auto timesAfter = Column(l, "orders", times);
    const auto localOnly = Column(l, "orders", "local_only");
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        const std::string id = std::to_string(c.id);
        const bool moved = c.outcome == Outcome::Overwritten || c.outcome == Outcome::Inserted;
        EXPECT_EQ(rows.at(id), (moved ? remoteRows : localRows).at(id));
        EXPECT_EQ(timesAfter.at(id), (moved ? remoteTimes : localTimes).at(id));
        EXPECT_EQ(localOnly.at(id), id + "|" + (c.outcome == Outcome::Inserted ? "lokal" : "eigen"));
    }
    const TableReplication& orders = reportOf(*op, "orders");
    EXPECT_EQ(orders.inserted, 2u);
    EXPECT_EQ(orders.overwritten, 3u);
    EXPECT_EQ(orders.kept, 4u);
    EXPECT_EQ(orders.localOnly, 1u);
    EXPECT_EQ(orders.fetched, 5u) << "only the new and newer rows are read whole";
    const TableReplication& accounts = reportOf(*op, "accounts");
    EXPECT_EQ(accounts.localOnly, 2u);
    EXPECT_EQ(accounts.inserted + accounts.overwritten + accounts.kept + accounts.fetched, 0u);
    EXPECT_EQ(l.queryValue("SELECT GROUP_CONCAT(id, '=', IFNULL(updated, 'N') ORDER BY id) FROM accounts"),
              "1=2024-01-01 00:00:00,2=N");
    EXPECT_EQ(
        result.summary,
        "Replikerte 2 av 2 tabellar til den lokale serveren: 2 nye rader, 3 overskrivne, 4 der den lokale "
        "rada var nyare eller lik, 3 berre lokale.");

    // Nothing changed since: a second run reads no whole row and writes nothing.
    const std::string checksum = test::Checksum(l, "orders");
    auto again = tablesOnly(source, {"orders"});
    ASSERT_TRUE(run(*again).done());
    const TableReplication& second = reportOf(*again, "orders");
    EXPECT_EQ(second.fetched, 0u);
    EXPECT_EQ(second.inserted + second.overwritten, 0u);
    EXPECT_EQ(second.kept, 9u);
    EXPECT_EQ(test::Checksum(l, "orders"), checksum);
}

// Local rows that change between the comparison and the write: the write decides by the local
// row as it is then, never overwriting a row that has become as new or newer. In `orders` some ids
// are local at the comparison; in `accounts` all are new then.
TEST_F(Replication, ALocalChangeAfterTheComparisonIsNeverOverwritten) {
    ScratchDatabase source(CompanyRoot());
    LocalDatabase local(source.name());
    for (const char* table : {"orders", "accounts"}) {
        const std::string create =
            std::string("CREATE TABLE ") + table +
            " (id INT PRIMARY KEY, v VARCHAR(20), updated TIMESTAMP NULL) ENGINE=MyISAM";
        source.admin().execute(create);
        source.admin().execute(std::string("INSERT INTO ") + table +
                               " SELECT seq, CONCAT('remote ', seq), '2024-01-02' FROM seq_1_to_5");
        local.admin().execute(create);
    }
    local.admin().execute(
        "INSERT INTO orders VALUES (1, 'local', '2024-01-01'), (2, 'local', '2024-01-01'),"
        " (5, 'local', '2024-01-01')");
    const struct Case {
        const char* table;
        int id;
        const char* change;  // what happens locally after the comparison
        const char* after;   // the local value at the end
    } cases[] = {
        {"orders", 1, "UPDATE orders SET v='changed', updated='2024-01-03' WHERE id=1", "changed"},
        {"orders", 2, "UPDATE orders SET v='changed', updated='2024-01-02' WHERE id=2", "changed"},
        {"orders", 3, "INSERT INTO orders VALUES (3, 'inserted', '2024-01-03')", "inserted"},
        {"orders", 4, "INSERT INTO orders VALUES (4, 'inserted', '2024-01-01')", "remote 4"},
        {"orders", 5, "DELETE FROM orders WHERE id=5", "remote 5"},
        {"accounts", 2, "INSERT INTO accounts VALUES (2, 'inserted', '2024-01-02')", "inserted"},
        {"accounts", 3, "INSERT INTO accounts VALUES (3, 'inserted', NULL)", "remote 3"},
        {"accounts", 4, "SELECT 1", "remote 4"},
    };
    auto op = tablesOnly(source, {"accounts", "orders"});
    ASSERT_NE(op, nullptr);
    std::vector<std::string> changedIn;
    const OperationResult result = run(*op, [&](const OperationProgress& p) {
        if (p.itemLabel != "Skriv")
            return;
        changedIn.push_back(p.stepLabel);
        for (const Case& c : cases)
            if (c.table == p.stepLabel)
                local.admin().execute(c.change);
    });
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    ASSERT_EQ(changedIn, (std::vector<std::string>{"accounts", "orders"}));
    for (const Case& c : cases) {
        const auto values = Column(local.admin(), c.table, "v");
        EXPECT_EQ(values.at(std::to_string(c.id)), std::to_string(c.id) + "|" + c.after) << c.change;
    }
    const struct {
        const char* table;
        std::uint64_t inserted, overwritten, kept;
    } counts[] = {{"orders", 1, 1, 3}, {"accounts", 3, 1, 1}};
    for (const auto& c : counts) {
        const TableReplication& r = reportOf(*op, c.table);
        EXPECT_EQ(r.fetched, 5u) << c.table;
        EXPECT_EQ(r.inserted, c.inserted) << c.table;
        EXPECT_EQ(r.overwritten, c.overwritten) << c.table;
        EXPECT_EQ(r.kept, c.kept) << c.table;
    }
}

// A new id whose row holds a value another local row has under a unique key: an error naming the
// table and the row; the other row stays as it was.
TEST_F(Replication, ANewRowClashingWithAnotherUniqueKeyEndsTheRunNamingTheRow) {
    ScratchDatabase source(CompanyRoot());
    const std::string table =
        "CREATE TABLE product (id INT PRIMARY KEY, productcode VARCHAR(20), "
        "updated TIMESTAMP NULL, UNIQUE KEY (productcode)) ENGINE=MyISAM";
    source.admin().execute(table);
    source.admin().execute("INSERT INTO product VALUES (1, 'A', '2024-01-01'), (2, 'B', '2024-01-01')");
    LocalDatabase local(source.name());
    local.admin().execute(table);
    local.admin().execute("INSERT INTO product VALUES (20, 'B', '2023-01-01')");

    auto op = tablesOnly(source, {"product"});
    ASSERT_NE(op, nullptr);
    const OperationResult result = run(*op);
    ASSERT_TRUE(result.failed());
    const std::string error = result.error->what();
    EXPECT_EQ(result.error->number(), 1062u);
    EXPECT_TRUE(error.starts_with("Tabellen product: rada med id 2 kan ikkje leggjast inn: ")) << error;
    EXPECT_NE(error.find("'B'"), std::string::npos) << error;
    EXPECT_EQ(local.admin().queryValue("SELECT GROUP_CONCAT(id, productcode ORDER BY id) FROM product"),
              "1A,20B");
}

// A remote value that the local column cannot hold as it is (too long, NULL for NOT NULL) ends the
// run with an error, whether it comes in a new row or overwrites an older one, and never in a
// later row of a statement where the server would cut or replace it with a warning.
TEST_F(Replication, AValueTheLocalColumnCannotHoldEndsTheRun) {
    const struct {
        const char* name;
        const char* localColumn;
        const char* secondValue;
        bool localRows;  // the local table has older rows of the ids (overwritten), else none (new)
    } cases[] = {
        {"too long, new rows", "VARCHAR(3)", "'abcdef'", false},
        {"too long, overwritten rows", "VARCHAR(3)", "'abcdef'", true},
        {"NULL into NOT NULL, overwritten rows", "VARCHAR(20) NOT NULL", "NULL", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase source(CompanyRoot());
        source.admin().execute(
            "CREATE TABLE orders (id INT PRIMARY KEY, v VARCHAR(20), updated TIMESTAMP NULL) ENGINE=MyISAM");
        source.admin().execute(std::string("INSERT INTO orders VALUES (1, 'a', '2024-01-01'), (2, ") +
                               c.secondValue + ", '2024-01-01')");
        LocalDatabase local(source.name());
        local.admin().execute(std::string("CREATE TABLE orders (id INT PRIMARY KEY, v ") + c.localColumn +
                              ", updated TIMESTAMP NULL) ENGINE=MyISAM");
        if (c.localRows)
            local.admin().execute("INSERT INTO orders VALUES (1, 'x', '2023-01-01'), (2, 'y', '2023-01-01')");

        auto op = tablesOnly(source, {"orders"});
        ASSERT_NE(op, nullptr);
        const OperationResult result = run(*op);
        ASSERT_TRUE(result.failed()) << OutcomeText(result);
        EXPECT_TRUE(std::string(result.error->what()).starts_with("Tabellen orders: "))
            << result.error->what();
        const SqlValue second = local.admin().queryValue("SELECT v FROM orders WHERE id=2");
        EXPECT_EQ(second, c.localRows ? SqlValue("y") : std::nullopt);
    }
}

// A stop during the write ends the run after a whole batch; what is written is right, and the next
// run completes the table.
TEST_F(Replication, AStopEndsTheRunBetweenBatches) {
    ScratchDatabase source(CompanyRoot());
    test::FillBlobRows(source.admin(), "document_blob", 400, 10 * 1024);
    source.admin().execute(
        "ALTER TABLE document_blob ADD COLUMN updated TIMESTAMP NULL DEFAULT '2024-01-01 00:00:00'");
    LocalDatabase local(source.name());
    local.admin().execute(
        "CREATE TABLE document_blob (id INT PRIMARY KEY, document_data LONGBLOB, updated TIMESTAMP NULL)"
        " ENGINE=MyISAM");

    auto op = tablesOnly(source, {"document_blob"});
    ASSERT_NE(op, nullptr);
    op->setWriteBatchBytes(1);
    const OperationResult stopped = run(*op, [&](const OperationProgress& p) {
        if (p.itemLabel.starts_with("Skriv, ID: "))
            stop.requestStop();
    });
    ASSERT_TRUE(stopped.cancelled()) << OutcomeText(stopped);
    const std::string written = local.admin().queryValue("SELECT COUNT(*) FROM document_blob").value_or("");
    EXPECT_NE(written, "0");
    EXPECT_NE(written, "400");
    const std::string sums = "SELECT SUM(CRC32(document_data)) FROM document_blob WHERE id IN (";
    std::string ids = *local.admin().queryValue("SELECT GROUP_CONCAT(id) FROM document_blob");
    EXPECT_EQ(local.admin().queryValue(sums + ids + ")"), source.admin().queryValue(sums + ids + ")"));

    auto rest = tablesOnly(source, {"document_blob"});
    ASSERT_TRUE(run(*rest).done());
    EXPECT_EQ(test::Checksum(local.admin(), "document_blob"),
              test::Checksum(source.admin(), "document_blob"));
    EXPECT_EQ(std::to_string(reportOf(*rest, "document_blob").inserted),
              std::to_string(400 - std::stoi(written)));
}

// The whole schema: a missing local database or table is named and created only when wanted;
// document_blob goes only with the option, the numbered tables never; a schema table that the
// remote database lacks ends the run there, naming it, with the tables before it done.
TEST_F(Replication, ThePlanTakesTheSchemaTablesDocumentsOnlyWhenAsked) {
    ScratchDatabase source(CompanyRoot());
    SqlConnection& remote = source.admin();
    remote.executeScript(script.text());
    remote.execute("INSERT INTO accounts (id, updated) VALUES (1, '2024-01-01'), (2, '2024-01-02')");
    remote.execute("INSERT INTO document_blob (id, updated) VALUES (7, '2024-01-01')");
    remote.execute("CREATE TABLE document_blob_1 LIKE document_blob");
    remote.execute("INSERT INTO document_blob_1 SELECT * FROM document_blob");
    LocalDatabase local(source.name(), false);
    const std::string where = " på den lokale serveren (localhost).";
    auto countIn = [&](const std::string& table) {
        return local.admin().queryValue("SELECT COUNT(*) FROM " + QuoteIdentifier(source.name()) + "." +
                                        table);
    };
    {
        SCOPED_TRACE("no database, creation declined");
        ui.yesNoAnswers = {false};
        EXPECT_TRUE(plan(source, false, false).declined());
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0],
                  "Databasen " + source.name() + " finst ikkje" + where +
                      "\nVil du opprette databasen frå skjemaet og halde fram med replikeringa?");
    }
    {
        SCOPED_TRACE("no database, created as --create does; without documents");
        ui.questions.clear();
        auto op = plan(source, false, true);
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_EQ(op->tables(), ReplicationTables(script, false));
        EXPECT_EQ(op->tables().size(), script.tableNames().size() - 1);
        const OperationResult result = run(*op);
        ASSERT_TRUE(result.done()) << OutcomeText(result);
        EXPECT_EQ(op->report().size(), op->tables().size());
        EXPECT_EQ(countIn("accounts"), "2");
        EXPECT_EQ(countIn("document_blob"), "0");
        EXPECT_EQ(local.admin().queryValue("SHOW TABLES FROM " + QuoteIdentifier(source.name()) +
                                           " LIKE 'document\\_blob\\_1'"),
                  std::nullopt);
    }
    {
        SCOPED_TRACE("a table missing, not created");
        local.admin().execute("DROP TABLE " + QuoteIdentifier(source.name()) + ".orders");
        ui.questions.clear();
        ui.yesNoAnswers = {false};
        EXPECT_EQ(plan(source, true, false), nullptr);
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_TRUE(
            ui.questions[0].starts_with("Tabellen orders finst ikkje i databasen " + source.name() + where))
            << ui.questions[0];
    }
    {
        SCOPED_TRACE("a table missing, created; with documents");
        ui.questions.clear();
        ui.yesNoAnswers = {true};
        auto op = plan(source, true, false);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->tables(), ReplicationTables(script, true));
        const OperationResult result = run(*op);
        ASSERT_TRUE(result.done()) << OutcomeText(result);
        EXPECT_EQ(countIn("document_blob"), "1");
        EXPECT_EQ(countIn("orders"), "0");
    }
    {
        SCOPED_TRACE("a schema table the remote database lacks");
        remote.execute("DROP TABLE orders");
        remote.execute("UPDATE accounts SET updated='2024-02-01' WHERE id=1");
        remote.execute("INSERT INTO users (id, updated) VALUES (5, '2024-01-01')");
        auto op = plan(source, false, false);
        ASSERT_NE(op, nullptr);
        const OperationResult result = run(*op);
        ASSERT_TRUE(result.failed());
        EXPECT_EQ(result.error->what(), RemoteTableMissingMessage("orders", source.name()));
        EXPECT_EQ(result.reached.stepLabel, "orders");
        EXPECT_EQ(op->report().back().table, "offer");
        EXPECT_EQ(local.admin().queryValue("SELECT updated FROM " + QuoteIdentifier(source.name()) +
                                           ".accounts WHERE id=1"),
                  "2024-02-01 00:00:00");
        EXPECT_EQ(countIn("users"), "0");
    }
}

TEST_F(Replication, RefusesTheServerTheConsoleIsConnectedToAndACancelledPassword) {
    ConnectOptions console = WorkstationRoot();
    console.server = test::WorkstationTcpServer();
    console.unixSocket.clear();
    ScratchDatabase source(console);
    source.admin().execute("CREATE TABLE orders (id INT PRIMARY KEY, updated TIMESTAMP NULL)");

    EXPECT_TRUE(plan(source, false, true).refused());
    EXPECT_EQ(
        ui.messages,
        (std::vector<std::string>{SameServerMessage(LocalServerSettings{}, LocalTargetUse::Replication)}));

    ui.messages.clear();
    ui.localPasswordAnswers = {std::nullopt};
    EXPECT_TRUE(
        PlanReplication(ui, source.admin(), source.options(), script, false, LocalServerSettings{}, true)
            .declined());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace dravn
