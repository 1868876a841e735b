// Hashes that prove what a dump holds: SHA-256 of files, and a digest of a table's rows that does
// not depend on the order the rows come in or on the server's internals, so that a restore or a
// verification can compute it again from the rows it reads back.
//
// A row's hash is SHA-256 over each value in column order as a flag byte (1 for NULL, else 0),
// its length as eight bytes (little-endian) and its bytes. The table's digest is the sum of its
// rows' hashes modulo 2^256, read as big-endian numbers; a sum (unlike XOR) keeps two equal rows
// from cancelling out in a table without a key.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

// SHA-256 fed in pieces.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes);
    // The hash of everything added since the start or the last finish; starts anew afterwards.
    std::array<unsigned char, 32> finish();
    // finish() as 64 lower-case hexadecimal digits.
    std::string finishHex();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Lower-case hexadecimal digits of the bytes.
std::string HexOf(const unsigned char* bytes, std::size_t size);

class RowDigest {
  public:
    RowDigest();
    void add(const SqlRow& row);
    void add(const std::vector<SqlRow>& rows) {
        for (const SqlRow& row : rows)
            add(row);
    }
    std::uint64_t rows() const { return rows_; }
    // The sum as 64 hexadecimal digits.
    std::string hex() const;

  private:
    Sha256 sha_;
    std::string buffer_;
    std::array<unsigned char, 32> sum_{};
    std::uint64_t rows_ = 0;
};

}  // namespace dravn
