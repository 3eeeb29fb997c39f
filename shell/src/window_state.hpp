#pragma once
// Remembers each window's size, position and states between runs.
#include "window_state_file.hpp"

#include <string>
#include <vector>

namespace ostrel {

struct ShellWindow;

class WindowStateKeeper {
  public:
    void install(const std::string& config_dir);
    const std::string& filename() const { return path_; }

    // Applies the remembered state of the window's label, if any; returns whether
    // the window should be shown.
    bool restore(ShellWindow& w);
    // Records the window's current state (called on every geometry or state change).
    void track(ShellWindow& w);
    void forget_window(ShellWindow& w) { track(w); }
    // Records every open window, then writes the file.
    bool save(const std::vector<ShellWindow*>& open_windows);
    void reload();

  private:
    std::string path_;
    WindowStates states_;
};

} // namespace ostrel
