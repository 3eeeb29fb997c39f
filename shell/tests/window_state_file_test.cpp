/*
 * Checks that window states survive the trip to JSON text and back, that malformed text or entries
 * are dropped rather than half accepted, and that storing and loading through a real file agree.
 * The first two tests work on strings alone; the last uses a temporary directory that it removes
 * again.
 */
#include "window_state_file.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ostrel {
namespace {

TEST(WindowStateFile, RoundTripsEveryLabelAndField) {
    WindowStates states;
    // The two entries carry opposite flags, and only this one has a position, so a field that got
    // lost or fell back to a default shows up.
    states["main"] = {1000, 700, 10, 20, true, false, false, true};
    states["window-1-1734270000000"] = {900,   650,  std::nullopt, std::nullopt,
                                        false, true, true,         false};
    const auto back = parse_window_states(serialize_window_states(states));
    // ASSERT rather than EXPECT, since at() below would throw on a missing label.
    ASSERT_EQ(back.size(), 2u);
    const auto& m = back.at("main");
    EXPECT_EQ(m.width, 1000);
    EXPECT_EQ(m.height, 700);
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(m.y, 20);
    EXPECT_TRUE(m.maximized);
    EXPECT_FALSE(m.visible);
    EXPECT_FALSE(m.decorated);
    EXPECT_TRUE(m.fullscreen);
    const auto& w = back.at("window-1-1734270000000");
    EXPECT_FALSE(w.x.has_value());
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.decorated);
}

TEST(WindowStateFile, BadInputGivesNoStateAndBadEntriesAreSkipped) {
    // Empty text, cut-off JSON, three valid documents that are not objects, and an object whose
    // entry is not one.
    for (const char* text : {"", "{", "[]", "null", "\"main\"", "{\"main\": 5}"})
        EXPECT_TRUE(parse_window_states(text).empty()) << text;
    // One wrongly typed flag drops the whole "main" entry although its size is fine, while "ok"
    // shows that absent flags are accepted.
    const auto states = parse_window_states(R"({
        "main": {"width": 1300, "height": 900, "maximized": "yes"},
        "zero": {"width": 0, "height": 900},
        "noheight": {"width": 10},
        "ok": {"width": 850, "height": 610, "x": 5}
    })");
    EXPECT_FALSE(states.contains("main"));
    EXPECT_FALSE(states.contains("zero"));
    EXPECT_FALSE(states.contains("noheight"));
    ASSERT_TRUE(states.contains("ok"));
    // A position needs both coordinates.
    EXPECT_FALSE(states.at("ok").x.has_value());
}

TEST(WindowStateFile, StoresAndLoadsThroughTheFile) {
    gchar* dir = g_dir_make_tmp("ostrel-state-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    const std::string path = std::string(dir) + "/nested/window-state.json";
    // Neither the file nor its "nested" directory exists yet, and loading gives an empty map.
    EXPECT_TRUE(load_window_states(path).empty());
    WindowStates states;
    states["main"] = {1200, 800, 0, 0, false, true, false, false};
    // The test never creates "nested", so storing has to.
    ASSERT_TRUE(store_window_states(path, states));
    EXPECT_EQ(load_window_states(path).at("main").width, 1200);
    // Removed from the inside out, because g_rmdir() only takes empty directories.
    g_remove(path.c_str());
    g_rmdir((std::string(dir) + "/nested").c_str());
    g_rmdir(dir);
    g_free(dir);
}

} // namespace
} // namespace ostrel
