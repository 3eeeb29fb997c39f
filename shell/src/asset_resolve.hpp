#pragma once
// Maps a request path of the app origin to a key of the embedded file table.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// `policy` with `source` added to the directive `name` (the directive is added when missing).
std::string with_policy_source(std::string_view policy, std::string_view name,
                               std::string_view source);

// The content security policy of the app's pages in the shell: the app's one policy, which
// also lets pages reach the bridge's loopback channel at `loopback_origin`
// ("http://127.0.0.1:{port}", or empty while the channel is off).
std::string shell_page_policy(std::string_view loopback_origin);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The headers of a file-table reply for `key`: its content type (fetch() reads the type from
// the headers only) and the page policy, on every file, so workers started from the table run
// under it too.
HeaderList asset_reply_headers(std::string_view key, std::string_view loopback_origin);

} // namespace ostrel
