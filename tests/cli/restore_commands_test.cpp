// dump, verify and restore of the built dravn6sqladm against the test servers, as a cron job runs
// them: the lines verify prints, the question restore needs answered, and a restore whose program
// is killed part-way, which leaves the tables as they were and nothing after the next run.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

std::string Checksum(SqlConnection& c, const std::string& table) {
    return c.queryAll("CHECKSUM TABLE " + QuoteIdentifier(table)).rows.at(0).at(1).value_or("NULL");
}

std::vector<std::string> Leftovers(SqlConnection& c) {
    std::vector<std::string> found;
    for (const std::string& name : c.tableNames())
        if (name.find("_dv6r") != std::string::npos)
            found.push_back(name);
    return found;
}

class RestoreCommands : public test::WorkstationCliTest {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        MakeSource("dvt_cli_restore");
        SqlConnection& c = source->admin();
        c.execute("CREATE TABLE docs (id INT PRIMARY KEY, data LONGBLOB) ENGINE=InnoDB");
        c.execute("INSERT INTO docs SELECT seq, REPEAT(RANDOM_BYTES(1024), 10) FROM seq_1_to_5000");
        c.execute("CREATE TABLE small (id INT PRIMARY KEY)");
        folder = cli.root() + "dump/";
        std::filesystem::create_directory(folder);
    }
    std::string folder;
};

TEST_F(RestoreCommands, VerifyRestoreAndAKilledRestore) {
    CliRun r = run({"dump", "--folder", folder, "--all"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = cli.run({"verify", "--folder", folder});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"docs\tok", "small\tok"}));

    SqlConnection& c = source->admin();
    c.execute("DELETE FROM docs WHERE id > 100");
    c.execute("INSERT INTO small VALUES (1)");
    const std::string docsSum = Checksum(c, "docs");
    // Without a terminal nobody can answer the question.
    r = run({"restore", "--folder", folder, "--all"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_TRUE(Has(r.err, "--yes")) << r.err;
    EXPECT_EQ(Checksum(c, "docs"), docsSum);

    // The program killed while it loads: the tables stay as they were.
    const pid_t pid = cli.start(test::OnCompanyServer(
        {"--database", source->name(), "--yes", "restore", "--folder", folder, "--all"}));
    bool loading = false;
    for (int i = 0; i < 3000 && !loading; ++i) {
        loading = !Leftovers(c).empty();
        if (!loading)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(loading) << "the restore was never seen loading";
    ::kill(pid, SIGKILL);
    EXPECT_EQ(cli.finish(pid).code, 128 + SIGKILL);
    EXPECT_EQ(Checksum(c, "docs"), docsSum);
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM small"), "1");

    // The next run leaves nothing behind, and brings the dump's moment back.
    r = run({"--yes", "restore", "--folder", folder, "--all"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(
        Has(r.err, "Lagde inn att i databasa " + source->name() + ": docs (5000 rader), small (0 rader)"))
        << r.err;
    EXPECT_EQ(Leftovers(c), std::vector<std::string>{});
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM docs"), "5000");

    // A flipped byte: verify says so and ends with exit code 1.
    std::string text;
    {
        std::ifstream in(folder + "small.sql", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    text[text.size() / 2] ^= 0x20;
    std::ofstream(folder + "small.sql", std::ios::binary | std::ios::trunc) << text;
    r = cli.run({"verify", "--folder", folder});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(Lines(r.out).at(0), "docs\tok");
    EXPECT_TRUE(Lines(r.out).at(1).starts_with("small\tdamaged\t")) << r.out;
}

}  // namespace
}  // namespace dravn
