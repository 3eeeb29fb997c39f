#pragma once
// Remembers each window's size, position and states between runs.
#include "window_state_file.hpp"

#include <glib.h>
#include <string>
#include <vector>

namespace ostrel {

struct ShellWindow;

class WindowStateKeeper {
  public:
    WindowStateKeeper() = default;
    ~WindowStateKeeper();
    WindowStateKeeper(const WindowStateKeeper&) = delete;
    WindowStateKeeper& operator=(const WindowStateKeeper&) = delete;

    void install(const std::string& config_dir);
    const std::string& filename() const { return path_; }

    // Applies the remembered state of the window's label, if any; returns whether
    // the window should be shown.
    bool restore(ShellWindow& w);
    // Records the window's current state (called on every geometry or state change) and
    // writes the file shortly after the changes stop, so that a session that ends without
    // a Quit still finds the last geometry.
    void track(ShellWindow& w);
    // A window other than main is opened under a label of its own that is never used
    // again, so its entry is dropped with it.
    void forget_window(ShellWindow& w);
    // Records every open window, then writes the file.
    bool save(const std::vector<ShellWindow*>& open_windows);
    void reload();

  private:
    void schedule_store();
    static gboolean on_store_due(gpointer self);

    std::string path_;
    WindowStates states_;
    guint store_timer_ = 0;
};

} // namespace ostrel
