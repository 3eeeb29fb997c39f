#include "tray.hpp"

#include "icon.hpp"

#include <dlfcn.h>
#include <memory>

namespace ostrel {

namespace {

// The few entry points of the indicator library that the tray needs.
struct IndicatorApi {
    GObject* (*create)(const char* id, const char* icon, int category, const char* theme_path);
    void (*set_status)(GObject*, int status);
    void (*set_menu)(GObject*, GtkMenu*);
    void (*set_title)(GObject*, const char*);
    void (*set_icon_full)(GObject*, const char* icon, const char* description);
};

constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

template <typename F> bool resolve(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

bool load_api(void* lib, IndicatorApi& api) {
    return resolve(lib, "app_indicator_new_with_path", api.create) &&
           resolve(lib, "app_indicator_set_status", api.set_status) &&
           resolve(lib, "app_indicator_set_menu", api.set_menu) &&
           resolve(lib, "app_indicator_set_title", api.set_title) &&
           resolve(lib, "app_indicator_set_icon_full", api.set_icon_full);
}

struct ItemData {
    Tray* tray;
    const char* id;
};

void on_item(GtkMenuItem*, gpointer data) {
    auto* d = static_cast<ItemData*>(data);
    d->tray->activate(d->id);
}

void free_item_data(gpointer data, GClosure*) {
    std::unique_ptr<ItemData>(static_cast<ItemData*>(data)).reset();
}

GtkWidget* menu_item(Tray* tray, const char* id, const char* text) {
    GtkWidget* item = gtk_menu_item_new_with_label(text);
    gtk_widget_set_name(item, id);
    auto data = std::make_unique<ItemData>(ItemData{tray, id});
    g_signal_connect_data(item, "activate", G_CALLBACK(on_item), data.release(), free_item_data,
                          GConnectFlags(0));
    return item;
}

constexpr const char* kItemPathPrefix = "/org/ayatana/NotificationItem/";

gboolean show_on_main_thread(gpointer data) {
    static_cast<Tray*>(data)->activate("show");
    return G_SOURCE_REMOVE;
}

// Runs on the bus's worker thread. The indicator object does not implement Activate and
// would answer it with an error, so the call is answered here and goes no further; every
// other message passes on unchanged.
GDBusMessage* watch_activate(GDBusConnection* bus, GDBusMessage* message, gboolean incoming,
                             gpointer data) {
    const char* path = g_dbus_message_get_path(message);
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
        g_strcmp0(g_dbus_message_get_interface(message), "org.kde.StatusNotifierItem") != 0 ||
        g_strcmp0(g_dbus_message_get_member(message), "Activate") != 0 || !path ||
        !g_str_has_prefix(path, kItemPathPrefix))
        return message;
    g_main_context_invoke(nullptr, show_on_main_thread, data);
    GDBusMessage* reply = g_dbus_message_new_method_reply(message);
    g_dbus_connection_send_message(bus, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(reply);
    g_object_unref(message);
    return nullptr;
}

} // namespace

Tray::~Tray() {
    if (bus_ && filter_id_)
        g_dbus_connection_remove_filter(bus_, filter_id_);
    if (indicator_)
        g_object_unref(indicator_);
    if (menu_)
        g_object_unref(menu_);
    // The library stays loaded: its types remain registered with GObject.
}

bool Tray::build(const std::string& id, const std::string& icon_dir, TrayActions actions) {
    actions_ = std::move(actions);
    menu_ = gtk_menu_new();
    g_object_ref_sink(menu_);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), menu_item(this, "show", "Show Ostrel"));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), menu_item(this, "hide", "Hide"));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), menu_item(this, "quit", "Quit"));
    gtk_widget_show_all(menu_);

    library_ = dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_LOCAL);
    IndicatorApi api{};
    if (!library_ || !load_api(library_, api)) {
        g_warning("tray unavailable: %s", library_ ? "incomplete indicator library" : dlerror());
        return false;
    }
    const std::string icon_name = "ostrel-tray";
    write_app_icon_png(icon_dir, icon_name);
    // Without a tray host on the bus the indicator falls back to a status icon and looks for
    // its theme path in the default icon theme's search path. That search runs past the end
    // of the list when the path is missing from it (fatal wherever the memory after the list
    // happens to be zero), so the path is put there first and the search ends on it.
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icon_dir.c_str());
    indicator_ =
        api.create(id.c_str(), icon_name.c_str(), kCategoryApplicationStatus, icon_dir.c_str());
    if (!indicator_)
        return false;
    api.set_icon_full(indicator_, icon_name.c_str(), "Ostrel");
    // The indicator has no separate tooltip; hosts show its title instead.
    api.set_title(indicator_, "Ostrel");
    api.set_menu(indicator_, GTK_MENU(menu_));
    api.set_status(indicator_, kStatusActive);
    return true;
}

void Tray::watch_primary_click(GDBusConnection* bus) {
    if (!bus || filter_id_)
        return;
    bus_ = bus;
    filter_id_ = g_dbus_connection_add_filter(bus, watch_activate, this, nullptr);
}

void Tray::activate(const std::string& item_id) {
    if (item_id == "show" && actions_.show)
        actions_.show();
    else if (item_id == "hide" && actions_.hide)
        actions_.hide();
    else if (item_id == "quit" && actions_.quit)
        actions_.quit();
}

} // namespace ostrel
