// A test of commands that write to the workstation's server: a scratch database on the company
// server (made by the test's SetUp), the command line run against it, and the same-named database
// on the workstation's server dropped again at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "support/cli_runner.h"
#include "support/test_servers.h"

namespace dravn::test {

class WorkstationCliTest : public ::testing::Test {
  protected:
    // The source database with the prefix; the workstation's root password for the commands.
    void MakeSource(const std::string& prefix) {
        source = std::make_unique<ScratchDatabase>(CompanyRoot(), prefix);
        cli.env["DRAVN_LOCAL_PASSWORD"] = RootPassword();
    }
    void TearDown() override {
        if (!source)
            return;
        SqlConnection local;
        local.open(WorkstationRoot());
        local.execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(source->name()));
    }
    // Runs the command line as root on the company server with the source database.
    CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--database", source->name()});
        return cli.run(OnCompanyServer(std::move(args)));
    }

    std::unique_ptr<ScratchDatabase> source;
    CliRunner cli;
};

}  // namespace dravn::test
