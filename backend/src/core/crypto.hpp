// Random identifiers, token hashing and message signatures (libsodium).
#pragma once

#include <string>
#include <string_view>

namespace ostrel::crypto {

void initialise(); // call once before any other function here

// URL-safe identifier: one random byte per character, masked to the 64-symbol alphabet.
std::string random_id(std::size_t length = 21);
// 32 random bytes, base64url without padding: session cookies, reset and exchange tokens.
std::string random_token();
// A code of decimal digits, each uniformly drawn.
std::string random_digits(int count);
// Tokens are stored only as this hash, so a leaked table does not leak live sessions.
std::string hash_token(std::string_view token);
std::string hmac_sha256_hex(std::string_view key, std::string_view message);
bool equal_constant_time(std::string_view a, std::string_view b);
std::string to_hex(const unsigned char* data, std::size_t size);

} // namespace ostrel::crypto
