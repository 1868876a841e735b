#include "console/row_digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace dravn {

struct Sha256::Impl {
    EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
    impl_->ctx = EVP_MD_CTX_new();
    if (!impl_->ctx || EVP_DigestInit_ex(impl_->ctx, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 er ikkje tilgjengeleg");
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(impl_->ctx);
}

void Sha256::add(std::string_view bytes) {
    if (!bytes.empty())
        EVP_DigestUpdate(impl_->ctx, bytes.data(), bytes.size());
}

std::array<unsigned char, 32> Sha256::finish() {
    std::array<unsigned char, 32> out{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(impl_->ctx, out.data(), &size);
    EVP_DigestInit_ex(impl_->ctx, EVP_sha256(), nullptr);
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
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
    return hex;
}

RowDigest::RowDigest() = default;

void RowDigest::add(const SqlRow& row) {
    buffer_.clear();
    for (const SqlValue& value : row) {
        const std::uint64_t size = value ? value->size() : 0;
        char head[9];
        head[0] = value ? 0 : 1;
        for (int b = 0; b < 8; ++b)
            head[1 + b] = static_cast<char>((size >> (8 * b)) & 0xff);
        if (value && value->size() > (64u << 10)) {
            // A large value goes to the hash directly instead of through the buffer.
            sha_.add(buffer_);
            buffer_.clear();
            sha_.add(std::string_view(head, 9));
            sha_.add(*value);
            continue;
        }
        buffer_.append(head, 9);
        if (value)
            buffer_ += *value;
    }
    sha_.add(buffer_);
    const auto hash = sha_.finish();
    unsigned carry = 0;
    for (int i = 31; i >= 0; --i) {
        carry += static_cast<unsigned>(sum_[i]) + hash[i];
        sum_[i] = static_cast<unsigned char>(carry & 0xff);
        carry >>= 8;
    }
    ++rows_;
}

std::string RowDigest::hex() const {
    return HexOf(sum_.data(), sum_.size());
}

}  // namespace dravn
