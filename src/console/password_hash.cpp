/*
 * Computes SHA-1 over a byte string and, from it, the server's native password hash. Sha1 pads the
 * message and feeds each 64-byte block through Sha1Block, which updates the five-word state kept
 * across blocks; NativePasswordHash hashes twice and formats the result as hexadecimal.
 */
#include "console/password_hash.h"

#include <bit>

namespace dravn {

namespace {

// Processes one 64-byte block: it reads sixteen big-endian words, expands them to eighty, and runs
// eighty rounds in four groups of twenty, each with its own function and constant. The result is
// added into h.
void Sha1Block(std::array<std::uint32_t, 5>& h, const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        std::uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view bytes) {
    std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The message, a 1 bit, zeros up to 56 bytes modulo 64, and the length in bits (big-endian).
    std::string padded(bytes);
    // Padding example: a 3-byte message becomes 3+1+52 = 56 bytes plus 8 length bytes, which is
    // one block; a 56-byte message goes past 56, so it pads to 120 and then 128, which is two
    // blocks.
    padded += char(0x80);
    while (padded.size() % 64 != 56)
        padded += '\0';
    const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
    for (int i = 7; i >= 0; --i)
        padded += char(bits >> (8 * i));
    for (std::size_t i = 0; i < padded.size(); i += 64)
        Sha1Block(h, reinterpret_cast<const std::uint8_t*>(padded.data() + i));
    std::array<std::uint8_t, 20> digest;
    // Each state word is written out big-endian: digest bytes 0 to 3 come from h[0], most
    // significant byte first.
    for (int i = 0; i < 20; ++i)
        digest[i] = std::uint8_t(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

std::string NativePasswordHash(std::string_view password) {
    // The empty password gives the empty text rather than a hash, which stands for an account
    // without a password.
    if (password.empty())
        return {};
    const auto first = Sha1(password);
    // The second pass hashes the raw 20 digest bytes, not their hex text.
    const auto second = Sha1(std::string_view(reinterpret_cast<const char*>(first.data()), first.size()));
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "*";
    // Each byte gives two upper-case digits, high nibble first, so the text is 1 + 40 = 41
    // characters.
    for (std::uint8_t byte : second) {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

}  // namespace dravn
