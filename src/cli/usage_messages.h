// The argument parser's messages in the program's language: the parser (CLI11) words its
// complaints about wrong usage in English; the command line shows them in Norwegian.
#pragma once

#include <string>

namespace dravn {

// The Norwegian text of one of the parser's messages ("The following argument was not expected:
// x" gives "Uventa argument: x"); a message it does not know is kept, after "Feil bruk: ".
std::string NorwegianUsageMessage(const std::string& english);

}  // namespace dravn
