// The built dravn6sqladm against the test servers: exit codes, help, lists, create and drop with
// their checks, the upgrade and its dry run, passwords, questions without a terminal, TLS as the
// last logon had it, the log, and a stop by signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "console/database_admin.h"
#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"
#include "support/cli_runner.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

using test::CliRun;
using test::Has;
using test::Lines;
using test::OnCompanyServer;

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        admin.open(test::CompanyRoot());
    }
    // SHOW DATABASES LIKE yields a row only for a matching name, so a present first value is taken
    // as the database existing.
    bool exists(const std::string& database) {
        return admin.queryValue("SHOW DATABASES LIKE " + admin.quote(database)).has_value();
    }
    // Every column of the database's tables with its place and type: the structure the upgrade
    // changes.
    std::vector<SqlRow> structure(const std::string& database) {
        // Ordered by table and column position, so two snapshots compare equal only when every
        // table has the same columns in the same places with the same types; the upgrade tests use
        // this to tell a changed structure from an unchanged one.
        return admin
            .queryAll(
                "SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE FROM "
                "information_schema.COLUMNS "
                "WHERE TABLE_SCHEMA = " +
                admin.quote(database) + " ORDER BY TABLE_NAME, ORDINAL_POSITION")
            .rows;
    }
    // Every run through this helper gets the company-server arguments added; the usage test calls
    // cli.run directly because its cases must fail on the arguments alone.
    CliRun run(std::vector<std::string> args) { return cli.run(OnCompanyServer(std::move(args))); }

    test::CliRunner cli;
    SqlConnection admin;
};

// Help and version end with exit code 0; every usage mistake ends with exit code 2 and a message
// prefixed with the command's name.
TEST_F(CliTest, UsageHelpAndVersion) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string shown;  // in standard output or standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "DRAVN_PASSWORD"},
        {{"upgrade", "--help"}, 0, "--dry-run"},
        {{"--version"}, 0, "dravn6sqladm 11.69-3361  24.11.2026"},
        {{}, 2, "dravn6sqladm: Manglar kommando"},
        {{"databases", "--no-such-option"}, 2, "dravn6sqladm: Uventa argument: --no-such-option"},
        {{"--password", "x", "databases"}, 2, "dravn6sqladm: Uventa argument: "},
        {{"create"}, 2, "dravn6sqladm: Manglar NAME"},
        {{"databases", "--server"}, 2, "dravn6sqladm: Manglar verdi for --server"},
        {{"tables"}, 2, "tables treng ei database: gje --database NAMN."},
        {{"upgrade", "--dry-run"}, 2, "upgrade treng ei database"},
    };
    // The expected text may land on either stream, so each case searches standard output and
    // standard error joined.
    for (const Case& c : cases) {
        CliRun r = cli.run(c.args);
        // The trace carries the arguments and both streams, so a failing case shows what was run
        // and what was printed.
        SCOPED_TRACE(testing::PrintToString(c.args) + "\n" + r.out + r.err);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(Has(r.out + r.err, c.shown));
    }
    // The help must name all five commands, not only the options checked in the cases above.
    CliRun help = cli.run({"--help"});
    for (const char* command : {"databases", "create", "drop", "tables", "upgrade"})
        EXPECT_TRUE(Has(help.out, command)) << command;
}

