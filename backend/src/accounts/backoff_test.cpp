// The sign-in back-off: per key, free failures first, then a wait that grows.
#include "accounts/backoff.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(Backoff, GrowsPerKeyAndLeavesOtherKeysAlone) {
    using std::chrono::seconds;
    Backoff backoff(3, seconds(10), seconds(60));
    const std::string stranger = "owner@example.com\n203.0.113.9";
    const std::string owner = "owner@example.com\n198.51.100.4";
    for (int i = 0; i < 2; ++i) {
        backoff.record_failure(stranger);
        EXPECT_FALSE(backoff.wait(stranger)) << "failure " << i + 1 << " is free";
    }
    std::vector<long> waits;
    for (int i = 0; i < 5; ++i) {
        backoff.record_failure(stranger);
        auto wait = backoff.wait(stranger);
        ASSERT_TRUE(wait);
        waits.push_back(wait->count());
    }
    // 10, 20, 40, then held at the longest wait.
    EXPECT_GE(waits[0], 9);
    EXPECT_LE(waits[0], 10);
    EXPECT_GE(waits[1], 19);
    EXPECT_GE(waits[2], 39);
    EXPECT_EQ(waits[3], 60);
    EXPECT_EQ(waits[4], 60);
    EXPECT_FALSE(backoff.wait(owner)) << "the owner at another address is not held back";
    backoff.clear(stranger);
    EXPECT_FALSE(backoff.wait(stranger));
}

} // namespace
} // namespace ostrel
