/*
 * Draws random identifiers, tokens and digit codes from libsodium, and computes token hashes,
 * message signatures and constant-time comparisons. Both digests leave through to_hex as lowercase
 * text. Nothing is kept between calls here, but libsodium must be initialised first.
 */
#include "core/crypto.hpp"

#include <sodium.h>
#include <stdexcept>
#include <vector>

namespace ostrel::crypto {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
}

void initialise() {
    // sodium_init returns 1 when already initialised, so only a negative result is a failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium failed to initialise");
    }
}

std::string random_id(std::size_t length) {
    std::vector<unsigned char> bytes(length);
    randombytes_buf(bytes.data(), bytes.size());
    std::string out(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        // 256 byte values spread evenly over 64 symbols, four to each, so masking adds no bias.
        // Byte 200 gives index 8, "I".
        out[i] = alphabet[bytes[i] & 63];
    }
    return out;
}

std::string random_token() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // The length includes the terminator: 43 characters plus one for 32 bytes.
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes,
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

std::string random_digits(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<char>('0' + randombytes_uniform(10)));
    }
    return out;
}

std::string to_hex(const unsigned char* data, std::size_t size) {
    // sodium_bin2hex also writes a terminator, so the buffer has one extra byte, dropped
    // afterwards.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

std::string hash_token(std::string_view token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return to_hex(digest, sizeof digest);
}

std::string hmac_sha256_hex(std::string_view key, std::string_view message) {
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&state, mac);
    return to_hex(mac, sizeof mac);
}

bool equal_constant_time(std::string_view a, std::string_view b) {
    // Lengths must match first, since sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace ostrel::crypto
