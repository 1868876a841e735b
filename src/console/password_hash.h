// The server's native password hash, computed on the client, so that a new server account can be
// created without its password ever travelling in a statement (statements show in the server's
// process list and in its general query log).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravn {

// SHA-1 digest of the bytes.
std::array<std::uint8_t, 20> Sha1(std::string_view bytes);

// "*" + SHA1(SHA1(password)) in upper-case hexadecimal (41 characters), as the server's
// PASSWORD() gives it; the empty text for the empty password (an account without password).
std::string NativePasswordHash(std::string_view password);

}  // namespace dravn
