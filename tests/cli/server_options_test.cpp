// The shared server options in-process: where the workstation server's password comes from, and
// that the options reach that server (the copy and replication commands build on them).
#include "cli/server_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command.h"
#include "cli/command_context.h"
#include "session/session.h"
#include "support/fake_host.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

TEST(ServerOptions, LocalPasswordComesFromTheVariableThenTheFileAndNeverFromNowhere) {
    const std::string folder = std::filesystem::temp_directory_path() / test::UniqueName("dvt-cli-pw");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/pw") << "fra fila\nandre linje\n";
    std::ofstream(folder + "/empty");
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        std::string file;
        std::optional<std::string> password;  // nothing: exit code 2
    };
    const Case cases[] = {
        {"variable", "frå variabelen", folder + "/pw", "frå variabelen"},
        {"empty variable: an account without password", "", folder + "/pw", ""},
        {"first line of the file", std::nullopt, folder + "/pw", "fra fila"},
        {"empty file", std::nullopt, folder + "/empty", ""},
        {"missing file", std::nullopt, folder + "/none", std::nullopt},
        {"nothing and no terminal", std::nullopt, "", std::nullopt},
    };
    std::istringstream in;
    std::ostringstream err;
    TerminalInteraction ui(in, err, false, false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeHost host;
        if (c.variable)
            host.envVars[kLocalPasswordVariable] = *c.variable;
        LocalServerArgs local;
        local.passwordFile = c.file;
        try {
            EXPECT_EQ(ReadPassword(LocalPasswordSource(local), host, ui), c.password);
        } catch (const CommandExit& e) {
            EXPECT_FALSE(c.password);
            // A file that is not there is missing on disk; nothing to ask with is wrong usage.
            EXPECT_EQ(e.code, c.file.empty() ? kExitUsage : kExitFailed);
            EXPECT_NE(
                e.message.find(c.file.empty() ? "set DRAVN_LOCAL_PASSWORD eller gje --local-password-file"
                                              : c.file),
                std::string::npos)
                << e.message;
        }
    }
    std::filesystem::remove_all(folder);
}

// The context hands the same password to the console's question for the local server's password,
// and its options reach the workstation's server through the local socket.
TEST(ServerOptions, LocalServerOptionsReachTheWorkstationServer) {
    DRAVN_REQUIRE_SERVERS();
    test::FakeHost host;
    host.envVars = {{kLocalPasswordVariable, test::RootPassword()},
                    {"MYSQL_UNIX_PORT", test::EnvOrEmpty("DRAVN_TEST_WORKSTATION_SOCKET")}};
    std::istringstream in;
    std::ostringstream err, out;
    TerminalInteraction ui(in, err, false, false, false);
    Foundation f(host, ui);
    Session session(f);
    GlobalOptions options;
    CommandContext context(options, f, session, ui, out);

    EXPECT_EQ(ui.askLocalServerPassword("root", "localhost"), test::RootPassword());
    SqlConnection local;
    local.open(context.localServerOptions());
    EXPECT_EQ(local.queryValue("SELECT @@socket"), test::EnvOrEmpty("DRAVN_TEST_WORKSTATION_SOCKET"));
    EXPECT_EQ(context.secrets(), std::vector<std::string>{test::RootPassword()});
}

}  // namespace
}  // namespace dravn
