#pragma once
// Checks detached minisign signatures of update packages against the public key of the build
// configuration. Both signature kinds are accepted: the pre-hashed one ("ED", BLAKE2b-512 of
// the file, what minisign makes by default) and the legacy one ("Ed", the whole file).
#include <array>
#include <cstdint>
#include <optional>
#include <sodium.h>
#include <string>
#include <string_view>

namespace ostrel {

struct MinisignKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> public_key{};
};

// Reads a public key given as the bare key line ("RWQ…"), as the two-line key file, or as the
// base64 text of that file (how the build configuration stores it). Null when malformed.
std::optional<MinisignKey> parse_minisign_key(std::string_view text);

struct MinisignSignature {
    bool prehashed = false;
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;
    std::array<unsigned char, 64> global_signature{};
};

// Reads the text of a .minisig file, or the base64 text of one. Null when malformed.
std::optional<MinisignSignature> parse_minisign_signature(std::string_view text);

// Feeds a file through in pieces, then says whether the signature holds: the key id matches,
// the file's signature verifies and the trusted comment's signature verifies. The reason for
// a refusal is in `error()`.
class MinisignVerifier {
  public:
    MinisignVerifier(MinisignKey key, MinisignSignature signature);
    ~MinisignVerifier();
    MinisignVerifier(const MinisignVerifier&) = delete;
    MinisignVerifier& operator=(const MinisignVerifier&) = delete;

    void update(const unsigned char* data, std::size_t size);
    bool finish();
    const std::string& error() const { return error_; }
    const std::string& trusted_comment() const { return signature_.trusted_comment; }

  private:
    MinisignKey key_;
    MinisignSignature signature_;
    crypto_generichash_blake2b_state hash_state_{};
    std::string whole_; // the legacy kind signs the file itself
    std::string error_;
};

// Whole-file convenience: reads `path` and checks it.
bool minisign_verify_file(const std::string& path, const MinisignKey& key,
                          const MinisignSignature& signature, std::string& error);

} // namespace ostrel
