#include "window_state.hpp"

#include "windows.hpp"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace ostrel {

namespace {

// Wayland sessions do not let clients place their windows.
bool can_place_windows(GtkWindow* window) {
#ifdef GDK_WINDOWING_WAYLAND
    return !GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
#else
    (void)window;
    return true;
#endif
}

// Long enough that a drag or a resize writes the file once, when it stops.
constexpr guint kStoreDelayMs = 400;

} // namespace

WindowStateKeeper::~WindowStateKeeper() {
    if (store_timer_)
        g_source_remove(store_timer_);
}

void WindowStateKeeper::install(const std::string& config_dir) {
    path_ = config_dir + "/" + kWindowStateFileName;
    reload();
    // Extra windows of earlier runs are gone for good: their labels are never used again.
    std::erase_if(states_, [](const auto& entry) { return entry.first != kMainWindowLabel; });
}

void WindowStateKeeper::reload() {
    states_ = load_window_states(path_);
}

void WindowStateKeeper::schedule_store() {
    if (path_.empty())
        return;
    if (store_timer_)
        g_source_remove(store_timer_);
    store_timer_ = g_timeout_add(kStoreDelayMs, on_store_due, this);
}

gboolean WindowStateKeeper::on_store_due(gpointer self) {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    keeper->store_timer_ = 0;
    if (!store_window_states(keeper->path_, keeper->states_))
        g_warning("cannot write %s", keeper->path_.c_str());
    return G_SOURCE_REMOVE;
}

void WindowStateKeeper::forget_window(ShellWindow& w) {
    if (w.label == kMainWindowLabel) {
        track(w);
        return;
    }
    if (states_.erase(w.label))
        schedule_store();
}

bool WindowStateKeeper::restore(ShellWindow& w) {
    auto it = states_.find(w.label);
    if (it == states_.end())
        return true;
    const WindowState& s = it->second;
    gtk_window_resize(w.window, s.width, s.height);
    if (s.x && s.y && can_place_windows(w.window))
        gtk_window_move(w.window, *s.x, *s.y);
    if (s.decorated != w.decorated)
        Windows::set_decorated(w, s.decorated);
    if (s.maximized)
        gtk_window_maximize(w.window);
    if (s.fullscreen)
        gtk_window_fullscreen(w.window);
    // The main window is always shown at start: a program that starts invisible
    // looks broken to whoever launched it. Other windows keep their visibility.
    return w.label == "main" || s.visible;
}

void WindowStateKeeper::track(ShellWindow& w) {
    if (!gtk_widget_get_realized(GTK_WIDGET(w.window)))
        return;
    WindowState& s = states_[w.label];
    const WindowState before = s;
    const GdkWindowState flags = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(w.window)));
    s.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
    s.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
    s.visible = gtk_widget_get_visible(GTK_WIDGET(w.window));
    s.decorated = w.decorated;
    // Keep the normal geometry while maximised or full screen, so that leaving
    // those states after a restart returns to it.
    if (!s.maximized && !s.fullscreen) {
        int width = 0, height = 0;
        gtk_window_get_size(w.window, &width, &height);
        s.width = width;
        s.height = height;
        if (can_place_windows(w.window)) {
            int x = 0, y = 0;
            gtk_window_get_position(w.window, &x, &y);
            s.x = x;
            s.y = y;
        }
    } else if (s.width <= 0 || s.height <= 0) {
        s.width = 1200;
        s.height = 800;
    }
    if (s != before)
        schedule_store();
}

bool WindowStateKeeper::save(const std::vector<ShellWindow*>& open_windows) {
    for (ShellWindow* w : open_windows)
        track(*w);
    if (store_timer_) {
        g_source_remove(store_timer_);
        store_timer_ = 0;
    }
    return store_window_states(path_, states_);
}

} // namespace ostrel
