#pragma once
// The tray icon and its menu. The indicator library is loaded at run time, so a
// desktop without it (or without a tray host) still runs the application.
#include <functional>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <string>

namespace ostrel {

struct TrayActions {
    std::function<void()> show;
    std::function<void()> hide;
    std::function<void()> quit;
};

class Tray {
  public:
    ~Tray();
    // False when the indicator library is unavailable; the menu exists regardless.
    bool build(const std::string& id, const std::string& icon_dir, TrayActions actions);
    // Runs a menu item by its id ("show", "hide", "quit"); other ids do nothing.
    void activate(const std::string& item_id);
    // The indicator library opens its menu on a primary click and reports no click
    // event; hosts that honour the StatusNotifierItem interface call its Activate
    // method instead, which is watched for on the bus and treated as "show".
    void watch_primary_click(GDBusConnection* bus);

  private:
    GtkWidget* menu_ = nullptr;
    void* library_ = nullptr;
    GObject* indicator_ = nullptr;
    TrayActions actions_;
    GDBusConnection* bus_ = nullptr;
    guint filter_id_ = 0;
};

} // namespace ostrel
