#pragma once
// The remembered window state of every window label, kept as one JSON file.
#include <map>
#include <optional>
#include <string>

namespace ostrel {

struct WindowState {
    int width = 0;
    int height = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool maximized = false;
    bool visible = true;
    bool decorated = false;
    bool fullscreen = false;

    bool operator==(const WindowState&) const = default;
};

using WindowStates = std::map<std::string, WindowState>;

inline constexpr const char* kWindowStateFileName = "window-state.json";
inline constexpr const char* kMainWindowLabel = "main";

// A missing, unreadable or malformed file gives no states; bad entries are skipped.
WindowStates parse_window_states(const std::string& text);
std::string serialize_window_states(const WindowStates& states);

WindowStates load_window_states(const std::string& path);
// Written to a temporary file and renamed, so a crash never leaves half a file.
bool store_window_states(const std::string& path, const WindowStates& states);

} // namespace ostrel
