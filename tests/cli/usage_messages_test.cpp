// The parser's complaints in Norwegian: each wrong usage the command line's options allow, parsed
// by the real parser, gives a Norwegian text naming what was wrong.
#include "cli/usage_messages.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>

namespace dravn {
namespace {

std::string MessageFor(std::vector<std::string> args) {
    CLI::App app{"test", "dravn6sqladm"};
    std::string server;
    app.add_option("--server", server);
    app.add_flag("--yes");
    CLI::App* create = app.add_subcommand("create");
    create->fallthrough();
    std::string name;
    create->add_option("NAME", name)->required();
    CLI::App* activate = app.add_subcommand("user-activate");
    int id = 0;
    activate->add_option("ID", id)->required();
    CLI::App* copy = app.add_subcommand("backup-copy");
    CLI::App* group = copy->add_option_group("Tabellar");
    group->add_flag("--all");
    std::vector<std::string> tables;
    group->add_option("TABLE", tables);
    group->require_option(1);
    app.require_subcommand(1);
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        return NorwegianUsageMessage(e.what());
    }
    return "(no error)";
}

TEST(UsageMessages, TheParsersComplaintsAreNorwegian) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "Manglar kommando: gje namnet på ein kommando (sjå --help)"},
        {{"create", "a", "b"}, "Uventa argument: b"},
        {{"create"}, "Manglar NAME"},
        {{"create", "a", "--server"}, "Manglar verdi for --server"},
        {{"user-activate", "abc"}, "Ugyldig verdi for ID: abc"},
        {{"backup-copy"}, "Manglar eitt av --all,TABLE"},
        {{"backup-copy", "--all", "t"}, "Gje berre eitt av --all,TABLE (fekk 2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageFor(c.args), c.message) << testing::PrintToString(c.args);
    // A text the table does not know is kept rather than lost.
    EXPECT_EQ(NorwegianUsageMessage("Something new"), "Feil bruk: Something new");
}

}  // namespace
}  // namespace dravn
