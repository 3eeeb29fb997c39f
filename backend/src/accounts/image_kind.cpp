/*
 * Compares the leading signature bytes with three formats; whatever follows them is not examined.
 */
#include "accounts/image_kind.hpp"

namespace ostrel::accounts {

std::optional<ImageKind> image_kind(std::string_view bytes) {
    if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) {
        return ImageKind{"png", "image/png"};
    }
    // RIFF also wraps WAV and AVI, so the tag at offset 8 decides.
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        return ImageKind{"webp", "image/webp"};
    }
    if (bytes.starts_with("\xff\xd8\xff")) {
        return ImageKind{"jpg", "image/jpeg"};
    }
    return std::nullopt;
}

} // namespace ostrel::accounts
