// Hashes that prove what a dump holds: SHA-256 of files, and a digest of a table's rows that does
// not depend on the order the rows come in or on the server's internals, so that a restore or a
// verification can compute it again from the rows it reads back.
//
// A row is hashed over each value in column order as a flag byte (1 for NULL, else 0), its
// length as eight bytes (little-endian) and its bytes. The table's digest is the sum of its rows'
// hashes, read as big-endian numbers, modulo 2^(bits of the hash); a sum (unlike XOR) keeps two
// equal rows from cancelling out in a table without a key.
//
// The row hash is XXH3-128, written "xxh3:" and 32 hexadecimal digits: hashing each row with
// SHA-256 cost a dump more than reading it. Dumps of earlier versions hold the sum of SHA-256
// hashes (64 hexadecimal digits); a digest is always computed again in the kind it is compared
// with. The files themselves keep their SHA-256, which guards them against change.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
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

enum class DigestKind {
    Xxh3Sum,    // "xxh3:" + 32 hexadecimal digits
    Sha256Sum,  // 64 hexadecimal digits, of dumps of earlier versions
};

// The kind of a digest as hex() writes it; nothing for a text that is neither.
std::optional<DigestKind> DigestKindOf(std::string_view digest);

class RowDigest {
  public:
    explicit RowDigest(DigestKind kind = DigestKind::Xxh3Sum);
    ~RowDigest();
    RowDigest(const RowDigest&) = delete;
    RowDigest& operator=(const RowDigest&) = delete;
    void add(const SqlRow& row);
    // A row value by value, in column order, closed by endRow(). Inline: they run for every
    // value a dump or a verification reads.
    void addNull() {
        char* p = room(9);
        p[0] = 1;
        PutSize(p + 1, 0);
    }
    void addValue(std::string_view value) {
        if (value.size() > kDirectBytes)
            return addLarge(value);
        char* p = room(9 + value.size());
        p[0] = 0;
        PutSize(p + 1, value.size());
        if (!value.empty())
            std::memcpy(p + 9, value.data(), value.size());
    }
    void endRow();
    // Adds the rows of another digest of the same kind (of other rows of the same table).
    void merge(const RowDigest& other);
    void add(const std::vector<SqlRow>& rows) {
        for (const SqlRow& row : rows)
            add(row);
    }
    std::uint64_t rows() const { return rows_; }
    DigestKind kind() const { return kind_; }
    // The sum as its text (DigestKind).
    std::string hex() const;

  private:
    // A value longer than this goes to the hash directly instead of through the buffer.
    static constexpr std::size_t kDirectBytes = 64u << 10;

    // Eight bytes, little-endian.
    static void PutSize(char* p, std::uint64_t size) {
        for (int b = 0; b < 8; ++b)
            p[b] = static_cast<char>((size >> (8 * b)) & 0xff);
    }
    // n more bytes at the end of the row's buffer.
    char* room(std::size_t n) {
        if (used_ + n > buffer_.size())
            buffer_.resize(std::max(2 * buffer_.size(), used_ + n));
        char* p = buffer_.data() + used_;
        used_ += n;
        return p;
    }
    // Bytes of a row's hash: the sum keeps as many.
    std::size_t hashBytes() const { return kind_ == DigestKind::Sha256Sum ? 32 : 16; }
    void addLarge(std::string_view value);
    void addToSum(const unsigned char* hash, std::size_t size);
    // Hashes a part of a row that holds a large value.
    void stream(std::string_view bytes);

    struct Xxh3State;
    DigestKind kind_;
    Sha256 sha_;
    std::unique_ptr<Xxh3State> xxh3_;  // a row with a large value, hashed in parts
    bool streaming_ = false;           // the row so far has gone to the hash in parts
    std::string buffer_;               // the row so far: its first used_ bytes
    std::size_t used_ = 0;
    std::array<unsigned char, 32> sum_{};
    std::uint64_t rows_ = 0;
};

}  // namespace dravn
