#pragma once
// The 32 x 32 application icon, held as raw RGBA pixels in the executable.
#include <cstddef>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <span>
#include <string>

namespace ostrel {

inline constexpr int kIconSize = 32;

std::span<const unsigned char> app_icon_rgba();
// A new pixbuf over the embedded pixels, or nullptr when the icon is missing.
GdkPixbuf* app_icon_pixbuf();
// Writes the icon as "<dir>/<name>.png" for services that want a file; returns the
// path, or an empty string on failure.
std::string write_app_icon_png(const std::string& dir, const std::string& name);

} // namespace ostrel
