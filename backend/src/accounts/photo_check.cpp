#include "accounts/photo_check.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <memory>
#include <webp/decode.h>

namespace ostrel::accounts {

namespace {

constexpr std::string_view photo_kind = "profile-photo";
constexpr std::string_view unreadable = "the image could not be read";

std::uint32_t big_endian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::optional<PhotoSize> png_size(std::string_view bytes) {
    // Signature, then the first chunk, which must be IHDR: length, type, width, height.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    return PhotoSize{big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
}

bool is_start_of_frame(unsigned char marker) {
    // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<PhotoSize> jpeg_size(std::string_view bytes) {
    std::size_t at = 2; // after the start-of-image marker
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xff) {
            return std::nullopt;
        }
        auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) { // no length follows
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) { // the image ended, or its data began, unsized
            return std::nullopt;
        }
        auto length = big_endian(bytes, at + 2, 2);
        if (length < 2) {
            return std::nullopt;
        }
        if (is_start_of_frame(marker)) {
            // Length, precision, height, width.
            if (length < 7 || at + 9 > bytes.size()) {
                return std::nullopt;
            }
            return PhotoSize{big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<PhotoSize> webp_size(std::string_view bytes) {
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &width,
                     &height)) {
        return std::nullopt;
    }
    return PhotoSize{width, height};
}

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// The loader reports the rows it has decoded; a file cut short leaves the last ones out
// without any error.
void rows_decoded(GdkPixbufLoader*, gint, gint y, gint, gint height, gpointer rows) {
    auto* done = static_cast<gint*>(rows);
    *done = std::max(*done, y + height);
}

// Decodes the whole image, so that a photo that is kept is known to be drawable.
std::optional<PhotoSize> decode_with_pixbuf(std::string_view bytes, const char* type) {
    GError* error = nullptr;
    std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(
        gdk_pixbuf_loader_new_with_type(type, &error));
    if (!loader) {
        g_clear_error(&error);
        return std::nullopt;
    }
    gint rows = 0;
    g_signal_connect(loader.get(), "area-updated", G_CALLBACK(rows_decoded), &rows);
    bool written = gdk_pixbuf_loader_write(
        loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    g_clear_error(&error);
    // Closed in any case: a loader dropped while open complains on the worker's error stream.
    bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
    g_clear_error(&error);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()); // owned by the loader
    if (!written || !closed || !pixbuf || rows < gdk_pixbuf_get_height(pixbuf)) {
        return std::nullopt;
    }
    return PhotoSize{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)};
}

std::optional<PhotoSize> decode_webp(std::string_view bytes) {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t, decltype(&WebPFree)> pixels(
        WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &width,
                       &height),
        &WebPFree);
    if (!pixels) {
        return std::nullopt;
    }
    return PhotoSize{width, height};
}

std::optional<ImageKind> kind_named(std::string_view extension) {
    for (auto kind : {ImageKind{"png", "image/png"}, ImageKind{"webp", "image/webp"},
                      ImageKind{"jpg", "image/jpeg"}}) {
        if (kind.extension == extension) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string check_photo(const std::vector<std::string>& arguments, const std::string& input) {
    auto kind = arguments.empty() ? std::nullopt : kind_named(arguments.front());
    if (!kind) {
        throw sandbox::JobError("the job is incomplete");
    }
    auto declared = declared_photo_size(input, *kind);
    if (!declared) {
        throw sandbox::JobError(std::string(unreadable));
    }
    if (auto problem = photo_size_problem(*declared)) {
        throw sandbox::JobError(*problem);
    }
    auto decoded = kind->extension == "webp"
                       ? decode_webp(input)
                       : decode_with_pixbuf(input, kind->extension == "png" ? "png" : "jpeg");
    if (!decoded) {
        throw sandbox::JobError(std::string(unreadable));
    }
    // The decoder's own idea of the size is checked again: a header read here and the one
    // the decoder reads should agree, and if they do not, the decoder's is what costs memory.
    if (auto problem = photo_size_problem(*decoded)) {
        throw sandbox::JobError(*problem);
    }
    return std::to_string(decoded->width) + "x" + std::to_string(decoded->height);
}

// A photo is small on disk and its decoding is quick; anything slower is not a photo.
sandbox::Limits photo_limits() {
    sandbox::Limits limits;
    limits.cpu = std::chrono::seconds(10);
    limits.wall = std::chrono::seconds(20);
    limits.memory = 768ULL * 1024 * 1024;
    limits.output = 4096; // the size, or a refusal in words
    return limits;
}

} // namespace

std::optional<PhotoSize> declared_photo_size(std::string_view bytes, const ImageKind& kind) {
    if (kind.extension == "png") {
        return png_size(bytes);
    }
    if (kind.extension == "jpg") {
        return jpeg_size(bytes);
    }
    if (kind.extension == "webp") {
        return webp_size(bytes);
    }
    return std::nullopt;
}

std::optional<std::string> photo_size_problem(const PhotoSize& size) {
    if (size.width < 1 || size.height < 1) {
        return std::string(unreadable);
    }
    if (size.width > photo_side_limit || size.height > photo_side_limit ||
        size.width * size.height > photo_pixel_limit) {
        return "the image is too large (" + std::to_string(size.width) + " × " +
               std::to_string(size.height) +
               " pixels); profile photos can be at most 40 megapixels and 16384 pixels on a side";
    }
    return std::nullopt;
}

void add_photo_job_handlers(sandbox::JobHandlers& handlers) {
    handlers.emplace(photo_kind, check_photo);
}

sandbox::Job photo_check_job(std::string bytes, const ImageKind& kind) {
    return {
        std::string(photo_kind), {std::string(kind.extension)}, std::move(bytes), photo_limits()};
}

} // namespace ostrel::accounts
