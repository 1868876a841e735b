// The backup commands of the built dravn6sqladm against the test servers: dated copies and their
// removal, dumps to a folder, copies to the workstation's server, and their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "support/cli_runner.h"
#include "support/test_servers.h"
#include "support/workstation_cli.h"

namespace dravn {
namespace {

using test::CliRun;
using test::Has;
using test::Lines;
using test::OnCompanyServer;

std::string Checksum(SqlConnection& c, const std::string& table) {
    return c.queryAll("CHECKSUM TABLE " + QuoteIdentifier(table)).rows.at(0).at(1).value_or("NULL");
}

class BackupCommands : public test::WorkstationCliTest {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        MakeSource("dvt_cli_backup");
        SqlConnection& c = source->admin();
        c.execute(
            "CREATE TABLE accounts (id INT PRIMARY KEY, f FLOAT, name VARCHAR(20), data BLOB) ENGINE=MyISAM");
        c.execute("INSERT INTO accounts VALUES (0, 1234567.875, 'æøå', X'00FF'), (2, NULL, '', NULL)");
        c.execute("CREATE TABLE orders (id INT PRIMARY KEY) ENGINE=MyISAM");
        c.execute("CREATE VIEW v AS SELECT id FROM accounts");
        c.execute("CREATE TABLE orders_backup_dv6_20250101 LIKE orders");
    }
    std::vector<std::string> tables() {
        std::vector<std::string> names = source->admin().tableNames();
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(BackupCommands, CopyDumpCopyToTheWorkstationAndRemove) {
    CliRun r = run({"backup-copy", "--all"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "Kopierte tabellar: accounts, orders")) << r.err;
    EXPECT_TRUE(Has(r.err, "Hoppa over v: ein view")) << r.err;
    std::vector<std::string> names = tables();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_TRUE(names[1].starts_with("accounts_backup_dv6_2")) << names[1];
    EXPECT_EQ(Checksum(source->admin(), names[1]), Checksum(source->admin(), "accounts"));

    const std::string folder = cli.root() + "dumps/";
    std::filesystem::create_directory(folder);
    r = run({"dump", "--folder", folder, "accounts", "v"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{folder + "accounts.sql", folder + "v.sql"}));
    EXPECT_TRUE(std::filesystem::exists(folder + "v.sql"));

    // The workstation has no such database: --create makes it from the schema. Only the schema's
    // tables are copied; the others are named on standard error.
    r = run({"copy-local", "--create", "--all"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "Kopierte tabellar til den lokale serveren: accounts, orders")) << r.err;
    EXPECT_TRUE(Has(r.err, "v er ikkje ein tabell i skjemaet")) << r.err;
    SqlConnection local;
    local.open(test::WorkstationRoot(source->name()));
    // Columns the schema's accounts lacks are not copied; `id` arrives with every row.
    EXPECT_EQ(local.queryValue("SELECT GROUP_CONCAT(id ORDER BY id) FROM accounts"), "0,2");

    r = run({"remove-backups"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(tables(), (std::vector<std::string>{"accounts", "orders", "v"}));
}

TEST_F(BackupCommands, RefusalsAndQuestionsWithoutATerminal) {
    const std::string folder = cli.root() + "dumps/";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    const Case cases[] = {
        {{"backup-copy"}, 2, "dravn6sqladm: Manglar eitt av --all,TABLE"},
        {{"backup-copy", "--all", "accounts"}, 2, "--all"},
        // Something missing on the server or the disk is no wrong usage.
        {{"backup-copy", "nosuch"}, 1, "Tabellen nosuch finst ikkje i databasa " + source->name() + "."},
        {{"dump", "--folder", folder + "missing", "accounts"}, 1, "Mappa " + folder + "missing finst ikkje."},
        // The missing local database is a question; without a terminal nobody answers it.
        {{"copy-local", "accounts"}, 2, "--yes"},
        // The company server given as the workstation's own server: refused, nothing copied.
        {{"--local-server", test::CompanyServer(), "copy-local", "accounts"},
         1,
         "er den same serveren som konsollen er kopla til"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args) + "\n" + r.out + r.err);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(Has(r.err, c.said));
    }
    EXPECT_EQ(tables(), (std::vector<std::string>{"accounts", "orders", "orders_backup_dv6_20250101", "v"}));
    SqlConnection local;
    local.open(test::WorkstationRoot());
    EXPECT_FALSE(local.queryValue("SHOW DATABASES LIKE " + local.quote(source->name())).has_value());
}

}  // namespace
}  // namespace dravn
