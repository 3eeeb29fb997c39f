// What an uploaded image really is, judged by its first bytes rather than by what the client says.
#pragma once

#include <optional>
#include <string_view>

namespace ostrel::accounts {

struct ImageKind {
    std::string_view extension;
    std::string_view content_type;
};

// nullopt unless the bytes start like a PNG, WebP or JPEG image.
std::optional<ImageKind> image_kind(std::string_view bytes);

} // namespace ostrel::accounts
