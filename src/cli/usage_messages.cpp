/*
 * Maps the argument parser's English error texts to Norwegian by trying a fixed list of regular
 * expressions in order and formatting the captures of the first full match into the Norwegian
 * template.
 */
#include "cli/usage_messages.h"

#include <regex>
#include <utility>

namespace dravn {

namespace {

// The parser's English messages as this program's usage takes them, with the Norwegian text;
// $1, $2, ... stand for the parts the pattern captured (names, values, counts).
struct Translation {
    std::regex english;
    const char* norwegian;
};

const std::vector<Translation>& Translations() {
    // Built once on the first call, so each pattern is compiled a single time; initialization of a
    // function-local static is thread-safe in C++11 and later.
    static const std::vector<Translation> table = [] {
        // Order matters because the first full match wins: the longer "Exactly 1 option ... and N
        // were given" comes before its plain form, and broad patterns such as "(.*) is required"
        // or "(.*) requires (.*)" come after the specific ones they would also match.
        const std::pair<const char*, const char*> texts[] = {
            {"The following arguments? (?:was|were) not expected: (.*)", "Uventa argument: $1"},
            {"A subcommand is required", "Manglar kommando: gje namnet på ein kommando (sjå --help)"},
            {"Requires at least (\\d+) subcommands", "Manglar kommando: gje minst $1 kommandoar"},
            {"Exactly 1 option from \\[(.*)\\] is required and (\\d+) were given",
             "Gje berre eitt av $1 (fekk $2)"},
            {"Exactly 1 option from \\[(.*)\\] is required", "Manglar eitt av $1"},
            {"At least 1 option from \\[(.*)\\] is required", "Manglar minst eitt av $1"},
            {"Requires at most 1 options be given from \\[(.*)\\]", "Gje høgst eitt av $1"},
            {"(.*) is required", "Manglar $1"},
            {"(.*): (\\d+) required (.*) missing", "Manglar verdi for $1"},
            {"Expected exactly (\\d+) arguments to (.*), got (\\d+)", "$2 tek nøyaktig $1 verdiar, fekk $3"},
            {"Expected at least (\\d+) arguments to (.*), got (\\d+)", "$2 tek minst $1 verdiar, fekk $3"},
            {"(.*): At least (\\d+) required but received (\\d+)", "$1 tek minst $2 verdiar, fekk $3"},
            {"(.*): At Most (\\d+) required but received (\\d+)", "$1 tek høgst $2 verdiar, fekk $3"},
            {"(.*) was given a disallowed flag override", "$1 tek ingen verdi"},
            {"(.*): too many inputs for a flag", "$1 tek ingen verdi"},
            {"(.*): Should be true/false or a number", "$1 tek ingen verdi"},
            {"The value (.*) is not an allowed value for (.*)", "Ugyldig verdi for $2: $1"},
            {"Could not convert: (.*) = (.*)", "Ugyldig verdi for $1: $2"},
            {"(.*) requires (.*)", "$1 krev $2"},
            {"(.*) excludes (.*)", "$1 kan ikkje brukast saman med $2"},
        };
        std::vector<Translation> built;
        for (const auto& [english, norwegian] : texts)
            built.push_back({std::regex(english), norwegian});
        return built;
    }();
    return table;
}

}  // namespace

std::string NorwegianUsageMessage(const std::string& english) {
    for (const Translation& t : Translations()) {
        std::smatch match;
        // regex_match needs the whole message to match, not a part of it; format replaces $1, $2
        // with the captures, so "Could not convert: --port = x" gives "Ugyldig verdi for --port:
        // x".
        if (std::regex_match(english, match, t.english))
            return match.format(t.norwegian);
    }
    // A message the table does not know is shown as the parser gave it, rather than lost.
    return "Feil bruk: " + english;
}

}  // namespace dravn