TEST_F(CliTest, DatabaseListWithAndWithoutSystemDatabases) {
    // The scratch database guarantees at least one ordinary database that the plain list must
    // contain.
    test::ScratchDatabase scratch(test::CompanyRoot(), "dvt_cli_list");
    CliRun plain = run({"databases"});
    CliRun all = run({"databases", "--system"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(all.code, 0) << all.err;
    // Tests running beside this one make and drop their own scratch databases meanwhile.
    auto withoutOtherScratch = [&scratch](std::vector<std::string> names) {
        // Only this test's own scratch database is kept among the dvt_ names, so the lists compare
        // just names that do not change while the test runs.
        std::erase_if(
            names, [&scratch](const std::string& d) { return d.starts_with("dvt_") && d != scratch.name(); });
        return names;
    };
    // The admin connection's own list is the reference both command outputs are measured against.
    std::vector<std::string> expected = withoutOtherScratch(admin.databases());
    EXPECT_EQ(withoutOtherScratch(Lines(all.out)), expected);
    // Removing the four server schemas from the full list gives exactly what the list without
    // --system must print.
    std::erase_if(expected, [](const std::string& d) {
        return d == "mysql" || d == "information_schema" || d == "performance_schema" || d == "sys";
    });
    EXPECT_EQ(withoutOtherScratch(Lines(plain.out)), expected);
    // The trailing newline makes the name match a whole line end rather than a prefix of a longer
    // name.
    EXPECT_TRUE(Has(plain.out, scratch.name() + "\n"));
    EXPECT_TRUE(plain.err.empty()) << plain.err;

    // A list that cannot be written (a full disk) is no success.
    cli.standardOutput = "/dev/full";
    // Writes to /dev/full fail with ENOSPC, so the list is lost and the command must report it
    // with exit code 1 and the system's error text.
    CliRun full = run({"databases"});
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "dravn6sqladm: Kan ikkje skrive utdata: No space left on device\n");
}

TEST_F(CliTest, CreateAndDropWithTheConsolesChecks) {
    // A unique name keeps this database apart from other runs of the test.
    const std::string name = test::UniqueName("dvt_cli_new");
    // The victim is the target of the injection attempt below; its survival shows the bad name
    // never reached the server.
    test::ScratchDatabase victim(test::CompanyRoot(), "dvt_cli_victim");

    // Names that are not plain identifiers are refused before anything reaches the server.
    for (const std::string& bad :
         {std::string("bad-name"), "x; DROP DATABASE " + victim.name(), std::string("123")}) {
        // --yes removes the question, so only the name check can stop the command; each bad name,
        // the all-digit one included, must give exit code 2 and the exact message from
        // InvalidDatabaseNameMessage for both commands.
        for (const char* command : {"create", "drop"}) {
            CliRun r = run({"--yes", command, bad});
            EXPECT_EQ(r.code, 2) << command << " " << bad << r.err;
            EXPECT_EQ(r.err, "dravn6sqladm: " + InvalidDatabaseNameMessage(bad) + "\n");
        }
    }
    EXPECT_TRUE(exists(victim.name()));

    // --log makes the command write its own log under the folder given by cli.brenmotoFolder(),
    // which is read back below.
    CliRun created = run({"--log", "create", name});
    ASSERT_EQ(created.code, 0) << created.err;
    // A fresh database gets all 39 tables the create sets up, and group 100 is seeded with its
    // row.
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
                               admin.quote(name)),
              SqlValue("39"));
    EXPECT_EQ(admin.queryValue("SELECT group_name FROM `" + name + "`.groups WHERE group_id = 100"),
              SqlValue("Brukere"));
    // The command's own log holds the statements and never the password.
    const std::string log = cli.brenmotoFolder() + "log/dravn6sqladm.log";
    std::ifstream logFile(log, std::ios::binary);
    // The whole log is read in binary, so nothing in it is translated before the search.
    const std::string logged((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(logged, "RunSQL: CREATE DATABASE " + name)) << logged;
    EXPECT_FALSE(Has(logged, test::RootPassword()));

    // Creating a name that already exists fails with exit code 1 and the message from
    // DatabaseExistsMessage, leaving the database in place.
    CliRun again = run({"create", name});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "dravn6sqladm: " + DatabaseExistsMessage(name) + "\n");

    // A question nobody can answer ends with exit code 2 and names --yes.
    CliRun unanswered = run({"drop", name});
    EXPECT_EQ(unanswered.code, 2);
    EXPECT_TRUE(Has(unanswered.err, "Vil du virkelig slette heile databasa " + name + "?")) << unanswered.err;
    EXPECT_TRUE(Has(unanswered.err, "--yes")) << unanswered.err;
    EXPECT_TRUE(exists(name));

    // The server's own databases are refused whatever the answer.
    for (const char* own : {"mysql", "sys", "MySQL"}) {
        for (const char* command : {"create", "drop"}) {
            // "MySQL" is refused just as "mysql" is, so the check ignores letter case; --yes does
            // not get past it.
            CliRun r = run({"--yes", command, own});
            EXPECT_EQ(r.code, 2) << command << " " << own;
            EXPECT_EQ(r.err, "dravn6sqladm: " + SystemDatabaseMessage(own) + "\n");
        }
    }
    EXPECT_TRUE(exists("mysql"));
    EXPECT_TRUE(exists("sys"));

    // With --yes the question is skipped and the drop goes through.
    CliRun dropped = run({"--yes", "drop", name});
    EXPECT_EQ(dropped.code, 0) << dropped.err;
    EXPECT_FALSE(exists(name));
}

