// The built dravn6sqladm's commands for staff users, table maintenance and document storage:
// their lists and reports, exit codes, the new user's password kept out of every output and the
// log, and the questions answered by --yes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "mysql/sql_connection.h"
#include "schema/catalogue.h"
#include "support/cli_runner.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

using test::CliRun;
using test::Has;
using test::Lines;
using test::OnCompanyServer;

// Fixture that runs the program as root on the company server against a scratch database, and
// drops the server accounts a test made.
class TabCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        scratch = std::make_unique<test::ScratchDatabase>(test::CompanyRoot(), "dvt_cli_tabs");
    }
    // scratch is checked because it stays null when SetUp stops before making it. IF EXISTS lets a
    // test that failed before creating its account still tear down.
    void TearDown() override {
        for (const std::string& user : accounts)
            if (scratch)
                scratch->admin().execute("DROP USER IF EXISTS " + scratch->admin().quote(user) + "@'%'");
    }
    SqlConnection& db() { return scratch->admin(); }
    // The final order is --server, its address, --database, the name, then the test's own
    // arguments.
    CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--database", scratch->name()});
        return cli.run(OnCompanyServer(std::move(args)));
    }

    test::CliRunner cli;
    std::unique_ptr<test::ScratchDatabase> scratch;
    std::vector<std::string> accounts;  // server accounts dropped at the end
};

TEST_F(TabCommands, UsersAreListedAddedDeactivatedAndActivated) {
    // The test answers a password prompt on a terminal further down, so it cannot run without one.
    if (auto missing = test::PseudoTerminalMissing())
        GTEST_SKIP() << *missing;
    db().execute(SchemaScript().tableStatement("users"));
    // A quote, a backslash, double quotes and spaces test quoting through SQL and the shell-free
    // argv. The later checks look for "meleg" because it lies between those characters, so any
    // escaped copy of the password is still caught.
    const std::string password = "Hem'meleg\\ \"pw\" 7";
    const std::string name = test::UniqueName("o'b");
    // Recorded before any run, so TearDown drops the account even when an assertion below ends the
    // test early.
    accounts.push_back(name);
    const std::vector<std::string> add = {"--log",      "user-add", "--name",          "Ola O'Brien",
                                          "--email",    "ola@x.no", "--initials",      "OB",
                                          "--username", name,       "--server-account"};

    // Without the variable and without a terminal nobody can give the password.
    cli.env["DRAVN_NEW_USER_PASSWORD"] = std::nullopt;
    // With no variable and no terminal there is nothing to read the password from, so the run must
    // end with code 2 and name the variable.
    CliRun unanswered = run(add);
    EXPECT_EQ(unanswered.code, 2);
    EXPECT_TRUE(Has(unanswered.err, "DRAVN_NEW_USER_PASSWORD")) << unanswered.err;

    cli.env["DRAVN_NEW_USER_PASSWORD"] = password;
    CliRun added = run(add);
    ASSERT_EQ(added.code, 0) << added.err;
    // The first row gets id 1, and the message names the user and the server account.
    EXPECT_EQ(added.err, "dravn6sqladm: Oppretta brukaren " + name + " (id 1) og kontoen på tenaren.\n");
    // The same user name again (in capitals) is refused before anything is written.
    std::vector<std::string> same = add;
    // same[9] is the username value (0 "--log", 1 "user-add", … 8 "--username"). The transform
    // writes the capitals over an equally long copy of name.
    std::transform(name.begin(), name.end(), same[9].begin(),
                   [](unsigned char c) { return std::toupper(c); });
    CliRun taken = run(same);
    EXPECT_EQ(taken.code, 1);
    EXPECT_TRUE(Has(taken.err, "finst alt i tabellen users")) << taken.err;
    // Still one row, so the case-insensitive refusal came before any insert.
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM users"), "1");
    // The account alone is there already: the row is made, the account is not, and the message
    // says so.
    db().execute("UPDATE users SET username='renamed'");
    CliRun again = run(add);
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(Has(
        again.err,
        "Brukaren " + name + " er oppretta i tabellen users, men kontoen på serveren vart ikkje oppretta."))
        << again.err;
    // Both the successful add and the half-finished one must keep the password out of standard
    // output and standard error.
    for (const CliRun* r : {&added, &again})
        EXPECT_FALSE(Has(r->out + r->err, "meleg")) << r->err;
    std::ifstream logFile(cli.brenmotoFolder() + "log/dravn6sqladm.log", std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    // The insert was logged because add carries --log, yet the password must not be in that logged
    // statement.
    EXPECT_TRUE(Has(logged, "RunSQL: INSERT INTO users")) << logged;
    EXPECT_FALSE(Has(logged, "meleg")) << logged;
    // Row 2 comes from the run that also failed on the account, and its column holds the password
    // exactly as given.
    EXPECT_EQ(db().queryValue("SELECT passwd FROM users WHERE id=2"), password);

    // On a terminal the password is typed without echo.
    cli.env["DRAVN_NEW_USER_PASSWORD"] = std::nullopt;
    // This run has no --server-account and no variable. The prompt must match exactly, trailing
    // space included, and the typed "\n" ends the answer.
    CliRun typed =
        cli.runOnTerminal(OnCompanyServer({"--database", scratch->name(), "user-add", "--name", "Kari",
                                           "--email", "k@x.no", "--initials", "K", "--username", "kari"}),
                          {{"Passord for den nye brukaren: ", "Tasta-pw-8\n"}});
    EXPECT_EQ(typed.code, 0) << typed.out;
    // The password never appearing on the terminal proves it was read without echo.
    EXPECT_FALSE(Has(typed.out, "Tasta-pw-8")) << typed.out;
    EXPECT_EQ(db().queryValue("SELECT passwd FROM users WHERE id=3"), "Tasta-pw-8");

    EXPECT_EQ(run({"user-deactivate", "1"}).code, 0);
    CliRun list = run({"users"});
    ASSERT_EQ(list.code, 0) << list.err;
    // The order is 3, 1, 2, not by id. Row 1 differs from row 2 in the sixth and seventh fields
    // after deactivation.
    EXPECT_EQ(Lines(list.out),
              (std::vector<std::string>{"3\tKari\tk@x.no\tK\tkari\t100\t1\t0",
                                        "1\tOla O'Brien\tola@x.no\tOB\trenamed\t147\t0\t0",
                                        "2\tOla O'Brien\tola@x.no\tOB\t" + name + "\t100\t1\t0"}));
    EXPECT_EQ(run({"user-activate", "1"}).code, 0);
    // Index 1 is user 1's line in that order. Activation gives it the same sixth and seventh
    // fields as the other active rows.
    EXPECT_EQ(Lines(run({"users"}).out)[1], "1\tOla O'Brien\tola@x.no\tOB\trenamed\t100\t1\t0");
    CliRun missing = run({"user-activate", "99"});
    // An id with no row is a failure (code 1), not wrong usage.
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(Has(missing.err, "Fann ingen brukar med id 99.")) << missing.err;
}

TEST_F(TabCommands, MaintenanceReportsAndItsExitCode) {
    // The tables are MyISAM, a blob table, a backup-named table and a view, so each case can show
    // which of them a report covers.
    for (const char* statement :
         {"CREATE TABLE accounts (id int primary key) ENGINE=MyISAM",
          "CREATE TABLE document_blob (id int primary key, b mediumblob) ENGINE=MyISAM",
          "CREATE TABLE users (id int primary key) ENGINE=MyISAM",
          "CREATE TABLE users_backup_dv6_20240105 (id int) ENGINE=MyISAM",
          "CREATE VIEW active_users AS SELECT * FROM users"})
        db().execute(statement);
    const std::string d = scratch->name() + ".";
    // Each report line must have four tab-separated fields. Consecutive lines for one table
    // collapse into one entry, so two lines for d.users in a row give one "d.users".
    auto tablesOf = [](const std::string& out) {
        std::vector<std::string> tables;
        for (const std::string& line : Lines(out)) {
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
            const std::string table = line.substr(0, line.find('\t'));
            if (tables.empty() || tables.back() != table)
                tables.push_back(table);
        }
        return tables;
    };
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> tables;  // in the report, in order
    };
    // document_blob appears only with --include-blob-tables, and the backup-named table appears in
    // no report.
    const Case cases[] = {
        {{"check"}, 0, {d + "accounts", d + "active_users", d + "users"}},
        {{"check", "--include-blob-tables"},
         0,
         {d + "accounts", d + "active_users", d + "document_blob", d + "users"}},
        // The view's "not a BASE TABLE" rows do not fail a nightly optimize.
        {{"optimize"}, 0, {d + "accounts", d + "active_users", d + "users"}},
        {{"repair", "users", "quick"}, 0, {d + "users"}},
        {{"repair", "no_such_table"}, 1, {d + "no_such_table"}},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args) + "\n" + r.out + r.err);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(tablesOf(r.out), c.tables);
    }
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"repair", "users;DROP TABLE accounts"}, {"repair", "users", "FAST"}}) {
        CliRun r = run(refused);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(r.err.starts_with("dravn6sqladm: Ugyldig tabellnamn")) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // The five objects made above all remain, so the DROP in the refused name never ran.
    EXPECT_EQ(db().tableNames().size(), 5u);
}

