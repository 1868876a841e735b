// The command replicate of the built dravn6sqladm against the test servers: the summary as
// tab-separated lines, --create for a missing local database, --documents, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"
#include "support/cli_runner.h"
#include "support/test_servers.h"
#include "support/workstation_cli.h"

namespace dravn {
namespace {

using test::CliRun;
using test::Has;
using test::Lines;

// Each test starts from a source database with the full schema, two accounts rows and one
// document_blob row.
class ReplicateCommand : public test::WorkstationCliTest {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        MakeSource("dvt_cli_repl");
        SqlConnection& c = source->admin();
        c.executeScript(SchemaScript().text());
        c.execute("INSERT INTO accounts (id, updated) VALUES (1, '2024-01-01'), (2, '2024-01-01')");
        c.execute("INSERT INTO document_blob (id, updated) VALUES (9, '2024-01-01')");
    }
    // The line of one table in the output.
    static std::string LineOf(const CliRun& r, const std::string& table) {
        for (const std::string& line : Lines(r.out))
            if (line.starts_with(table + "\t"))
                return line;
        return {};
    }
};

TEST_F(ReplicateCommand, PrintsWhatItDidTableByTable) {
    CliRun r = run({"replicate", "--create"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Without --documents, document_blob gets no line, so one line is printed per schema table
    // except that one.
    EXPECT_EQ(Lines(r.out).size(), SchemaScript().tableNames().size() - 1) << "all tables but document_blob";
    // The first run copies the two accounts rows; 2 stands first and the other three counts are 0.
    EXPECT_EQ(LineOf(r, "accounts"), "accounts\t2\t0\t0\t0");
    EXPECT_EQ(LineOf(r, "document_blob"), "");
    EXPECT_TRUE(Has(r.err, "2 nye rader")) << r.err;

    // One source row is changed and one row is put only into the local copy, so the next run has
    // different work: the accounts counts become 0, 1, 1, 1.
    source->admin().execute("UPDATE accounts SET updated='2024-02-01' WHERE id=1");
    SqlConnection local;
    local.open(test::WorkstationRoot(source->name()));
    local.execute("INSERT INTO accounts (id, updated) VALUES (3, '2024-01-01')");
    r = run({"replicate", "--documents"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(LineOf(r, "accounts"), "accounts\t0\t1\t1\t1");
    // With --documents the document row is copied too, and its table gets a line.
    EXPECT_EQ(LineOf(r, "document_blob"), "document_blob\t1\t0\t0\t0");
    EXPECT_EQ(local.queryValue("SELECT COUNT(*) FROM document_blob"), "1");
}

TEST_F(ReplicateCommand, RefusesWithoutAnAnswerOrOntoTheSameServer) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    // Both cases must print nothing on standard output.
    const Case cases[] = {
        // The missing local database is a question; without a terminal nobody answers it.
        {{"replicate"}, 2, "--yes"},
        {{"--local-server", test::CompanyServer(), "replicate", "--create"},
         1,
         "er den same serveren som konsollen er kopla til. Ingenting vart replikert"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args) + "\n" + r.out + r.err);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(Has(r.err, c.said));
        EXPECT_TRUE(r.out.empty());
    }
    SqlConnection local;
    local.open(test::WorkstationRoot());
    // Neither refusal may leave a local database behind.
    EXPECT_FALSE(local.queryValue("SHOW DATABASES LIKE " + local.quote(source->name())).has_value());
}

}  // namespace
}  // namespace dravn