TEST_F(CliTest, TablesShowsEachTablesState) {
    test::ScratchDatabase scratch(test::CompanyRoot(), "dvt_cli_tables");
    SchemaScript script;
    scratch.admin().executeScript(script.text());
    // The setup gives one table of each state: team dropped (missing), contact renamed to Contact
    // (a case-different name counts as extra, and contact as missing), a dated backup name, a
    // numbered document table counted as schema, and a view counted as extra.
    scratch.admin().execute("DROP TABLE team");
    scratch.admin().execute("RENAME TABLE contact TO Contact");
    scratch.admin().execute("CREATE TABLE users_backup_dv6_20240105 (id int)");
    scratch.admin().execute("CREATE TABLE document_blob_1 (id int)");
    scratch.admin().execute("CREATE VIEW varelager AS SELECT 1 AS n");
    CliRun r = run({"--database", scratch.name(), "tables"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // 38 lines end in the schema state: 37 schema tables still present plus document_blob_1.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.ends_with("\tschema"); }),
              38);  // 37 of the schema's tables and the numbered document table
    for (const char* line : {"Contact\textra", "users_backup_dv6_20240105\tbackup", "document_blob_1\tschema",
                             "varelager\textra", "users\tschema"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // The schema's tables the database lacks come last.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"contact\tmissing", "team\tmissing"}));
}

// The dry run must print exactly the statements the real upgrade runs and change nothing; the
// setup leaves four gaps: team missing, and id, firstname and lastname missing from users.
TEST_F(CliTest, DryRunChangesNothingAndListsExactlyWhatTheUpgradeRuns) {
    test::ScratchDatabase scratch(test::CompanyRoot(), "dvt_cli_upgrade");
    SchemaScript script;
    scratch.admin().executeScript(script.text());
    scratch.admin().execute("DROP TABLE team");
    scratch.admin().execute("ALTER TABLE users DROP COLUMN id, DROP COLUMN firstname, DROP COLUMN lastname");
    const std::vector<SqlRow> before = structure(scratch.name());

    CliRun dry = run({"--database", scratch.name(), "upgrade", "--dry-run"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    // The structure snapshot is unchanged after the dry run, so it ran no statement.
    EXPECT_EQ(structure(scratch.name()), before);
    const std::vector<std::string> planned = Lines(dry.out);
    ASSERT_EQ(planned.size(), 4u) << dry.out;
    EXPECT_TRUE(planned[0].starts_with("CREATE TABLE `team` ( `id` int(11) NOT NULL AUTO_INCREMENT, "));
    EXPECT_EQ(
        planned[1],
        "ALTER TABLE users ADD COLUMN `id` int(11) NOT NULL AUTO_INCREMENT FIRST, ADD PRIMARY KEY (`id`);");
    EXPECT_EQ(planned[2], "ALTER TABLE users ADD COLUMN `firstname` varchar(70) DEFAULT NULL AFTER caseid;");
    EXPECT_EQ(planned[3],
              "ALTER TABLE users ADD COLUMN `lastname` varchar(70) DEFAULT NULL AFTER firstname;");
    // Each planned statement is one line ending in ";" with no carriage return, so the list can be
    // run as it stands.
    for (const std::string& line : planned)
        EXPECT_TRUE(line.ends_with(";") && !Has(line, "\r")) << line;

    CliRun real = run({"--database", scratch.name(), "upgrade"});
    ASSERT_EQ(real.code, 0) << real.err;
    // The real upgrade prints the same four lines as the dry run, and its summary on standard
    // error counts 1 table and 3 fields.
    EXPECT_EQ(Lines(real.out), planned);
    EXPECT_TRUE(Has(real.err, "Oppretta 1 tabell og la til 3 felt.")) << real.err;
    EXPECT_NE(structure(scratch.name()), before);

    // A second dry run after the upgrade finds nothing to do: empty output and the nothing-missing
    // message.
    CliRun after = run({"--database", scratch.name(), "upgrade", "--dry-run"});
    EXPECT_EQ(after.code, 0);
    EXPECT_TRUE(after.out.empty()) << after.out;
    EXPECT_TRUE(Has(after.err, "Ingen tabellar eller felt manglar")) << after.err;
}

TEST_F(CliTest, AFailedUpgradeSaysWhereItStopped) {
    test::ScratchDatabase scratch(test::CompanyRoot(), "dvt_cli_fail");
    SchemaScript script;
    scratch.admin().executeScript(script.text());
    // A view in the place of a schema table takes no column: the upgrade fails there.
    scratch.admin().execute("DROP TABLE team");
    scratch.admin().execute("CREATE VIEW team AS SELECT 1 AS id");
    // Two tables then need work: team (now a view) and users.
    scratch.admin().execute("ALTER TABLE users DROP COLUMN lastname");
    CliRun r = run({"--database", scratch.name(), "upgrade"});
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> lines = Lines(r.err);
    // Standard error holds exactly two lines: the server's error, then the summary with 0 tables,
    // 0 fields and 2 tables left.
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_TRUE(lines[0].starts_with("dravn6sqladm: ")) << lines[0];
    EXPECT_EQ(lines[1],
              "dravn6sqladm: Oppretta 0 tabellar og la til 0 felt. Oppgraderinga stoppa før 2 tabellar var "
              "ferdige.");
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::vector<std::string> users = scratch.admin().fieldNames("users");
    // users was never reached, so lastname is still missing.
    EXPECT_EQ(std::find(users.begin(), users.end(), "lastname"), users.end());
}

TEST_F(CliTest, PasswordSourcesAndAWrongPassword) {
    const std::string wrong = "Feil-Passord_93";
    const std::string right = cli.root() + "right.txt", bad = cli.root() + "wrong.txt";
    // The right file has a CRLF ending and a second line; the run succeeds only if the first line
    // is taken as the password, without the carriage return.
    std::ofstream(right) << test::RootPassword() << "\r\nsecond line\n";
    std::ofstream(bad) << wrong << "\n";
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        std::vector<std::string> fileArgs;
        int code;
        std::string shown;
    };
    // The variable goes before the file: a right variable with a wrong file succeeds. With neither
    // and no terminal the command cannot ask, so it ends with exit code 2.
    const Case cases[] = {
        {"wrong in the variable", wrong, {}, 1, "Access denied"},
        {"wrong in the file", std::nullopt, {"--password-file", bad}, 1, "Access denied"},
        {"the variable goes first", test::RootPassword(), {"--password-file", bad}, 0, ""},
        {"first line of the file", std::nullopt, {"--password-file", right}, 0, ""},
        {"unreadable file", std::nullopt, {"--password-file", cli.root() + "none.txt"}, 1, "none.txt"},
        {"nothing and no terminal", std::nullopt, {}, 2, "set DRAVN_PASSWORD eller gje --password-file FIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cli.env["DRAVN_PASSWORD"] = c.variable;
        std::vector<std::string> args = c.fileArgs;
        args.push_back("databases");
        CliRun r = run(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(Has(r.err, c.shown)) << r.err;
        // Each failure is reported on a single line of standard error.
        if (c.code != 0) {
            EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        }
        // Neither password may show up in any output, whether or not the logon worked.
        EXPECT_FALSE(Has(r.out + r.err, wrong));
        EXPECT_FALSE(Has(r.out + r.err, test::RootPassword()));
    }
}

// The password typed on a terminal is not echoed; a question on a terminal takes the answer typed;
// progress is drawn on the terminal.
TEST_F(CliTest, OnATerminal) {
    // Without a pseudo-terminal these checks cannot run, so the test is skipped with the reason
    // given.
    if (auto missing = test::PseudoTerminalMissing())
        GTEST_SKIP() << *missing;
    test::ScratchDatabase scratch(test::CompanyRoot(), "dvt_cli_tty");
    // With no password variable, the command has to ask for the password on the terminal.
    cli.env["DRAVN_PASSWORD"] = std::nullopt;
    const std::string question = "Vil du virkelig slette heile databasa " + scratch.name() + "? [j/N] ";
    // Each pair is a prompt text and the reply typed once that text appears.
    CliRun declined =
        cli.runOnTerminal(OnCompanyServer({"drop", scratch.name()}),
                          {{"Passord til root@", test::RootPassword() + "\n"}, {question, "n\n"}});
    // Answering n ends with exit code 3 and leaves the database; the terminal transcript must not
    // contain the typed password.
    EXPECT_EQ(declined.code, 3) << declined.out;
    EXPECT_FALSE(Has(declined.out, test::RootPassword())) << declined.out;
    EXPECT_TRUE(exists(scratch.name()));

    cli.env["DRAVN_PASSWORD"] = test::RootPassword();
    SchemaScript script;
    // Only groups exists, so the upgrade creates the rest; the progress line [38/38] shows the
    // count reaching the last table, workpermit.
    scratch.admin().executeScript(script.tableStatement("groups"));
    CliRun upgraded = cli.runOnTerminal(OnCompanyServer({"--database", scratch.name(), "upgrade"}), {});
    EXPECT_EQ(upgraded.code, 0) << upgraded.out;
    EXPECT_TRUE(Has(upgraded.out, "[38/38] workpermit")) << upgraded.out;

    // Answering j to the same question drops the database with exit code 0.
    CliRun accepted = cli.runOnTerminal(OnCompanyServer({"drop", scratch.name()}), {{"[j/N] ", "j\n"}});
    EXPECT_EQ(accepted.code, 0) << accepted.out;
    EXPECT_FALSE(exists(scratch.name()));
}

// The last logon's "UseSSLConnection" decides whether TLS is required unless --ssl or --no-ssl says
// otherwise; the settings file is read, never written.
TEST_F(CliTest, TlsFollowsTheLastLogonAndTheSettingsStayAsTheyWere) {
    const std::string etc = cli.brenmotoFolder() + "etc/";
    std::filesystem::create_directories(etc);
    const std::string tls = test::TlsDir() + "/";
    std::filesystem::copy_file(tls + "client-cert.pem", etc + "brenmoto_cert.pem");
    std::filesystem::copy_file(tls + "client-key.pem", etc + "brenmoto_key.pem");
    std::filesystem::copy_file(tls + "ca.pem", etc + "brenmoto_ca.pem");
    // The logon's own file holds the SSL choice, as the console keeps it.
    std::ofstream(etc + "brenmoto.ini") << "[STANDARD]\r\nUseLogonIniFile=1\r\nLogonIniFile=kari.ini\r\n";
    auto settingsWith = [&](bool ssl) {
        std::ofstream(etc + "kari.ini") << "[STANDARD]\r\nUseSSLConnection=" << (ssl ? 1 : 0) << "\r\n";
    };
    struct Case {
        bool settingsSsl;
        std::vector<std::string> args;
        std::string server;
        int code;
    };
    // The settings choice is followed unless --ssl or --no-ssl overrides it; a required TLS
    // against a server without TLS fails with exit code 1 rather than falling back to a plain
    // connection.
    const Case cases[] = {
        {true, {}, test::WorkstationTcpServer(), 1},  // the server has no TLS: refused, never plain
        {true, {"--no-ssl"}, test::WorkstationTcpServer(), 0},
        {false, {}, test::WorkstationTcpServer(), 0},
        {false, {"--ssl"}, test::WorkstationTcpServer(), 1},
        {true, {}, test::CompanyServer(), 0},  // with the client certificate of the etc folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " settings " + std::to_string(c.settingsSsl) + " " +
                     c.server);
        settingsWith(c.settingsSsl);
        // Its modification time is taken before the run and compared after, showing the command
        // did not write it.
        const auto stamp = std::filesystem::last_write_time(etc + "kari.ini");
        std::vector<std::string> args = {"--server", c.server};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("databases");
        CliRun r = cli.run(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(std::filesystem::last_write_time(etc + "kari.ini"), stamp);
    }
    // The folder ends up with only the five files the test put there, so the command created no
    // file of its own.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(etc))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"brenmoto.ini", "brenmoto_ca.pem", "brenmoto_cert.pem",
                                               "brenmoto_key.pem", "kari.ini"}));
    std::ifstream main(etc + "brenmoto.ini", std::ios::binary);
    // The main settings file is compared byte for byte, CRLF endings included.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(main)), std::istreambuf_iterator<char>()),
              "[STANDARD]\r\nUseLogonIniFile=1\r\nLogonIniFile=kari.ini\r\n");
}

// SIGTERM (as Ctrl-C) stops the upgrade between tables: the table in work is finished, the next is
// left, and the command says what was done.
TEST_F(CliTest, SignalStopsTheUpgradeBetweenTables) {
    test::ScratchDatabase scratch(test::CompanyRoot(), "dvt_cli_stop");
    SchemaScript script;
    scratch.admin().executeScript(script.text());
    // Two tables need a column each, users first and workpermit after it.
    scratch.admin().execute("ALTER TABLE users DROP COLUMN lastname");
    scratch.admin().execute("ALTER TABLE workpermit DROP COLUMN caseid");
    // The upgrade waits at its first table while the test holds it locked.
    scratch.admin().execute("LOCK TABLES users WRITE");
    pid_t pid = cli.start(OnCompanyServer({"--database", scratch.name(), "upgrade"}));
    ASSERT_GT(pid, 0);
    bool waiting = false;
    // Polls every 100 ms, for at most 30 seconds, until the ALTER on users shows in the process
    // list, blocked on the lock.
    for (int i = 0; i < 300 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        waiting = admin
                      .queryValue(
                          "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                          "'ALTER TABLE users ADD COLUMN%'")
                      .value_or("0") != "0";
    }
    EXPECT_TRUE(waiting);
    ::kill(pid, SIGTERM);
    // The pause lets the signal arrive while the ALTER still waits; the unlock then lets that
    // ALTER finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    scratch.admin().execute("UNLOCK TABLES");
    CliRun r = cli.finish(pid);
    // Exit code 3 marks the stop; only the users statement was printed, and the summary counts 1
    // field added and 1 table left.
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "ALTER TABLE users ADD COLUMN `lastname` varchar(70) DEFAULT NULL AFTER "
                                "firstname;"}));
    EXPECT_TRUE(Has(r.err,
                    "Avbrote. Oppretta 0 tabellar og la til 1 felt. Oppgraderinga stoppa før 1 tabell var "
                    "ferdig."))
        << r.err;
    const std::vector<std::string> users = scratch.admin().fieldNames("users");
    // The lastname column was added, because the table in progress is finished before the stop.
    EXPECT_NE(std::find(users.begin(), users.end(), "lastname"), users.end());
    EXPECT_EQ(scratch.admin().fieldNames("workpermit").back(), "risctext");
}

}  // namespace
}  // namespace dravn
