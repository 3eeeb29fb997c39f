#include "application.hpp"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

// GtkApplication's start-up asks the session bus, one round trip after another, for several
// session managers and the desktop portal, all before the first window can be made; the shell
// uses none of them. What the shell did get from it, startup notification across a second
// start, is carried here.

namespace {

constexpr const char* kStartupIdKey = "desktop-startup-id";

struct OstrelApplication {
    GApplication parent;
};

struct OstrelApplicationClass {
    GApplicationClass parent_class;
};

G_DEFINE_TYPE(OstrelApplication, ostrel_application, G_TYPE_APPLICATION)

// In the second process: hand the id the desktop gave it to the running instance.
void add_platform_data(GApplication* app, GVariantBuilder* builder) {
    G_APPLICATION_CLASS(ostrel_application_parent_class)->add_platform_data(app, builder);
    const char* id = g_getenv("DESKTOP_STARTUP_ID");
    if (id && *id && g_utf8_validate(id, -1, nullptr))
        g_variant_builder_add(builder, "{sv}", kStartupIdKey, g_variant_new_string(id));
}

// In the running instance, before the command line is handled: the window presented for it
// completes that startup notification.
void before_emit(GApplication* app, GVariant* platform_data) {
    G_APPLICATION_CLASS(ostrel_application_parent_class)->before_emit(app, platform_data);
    const char* id = nullptr;
    if (!g_variant_lookup(platform_data, kStartupIdKey, "&s", &id))
        return;
    GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display))
        gdk_x11_display_set_startup_notification_id(display, id);
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
        gdk_wayland_display_set_startup_notification_id(display, id);
#endif
}

void ostrel_application_init(OstrelApplication*) {}

void ostrel_application_class_init(OstrelApplicationClass* klass) {
    auto* app_class = G_APPLICATION_CLASS(klass);
    app_class->add_platform_data = add_platform_data;
    app_class->before_emit = before_emit;
}

} // namespace

namespace ostrel {

GApplication* application_new(const char* id, GApplicationFlags flags) {
    return G_APPLICATION(
        g_object_new(ostrel_application_get_type(), "application-id", id, "flags", flags, nullptr));
}

} // namespace ostrel
