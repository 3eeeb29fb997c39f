/*
 * Runs a table of accepted and refused keys through key_problem(), comparing whether a problem is
 * reported but not its text.
 */
#include "core/object_key.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ObjectKey, OnlyRelativeKeysOfKnownKindsPass) {
    struct Case {
        // A std::string with an explicit length of 13 keeps the "b" after the NUL. The key of 2010
        // bytes is otherwise well formed and fails on the 1024-byte limit alone.
        std::string key;
        bool ok;
    } cases[] = {
        {"documents/abc-my-plan-2-(rev-A).pdf", true},
        {"contracts/c1/progress-claims/k1/notes/u-n.pdf", true},
        {"mail-attachments/u1.pdf", true},
        {"documents/caf\xC3\xA9.pdf", true},
        {"documents/../secret", false},
        {"documents/./x", false},
        {"../documents/x", false},
        {"/documents/x", false},
        {"documents\\x", false},
        {"documents//x", false},
        {"documents/x/", false},
        {std::string("documents/a\0b", 13), false},
        {"documents/a\nb", false},
        {"secrets/x", false},
        {"documents", false},
        {"", false},
        {"documents/" + std::string(2000, 'a'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!key_problem(c.key).has_value(), c.ok) << c.key;
    }
}

} // namespace
} // namespace ostrel
