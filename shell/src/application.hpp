#pragma once
// The shell's application object: the single-instance guard and command-line hand-over of
// GApplication, without the desktop-session integration that GtkApplication adds.
#include <gio/gio.h>

namespace ostrel {

// A GApplication that carries the desktop's startup-notification id from a second start to the
// running instance, so that the window it brings forward is allowed to take the focus.
// Windows are not tracked by it: whoever opens one holds the application until it is destroyed.
GApplication* application_new(const char* id, GApplicationFlags flags);

} // namespace ostrel
