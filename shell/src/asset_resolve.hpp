#pragma once
// Maps a request path of the app origin to a key of the embedded file table.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Percent-decodes; escapes that do not form valid UTF-8 become U+FFFD.
std::string percent_decode(std::string_view path);

using KeyExists = std::function<bool(std::string_view key)>;
using DebugLog = std::function<void(const std::string& line)>;

// Returns the table key to serve (with its leading "/"), or nothing when even the
// final "index.html" fallback is missing.
std::optional<std::string> resolve_asset_key(std::string_view request_path, const KeyExists& exists,
                                             const DebugLog& log);

// Content type from the extension of the key finally served.
std::string content_type_for(std::string_view key);

} // namespace ostrel
