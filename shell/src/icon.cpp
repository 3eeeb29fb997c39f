/*
 * Builds the icon's raw pixel file into the program's read-only data and exposes it as a byte
 * span, which the pixbuf wraps without copying and the PNG writer saves through.
 */
#include "icon.hpp"

#include <glib/gstdio.h>

// The closing .previous restores the section in use before, so later compiler output does not land
// in .rodata.
asm(".section .rodata\n"
    ".balign 16\n"
    ".global ostrel_icon_rgba\n"
    "ostrel_icon_rgba:\n"
    ".incbin \"" OSTREL_ICON_RGBA "\"\n"
    ".global ostrel_icon_rgba_end\n"
    "ostrel_icon_rgba_end:\n"
    ".previous\n");
extern "C" const unsigned char ostrel_icon_rgba[];
extern "C" const unsigned char ostrel_icon_rgba_end[];

namespace ostrel {

std::span<const unsigned char> app_icon_rgba() {
    return {ostrel_icon_rgba, static_cast<std::size_t>(ostrel_icon_rgba_end - ostrel_icon_rgba)};
}

GdkPixbuf* app_icon_pixbuf() {
    const auto pixels = app_icon_rgba();
    // 32 * 32 * 4 = 4096 bytes; with fewer, the pixbuf would read past the end symbol.
    if (pixels.size() != static_cast<std::size_t>(kIconSize * kIconSize * 4))
        return nullptr;
    // Rows are 32 * 4 = 128 bytes apart. No destroy callback is given, as the pixels are static
    // and must not be freed.
    return gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSize,
                                    kIconSize, kIconSize * 4, nullptr, nullptr);
}

std::string write_app_icon_png(const std::string& dir, const std::string& name) {
    GdkPixbuf* pixbuf = app_icon_pixbuf();
    if (!pixbuf)
        return {};
    // The result is not checked here: without the folder the save fails and the path comes back
    // empty.
    g_mkdir_with_parents(dir.c_str(), 0700);
    const std::string path = dir + "/" + name + ".png";
    const bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return ok ? path : std::string();
}

} // namespace ostrel
