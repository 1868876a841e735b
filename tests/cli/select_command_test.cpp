// The built dravn6sqladm's select: the tab's SELECT from --columns, --where and the table, its rows
// on standard output in the server's file format, and a refused statement.
#include <gtest/gtest.h>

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
