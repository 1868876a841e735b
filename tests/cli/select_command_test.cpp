// The built dravn6sqladm's select: the tab's SELECT from --columns, --where and the table, its rows
// on standard output in the server's file format, and a refused statement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>

#include "mysql/sql_connection.h"
#include "support/cli_runner.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

class SelectCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        scratch = std::make_unique<test::ScratchDatabase>(test::CompanyRoot(), "dvt_cli_select");
        scratch->admin().execute(
            "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20), f FLOAT, note TEXT, d DATE) "
            "ENGINE=MyISAM");
        scratch->admin().execute(
            "INSERT INTO t VALUES (1, 'a\\tb', 1234567.875, 'line\\nbreak \\\\ æøå', '2024-02-29'), "
            "(2, NULL, 0.5, '', NULL)");
    }
    test::CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--database", scratch->name(), "select"});
        return cli.run(test::OnCompanyServer(std::move(args)));
    }

    std::unique_ptr<test::ScratchDatabase> scratch;
    test::CliRunner cli;
};

TEST_F(SelectCommandTest, RowsOfTheBuiltSelect) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"t"},
         "id\tname\tf\tnote\td\n"
         "1\ta\\tb\t1234567.9\tline\\nbreak \\\\ æøå\t2024-02-29\n"
         "2\t\\N\t0.5\t\t\\N\n"},
        {{"--columns", "name,id", "t"}, "name\tid\na\\tb\t1\n\\N\t2\n"},
        // Every row and the header are one line, whatever the names and values hold.
        {{"--columns", "CONCAT('r', CHAR(13), 'n', CHAR(10), 'z', CHAR(0)) AS `a\tb\nc`", "--where", "id = 1",
          "t"},
         "a\\tb\\nc\nr\\rn\\nz\\0\n"},
        {{"--columns", "id", "--where", "name IS NULL", "t"}, "id\n2\n"},
        {{"--columns", "COUNT(*)", "--where", "id > 5", "t"}, "COUNT(*)\n0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        test::CliRun r = run(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

// A reader that goes after the first lines (`select ... | head -3`) ends the command quietly, as
// Unix tools end: no message, exit code 0 (or the end by SIGPIPE).
TEST_F(SelectCommandTest, AReaderThatHasGoneEndsItQuietly) {
    // More rows than the pipe and the command's own buffer hold, so that writes fail midway.
    scratch->admin().execute("INSERT INTO t (id, note) SELECT seq, REPEAT('x', 100) FROM seq_3_to_20000");
    const std::string fifo = cli.root() + "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cli.standardOutput = fifo;
    const pid_t pid = cli.start(test::OnCompanyServer({"--database", scratch->name(), "select", "t"}));
    ASSERT_GT(pid, 0);
    std::vector<std::string> head;
    {
        std::ifstream reader(fifo);
        for (std::string line; head.size() < 3 && std::getline(reader, line);)
            head.push_back(line);
    }
    test::CliRun r = cli.finish(pid);
    EXPECT_EQ(head.size(), 3u);
    EXPECT_TRUE(r.code == 0 || r.code == 128 + SIGPIPE) << r.code;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(SelectCommandTest, RefusedStatementWritesNoRows) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--where", "nosuch = 1", "t"}, std::vector<std::string>{"nosuchtable"}}) {
        test::CliRun r = run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("dravn6sqladm: "), std::string::npos) << r.err;
    }
    test::CliRun missing = cli.run(test::OnCompanyServer({"--database", scratch->name(), "select"}));
    EXPECT_EQ(missing.code, 2);
}

}  // namespace
}  // namespace dravn
