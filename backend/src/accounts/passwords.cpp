/*
 * Checks the form of passwords and email addresses, and hashes and verifies passwords with
 * libsodium. An address should be normalised before it is validated, since validation refuses the
 * surrounding spaces that normalising removes. The stored hash is a self-describing string holding
 * the algorithm, its costs and the salt, so verification needs only that string and the password.
 * libsodium must be initialised before hashing.
 */
#include "accounts/passwords.hpp"

#include "core/http.hpp"

#include <algorithm>
#include <sodium.h>
#include <stdexcept>

namespace ostrel::accounts {

std::vector<std::string> password_problems(std::string_view password, bool require_special) {
    auto any = [&](auto test) {
        return std::ranges::any_of(password, [&](char c) { return test(c); });
    };
    std::vector<std::string> problems;
    // Length is counted in bytes, and later rules still run after one fails, so the caller gets
    // the full list.
    if (password.size() < 8) {
        problems.emplace_back("Password must be at least 8 characters");
    }
    if (!any([](char c) { return c >= 'A' && c <= 'Z'; })) {
        problems.emplace_back("Password must contain at least one uppercase letter");
    }
    if (!any([](char c) { return c >= 'a' && c <= 'z'; })) {
        problems.emplace_back("Password must contain at least one lowercase letter");
    }
    if (!any([](char c) { return c >= '0' && c <= '9'; })) {
        problems.emplace_back("Password must contain at least one number");
    }
    // Anything outside ASCII letters and digits counts, including a space and each byte of a
    // non-ASCII letter.
    auto special = [](char c) {
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    };
    if (require_special && !any(special)) {
        problems.emplace_back("Password must contain at least one special character");
    }
    return problems;
}

bool valid_email(std::string_view email) {
    if (email.size() > 254 || email.find_first_of(" \t\r\n,;<>\"\\") != std::string_view::npos) {
        return false;
    }
    auto at = email.find('@');
    if (at == 0 || at == std::string_view::npos ||
        email.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    auto domain = email.substr(at + 1);
    auto dot = domain.rfind('.');
    // The last dot may be neither first nor last in the domain: "b.co" has it at 1 and passes,
    // while ".b" has it at 0 and "b." at the end.
    return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size();
}

std::string normalise_email(std::string_view email) {
    // `isspace` is undefined for negative values, which a plain `char` above 0x7f can have, hence
    // the cast.
    while (!email.empty() && std::isspace(static_cast<unsigned char>(email.front()))) {
        email.remove_prefix(1);
    }
    while (!email.empty() && std::isspace(static_cast<unsigned char>(email.back()))) {
        email.remove_suffix(1);
    }
    return http::lower(email);
}

std::string hash_password(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return out;
}

// Without a stored hash no password matches, and libsodium is not called.
bool verify_password(const std::string& hash, std::string_view password) {
    if (hash.empty()) {
        return false;
    }
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace ostrel::accounts
