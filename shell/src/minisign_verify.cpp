/*
 * Parses minisign keys and signatures and checks a package against them with libsodium's Ed25519
 * and BLAKE2b. The parsers trim the text, undo an outer layer of base64 where there is one, and
 * copy the fields into fixed-size arrays. A verifier then takes the file in pieces through update,
 * which hashes or collects them depending on the signature's kind. finish must come once, after
 * the last piece, because it closes the hash state; it stops at the first failed check and leaves
 * the reason in error_.
 */
#include "minisign_verify.hpp"

#include <cstring>
#include <fstream>
#include <vector>

namespace ostrel {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
// Legacy signatures cover the file itself, so all of it has to sit in memory; this caps that at
// 512 MiB.
constexpr std::size_t kLegacyLimit = 512u * 1024 * 1024;

std::optional<std::string> base64_decode(std::string_view text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // With end passed in, libsodium can stop at a foreign character and still succeed, so the
    // comparison with the end of the text is what refuses trailing characters.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The views point into the caller's text, which must outlive them. Inner blank lines stay and
// count; trailing ones are dropped, so a final newline does not change the number the parsers
// compare.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    while (!lines.empty() && trim(lines.back()).empty())
        lines.pop_back();
    return lines;
}

// The text itself when it is a minisign file, else the file its base64 text encodes.
std::optional<std::string> minisign_text(std::string_view text) {
    text = trim(text);
    if (text.starts_with(kUntrusted))
        return std::string(text);
    auto decoded = base64_decode(text);
    if (decoded && trim(*decoded).starts_with(kUntrusted))
        return std::string(trim(*decoded));
    return std::nullopt;
}

std::optional<MinisignKey> key_from_line(std::string_view line) {
    auto raw = base64_decode(trim(line));
    // The 42 bytes are 2 of algorithm tag, 8 of key id and 32 of public key, which gives the
    // offsets 2 and 10 below.
    if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
        return std::nullopt;
    MinisignKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.public_key.data(), raw->data() + 10, 32);
    return key;
}

} // namespace

std::optional<MinisignKey> parse_minisign_key(std::string_view text) {
    if (sodium_init() < 0)
        return std::nullopt;
    text = trim(text);
    // The bare form is tried first. A key file fails here because its comment line is not base64,
    // and a base64-wrapped file because it decodes to text that begins with "un", not "Ed".
    if (auto bare = key_from_line(text))
        return bare;
    auto file = minisign_text(text);
    if (!file)
        return std::nullopt;
    auto lines = lines_of(*file);
    if (lines.size() != 2)
        return std::nullopt;
    return key_from_line(lines[1]);
}

std::optional<MinisignSignature> parse_minisign_signature(std::string_view text) {
    if (sodium_init() < 0)
        return std::nullopt;
    auto file = minisign_text(text);
    if (!file)
        return std::nullopt;
    auto lines = lines_of(*file);
    if (lines.size() != 4 || !lines[2].starts_with(kTrusted))
        return std::nullopt;
    auto raw = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    // 74 bytes are the 2-byte tag, 8 of key id and 64 of signature; the global signature carries
    // no tag or id, hence 64.
    if (!raw || raw->size() != 74 || !global || global->size() != 64)
        return std::nullopt;
    MinisignSignature s;
    if (raw->compare(0, 2, "ED") == 0)
        s.prehashed = true;
    else if (raw->compare(0, 2, "Ed") != 0)
        return std::nullopt;
    std::memcpy(s.key_id.data(), raw->data() + 2, 8);
    std::memcpy(s.signature.data(), raw->data() + 10, 64);
    // The prefix, its space included, is cut off because the global signature covers only the text
    // after it.
    s.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    std::memcpy(s.global_signature.data(), global->data(), 64);
    return s;
}

MinisignVerifier::MinisignVerifier(MinisignKey key, MinisignSignature signature)
    : key_(key), signature_(std::move(signature)) {
    // A null key of length 0 selects unkeyed hashing, here with a 64-byte digest. The state is set
    // up for both kinds, though only the prehashed one feeds it.
    crypto_generichash_blake2b_init(&hash_state_, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
}

MinisignVerifier::~MinisignVerifier() {
    sodium_memzero(&hash_state_, sizeof hash_state_);
}

void MinisignVerifier::update(const unsigned char* data, std::size_t size) {
    if (signature_.prehashed) {
        crypto_generichash_blake2b_update(&hash_state_, data, size);
        return;
    }
    // A piece that would pass the limit is dropped and error_ set; finish then refuses, whatever
    // smaller pieces follow.
    if (whole_.size() + size > kLegacyLimit) {
        error_ = "the package is too large for its signature kind";
        return;
    }
    whole_.append(reinterpret_cast<const char*>(data), size);
}

bool MinisignVerifier::finish() {
    if (!error_.empty())
        return false;
    if (signature_.key_id != key_.key_id) {
        error_ = "the package was signed with another key";
        return false;
    }
    bool file_ok = false;
    if (signature_.prehashed) {
        std::array<unsigned char, crypto_generichash_blake2b_BYTES_MAX> digest{};
        crypto_generichash_blake2b_final(&hash_state_, digest.data(), digest.size());
        file_ok = crypto_sign_verify_detached(signature_.signature.data(), digest.data(),
                                              digest.size(), key_.public_key.data()) == 0;
    } else {
        file_ok = crypto_sign_verify_detached(signature_.signature.data(),
                                              reinterpret_cast<const unsigned char*>(whole_.data()),
                                              whole_.size(), key_.public_key.data()) == 0;
    }
    if (!file_ok) {
        error_ = "the package's signature does not verify";
        return false;
    }
    // The trusted comment is signed together with the file's signature.
    std::string global(signature_.signature.begin(), signature_.signature.end());
    // The order must match the signer's: 64 signature bytes, then the comment. This ties the
    // comment to this file, so one copied from another signature fails.
    global += signature_.trusted_comment;
    if (crypto_sign_verify_detached(signature_.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global.data()),
                                    global.size(), key_.public_key.data()) != 0) {
        error_ = "the signature's trusted comment does not verify";
        return false;
    }
    return true;
}

bool minisign_verify_file(const std::string& path, const MinisignKey& key,
                          const MinisignSignature& signature, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    MinisignVerifier verifier(key, signature);
    std::vector<unsigned char> buffer(64 * 1024);
    while (in) {
        in.read(reinterpret_cast<char*>(buffer.data()),
                static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the stream's fail state, yet its bytes
        // still count: 100 KiB arrives as 65536 and then 36864, so gcount is passed, not the
        // buffer size.
        verifier.update(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (verifier.finish())
        return true;
    error = verifier.error();
    return false;
}

} // namespace ostrel
