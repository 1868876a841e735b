/*
 * Implements the SHA-256 hasher on OpenSSL and the row digest that does not depend on row order.
 * Each row's values are encoded into a buffer as a flag byte, an eight-byte length and the bytes.
 * endRow hashes that buffer and adds the hash into a big-endian running sum, so digests of parts
 * of a table combine by merge. A value above kDirectBytes flushes the buffer and goes to the hash
 * in parts, and streaming_ tells endRow to finish that stream instead of hashing the buffer in one
 * call.
 */
#include "console/row_digest.h"

#include <openssl/evp.h>
#include <xxhash.h>

#include <stdexcept>

namespace dravn {

struct Sha256::Impl {
    // Fetched once: starting a hash with an algorithm that is not fetched looks it up anew each
    // time, which costs more than hashing a row.
    EVP_MD* md = nullptr;
    EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
    impl_->md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    impl_->ctx = EVP_MD_CTX_new();
    // A throwing constructor runs no destructor, so whatever was obtained is freed here; both free
    // calls accept null.
    if (!impl_->md || !impl_->ctx || EVP_DigestInit_ex2(impl_->ctx, impl_->md, nullptr) != 1) {
        EVP_MD_CTX_free(impl_->ctx);
        EVP_MD_free(impl_->md);
        throw std::runtime_error("SHA-256 er ikkje tilgjengeleg");
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(impl_->ctx);
    EVP_MD_free(impl_->md);
}

void Sha256::add(std::string_view bytes) {
    if (!bytes.empty())
        EVP_DigestUpdate(impl_->ctx, bytes.data(), bytes.size());
}

std::array<unsigned char, 32> Sha256::finish() {
    std::array<unsigned char, 32> out{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(impl_->ctx, out.data(), &size);
    // Starts the next hash at once, so one instance serves row after row (endRow calls finish once
    // per row).
    EVP_DigestInit_ex2(impl_->ctx, impl_->md, nullptr);
    return out;
}

std::string Sha256::finishHex() {
    const auto out = finish();
    return HexOf(out.data(), out.size());
}

std::string HexOf(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex(2 * size, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: the byte 0xa7 becomes "a7".
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
    return hex;
}

namespace {

bool IsLowerHex(std::string_view text, std::size_t size) {
    return text.size() == size && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

constexpr std::string_view kXxh3Prefix = "xxh3:";

}  // namespace

std::optional<DigestKind> DigestKindOf(std::string_view digest) {
    // A digest is either "xxh3:" followed by exactly 32 lower-case digits, or exactly 64
    // lower-case digits; upper-case digits match neither.
    if (digest.starts_with(kXxh3Prefix) && IsLowerHex(digest.substr(kXxh3Prefix.size()), 32))
        return DigestKind::Xxh3Sum;
    if (IsLowerHex(digest, 64))
        return DigestKind::Sha256Sum;
    return std::nullopt;
}

struct RowDigest::Xxh3State {
    XXH3_state_t* state = XXH3_createState();
    ~Xxh3State() { XXH3_freeState(state); }
};

RowDigest::RowDigest(DigestKind kind) : kind_(kind), buffer_(4096, 0) {
    if (kind_ == DigestKind::Xxh3Sum)
        xxh3_ = std::make_unique<Xxh3State>();
}

RowDigest::~RowDigest() = default;

void RowDigest::add(const SqlRow& row) {
    for (const SqlValue& value : row) {
        if (value)
            addValue(*value);
        else
            addNull();
    }
    endRow();
}

void RowDigest::stream(std::string_view bytes) {
    if (kind_ == DigestKind::Sha256Sum) {
        sha_.add(bytes);
        return;
    }
    // The first part of a row resets the state, and later parts of the same row continue it until
    // endRow.
    if (!streaming_)
        XXH3_128bits_reset(xxh3_->state);
    XXH3_128bits_update(xxh3_->state, bytes.data(), bytes.size());
    streaming_ = true;
}

void RowDigest::addLarge(std::string_view value) {
    // The value's header and the row's earlier values are sent before the value itself, so the
    // hash sees the same byte sequence as if the value had gone through the buffer.
    char* p = room(9);
    p[0] = 0;
    PutSize(p + 1, value.size());
    stream(std::string_view(buffer_.data(), used_));
    used_ = 0;
    stream(value);
}

void RowDigest::endRow() {
    const std::string_view rest(buffer_.data(), used_);
    used_ = 0;
    ++rows_;
    if (kind_ == DigestKind::Sha256Sum) {
        sha_.add(rest);
        addToSum(sha_.finish().data(), 32);
        return;
    }
    XXH128_hash_t hash;
    // Part of the row was streamed: the rest of the buffer finishes that stream; otherwise the
    // whole row is hashed in one call.
    if (streaming_) {
        XXH3_128bits_update(xxh3_->state, rest.data(), rest.size());
        hash = XXH3_128bits_digest(xxh3_->state);
        streaming_ = false;
    } else {
        hash = XXH3_128bits(rest.data(), rest.size());
    }
    XXH128_canonical_t canonical;  // big-endian
    // The canonical form is big-endian on any platform, which addToSum relies on to add the hash
    // as a number.
    XXH128_canonicalFromHash(&canonical, hash);
    addToSum(canonical.digest, sizeof canonical.digest);
}

// Adds the big-endian number to the end of the sum (the last `size` bytes), dropping the carry.
void RowDigest::addToSum(const unsigned char* hash, std::size_t size) {
    unsigned carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Works from the last byte backwards. For example, a sum byte 0xff plus a hash byte 0x01
        // leaves 0x00 and carries 1 into the byte before; a carry out of the first byte is lost,
        // giving the sum modulo 2^(8·size).
        const std::size_t at = sum_.size() - 1 - i;
        carry += static_cast<unsigned>(sum_[at]) + hash[size - 1 - i];
        sum_[at] = static_cast<unsigned char>(carry & 0xff);
        carry >>= 8;
    }
}

void RowDigest::merge(const RowDigest& other) {
    // Adds only the other sum's last hashBytes() bytes, which is all an XXH3 sum uses of the
    // 32-byte array.
    addToSum(other.sum_.data() + sum_.size() - hashBytes(), hashBytes());
    rows_ += other.rows_;
}

std::string RowDigest::hex() const {
    if (kind_ == DigestKind::Sha256Sum)
        return HexOf(sum_.data(), sum_.size());
    return std::string(kXxh3Prefix) + HexOf(sum_.data() + sum_.size() - hashBytes(), hashBytes());
}

}  // namespace dravn
