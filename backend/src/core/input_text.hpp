// Checks on text that arrives from clients, shared by every route that stores or echoes it.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points
// above U+10FFFF.
bool valid_utf8(std::string_view text);

inline constexpr std::size_t max_content_type = 255;
inline constexpr std::string_view unknown_content_type = "application/octet-stream";

// `text` when it is a media type, `type/subtype` with optional `; name=value` parameters
// (token characters, or a quoted value of visible characters), else application/octet-stream.
// What it returns is safe to store and to send back as a Content-Type header.
std::string safe_content_type(std::string_view text);

} // namespace ostrel
