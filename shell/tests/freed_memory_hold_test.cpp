/*
 * Drives a FreedMemoryHold with counting hooks and a real GLib main loop. The first touch calls
 * the suspend hook, later ones keep that hold going, and a quiet period without a touch ends it
 * through the resume hook. Timers fire only while the loop runs, so the tests wait with run_for
 * instead of sleeping. The counters are globals shared by the tests, which is why the fixture
 * clears them.
 */
#include "freed_memory_hold.hpp"

#include <gtest/gtest.h>

namespace {

using ostrel::ext::FreedMemoryHold;

int suspends = 0;
int resumes = 0;
void count_suspend() {
    ++suspends;
}
void count_resume() {
    ++resumes;
}

constexpr guint kQuietMs = 30;

// Runs the default main context for about `ms` milliseconds.
void run_for(guint ms) {
    bool done = false;
    g_timeout_add(
        ms,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            // Removing the source here means no timer still points at `done` when run_for returns.
            return G_SOURCE_REMOVE;
        },
        &done);
    while (!done)
        g_main_context_iteration(nullptr, TRUE);
}

class FreedMemoryHoldTest : public ::testing::Test {
  protected:
    void SetUp() override { suspends = resumes = 0; }
};

TEST_F(FreedMemoryHoldTest, AStreamHoldsOnceAndLetsGoWhenQuiet) {
    FreedMemoryHold hold(count_suspend, count_resume, kQuietMs);
    // Chunks closer together than the quiet period keep one hold going.
    for (int i = 0; i < 6; ++i) {
        // Six rounds of 10 ms add up to 60 ms, twice the quiet period, so a hold that later
        // touches did not extend would end inside this loop.
        hold.touch();
        run_for(kQuietMs / 3);
    }
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 0);
    EXPECT_TRUE(hold.held());
    run_for(kQuietMs * 3);
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(resumes, 1);
    // The next stream holds again.
    hold.touch();
    EXPECT_EQ(suspends, 2);
}

TEST_F(FreedMemoryHoldTest, EveryHoldIsUndone) {
    {
        FreedMemoryHold hold(count_suspend, count_resume, kQuietMs);
        hold.touch();
    }
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1) << "a hold still on when the process's link goes is released";
    run_for(kQuietMs * 2); // no timer of the gone hold may fire
    EXPECT_EQ(resumes, 1);
}

TEST_F(FreedMemoryHoldTest, WithoutBothEntryPointsNothingHappens) {
    struct Case {
        FreedMemoryHold::Hook suspend;
        FreedMemoryHold::Hook resume;
    } cases[] = {{nullptr, nullptr}, {count_suspend, nullptr}, {nullptr, count_resume}};
    // A suspend without a resume could not be undone, so half a pair must count as none.
    for (const auto& c : cases) {
        FreedMemoryHold hold(c.suspend, c.resume, kQuietMs);
        hold.touch();
        EXPECT_FALSE(hold.held());
    }
    EXPECT_EQ(suspends + resumes, 0);
}

} // namespace