TEST_F(TabCommands, DocumentStorageWithItsQuestionsAndChecks) {
    db().execute(SchemaScript().tableStatement("document_blob"));
    db().execute("CREATE TABLE document LIKE document_blob");
    // Row 1 holds a zero byte, 0xFF, CR and LF; row 2 is NULL. Both rows count in the later total
    // of two.
    db().execute("INSERT INTO document (id, document_data) VALUES (1, X'00FF0D0A'), (2, NULL)");

    // Without --yes nobody answers the question, so the run stops with code 2 and points at --yes.
    CliRun unanswered = run({"move-documents"});
    EXPECT_EQ(unanswered.code, 2);
    EXPECT_TRUE(Has(unanswered.err, "--yes")) << unanswered.err;

    CliRun moved = run({"--yes", "move-documents"});
    ASSERT_EQ(moved.code, 0) << moved.err;
    EXPECT_EQ(moved.err, "dravn6sqladm: Dokumenta er flytta til document_blob (2 dokument).\n");
    // The hex comparison shows every byte survived the move unchanged.
    EXPECT_EQ(db().queryValue("SELECT HEX(document_data) FROM document_blob WHERE id=1"), "00FF0D0A");
    // A second move finds no document_data column, so it fails with code 1 and changes nothing.
    CliRun twice = run({"--yes", "move-documents"});
    EXPECT_EQ(twice.code, 1);
    EXPECT_EQ(
        twice.err,
        "dravn6sqladm: Finn ikkje feltet \"document_data\". Dokumenta er allereie flytta, eller tabellen er "
        "skada.\n");

    // Two rounds: the same table count after the second one shows that a repeated split adds no
    // tables.
    for (int round = 0; round < 2; ++round) {
        CliRun split = run({"--yes", "split-documents"});
        EXPECT_EQ(split.code, 0) << split.err;
        EXPECT_EQ(db().tableNames().size(), 22u);
    }
}

}  // namespace
}  // namespace dravn
