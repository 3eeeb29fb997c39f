/*
 * Checks the person rules through a table of cases, and the name, count and trim helpers through
 * direct calls. Each table row is flattened by fields_of into "field: message" strings, so a
 * change to a message's wording or to the order of the problems fails the test.
 */
#include "directory/rules.hpp"
#include "organisations/form.hpp"

#include <gtest/gtest.h>

namespace ostrel::directory {
namespace {

// Keeps just the first message of each entry, which is enough while person_problems gives one
// message per entry.
std::vector<std::string> fields_of(const FieldErrors& errors) {
    std::vector<std::string> out;
    for (const auto& [field, messages] : errors) {
        out.push_back(field + ": " + messages.at(0));
    }
    return out;
}

TEST(DirectoryRules, PersonFieldProblems) {
    struct Case {
        PersonFields person;
        bool new_account;
        std::vector<std::string> expected;
    };
    // One byte over the limit of 100, the shortest name that is refused.
    const std::string long_name(101, 'a');
    // The long address has 250 + 6 = 256 bytes, one over its limit of 255.
    const std::vector<Case> cases = {
        {{"ann@example.com", "Ann", "", ""}, true, {}},
        {{"ann@example.com", "", "", ""}, false, {}},
        {{"ann@example.com", "", "", ""}, true, {"firstName: First name is required"}},
        {{"", "Ann", "", ""}, true, {"email: Email is required"}},
        {{"ann.example.com", "Ann", "", ""}, true, {"email: Please enter a valid email address"}},
        {{std::string(250, 'a') + "@b.com", "Ann", "", ""},
         true,
         {"email: Email must be less than 255 characters"}},
        {{"ann@example.com", long_name, long_name, long_name},
         true,
         {"firstName: First name must be less than 100 characters",
          "lastName: Last name must be less than 100 characters",
          "jobTitle: Job title must be less than 100 characters"}},
    };
    for (const auto& c : cases) {
        // The rows share one loop, so the address and first name are printed to tell which one
        // failed.
        EXPECT_EQ(fields_of(person_problems(c.person, c.new_account)), c.expected)
            << c.person.email << "/" << c.person.first_name;
    }
}

TEST(DirectoryRules, NamesNumbersAndCounts) {
    EXPECT_EQ(display_name("Ann", "Lee", "a@b.c"), "Ann Lee");
    EXPECT_EQ(display_name("", "Lee", "a@b.c"), "Lee");
    EXPECT_EQ(display_name("Ann", "", "a@b.c"), "Ann");
    EXPECT_EQ(display_name("", "", "a@b.c"), "a@b.c");
    EXPECT_EQ(organisations::trim("  a b \t\n"), "a b");
    EXPECT_EQ(organisations::trim("   "), "");
    EXPECT_EQ(count_of(1, "person", "people"), "1 person");
    EXPECT_EQ(count_of(3, "person", "people"), "3 people");
}

} // namespace
} // namespace ostrel::directory
