/*
 * Exercises the password rules, the email checks and the hashing. The rule test runs each password
 * with and without the special-character rule, and the hashing test uses the real algorithm, so it
 * initialises libsodium first.
 */
#include "accounts/passwords.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

namespace ostrel::accounts {
namespace {

// Messages are compared word for word and in order, so a change of wording or rule order in the
// checker has to be repeated here.
const std::string length = "Password must be at least 8 characters";
const std::string upper = "Password must contain at least one uppercase letter";
const std::string lower = "Password must contain at least one lowercase letter";
const std::string number = "Password must contain at least one number";
const std::string special = "Password must contain at least one special character";

TEST(Passwords, RulesAtSignUpAndReset) {
    struct Case {
        std::string password;
        std::vector<std::string> at_sign_up;
        std::vector<std::string> at_reset;
    } cases[] = {
        {"Ostrel-demo-1", {}, {}},
        {"lower-case-1", {upper}, {upper}}, // no capital: only the upper-case rule fails
        {"NoSymbol123", {special}, {}},     // no symbol: refused at sign-up, fine at reset
        {"Sh0rt!", {length}, {length}},
        {"ALLUPPER1!", {lower}, {lower}},
        {"NoDigits!!", {number}, {number}},
        {"", {length, upper, lower, number, special}, {length, upper, lower, number}},
        {"Pässwort1", {}, {}}, // a non-ASCII letter counts as special
    };
    // Expectations don't stop the loop, so each failing row is reported with its password.
    for (const auto& c : cases) {
        EXPECT_EQ(password_problems(c.password, true), c.at_sign_up) << c.password;
        EXPECT_EQ(password_problems(c.password, false), c.at_reset) << c.password;
    }
}

TEST(Passwords, EmailShapes) {
    for (const char* good : {"a@b.co", "first.last+tag@ostrel.test"}) {
        EXPECT_TRUE(valid_email(good)) << good;
    }
    // Among these, "a@@b.co" has a second "@", "a@b" has no dot in its domain, and "a@b." and
    // "a@.b" have one at the edge.
    for (const char* bad : {"", "plain", "@b.co", "a@b", "a@@b.co", "a b@c.co", "a@b.", "a@.b"}) {
        EXPECT_FALSE(valid_email(bad)) << bad;
    }
    EXPECT_EQ(normalise_email("  Admin@Ostrel.TEST "), "admin@ostrel.test");
}

TEST(Passwords, HashesVerifyOnlyTheirPassword) {
    // `sodium_init` returns 1 when the library is already initialised, so only a negative result
    // is a failure.
    ASSERT_GE(sodium_init(), 0);
    auto hash = hash_password("Ostrel-demo-1");
    EXPECT_TRUE(hash.starts_with("$argon2id$"));
    EXPECT_TRUE(verify_password(hash, "Ostrel-demo-1"));
    EXPECT_FALSE(verify_password(hash, "Ostrel-demo-2"));
    EXPECT_FALSE(verify_password("", "anything"));
    // Each hash gets a fresh random salt, so equal passwords give different strings; comparing
    // hashes directly would never work as a password check.
    EXPECT_NE(hash, hash_password("Ostrel-demo-1"));
}

} // namespace
} // namespace ostrel::accounts
