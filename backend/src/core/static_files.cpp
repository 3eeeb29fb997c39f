/*
 * Answers requests for the built UI from files under one root directory. The handler decodes and
 * checks the request path segment by segment, looks the result up under the root and, when it
 * names a regular file, replies with that file. Other acceptable paths get index.html, so
 * client-side routes load the application. file_response sets the headers in both cases, and only
 * the file's path goes on the response: its contents are not read here.
 */
#include "core/static_files.hpp"

#include "core/json.hpp"
#include "core/page_policy.hpp"
#include "core/router.hpp"

#include <unordered_map>

namespace ostrel {

std::string content_type_for(const std::filesystem::path& path) {
    static const std::unordered_map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".pdf", "application/pdf"},
        {".txt", "text/plain; charset=utf-8"},
        {".csv", "text/csv"},
        {".map", "application/json"},
        {".xml", "application/xml"},
        {".bcmap", "application/octet-stream"},
        {".pfb", "application/octet-stream"},
    };
    // The extension is lowered first, so LOGO.PNG is looked up as .png and gets image/png.
    auto found = types.find(http::lower(path.extension().string()));
    return found == types.end() ? "application/octet-stream" : found->second;
}

namespace {

// The decoded path's segments, or nothing when a segment could step outside the root.
std::optional<std::filesystem::path> safe_relative_path(std::string_view raw) {
    std::filesystem::path out;
    for (auto segment : http::split_path(raw)) {
        auto decoded = http::percent_decode(segment);
        // The check runs on the decoded text, so %2e%2e is caught as .. and a%2Fb as a segment
        // holding a slash. The length 3 is given because the set ends in a NUL, which a plain C
        // string would drop.
        if (decoded == "." || decoded == ".." ||
            decoded.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
            return std::nullopt;
        }
        out /= decoded;
    }
    return out;
}

http::Response file_response(const std::filesystem::path& file, bool immutable) {
    http::Response response;
    response.file = file;
    response.set_header("Content-Type", content_type_for(file));
    // 31536000 seconds is 365 days; no-cache still lets a browser keep a copy but makes it ask the
    // server before using it.
    response.set_header("Cache-Control",
                        immutable ? "public, max-age=31536000, immutable" : "no-cache");
    // On every file, not only pages: a worker started from one of the app's scripts runs
    // under the policy of that script's reply.
    response.set_header(std::string(http::content_security_policy_header),
                        std::string(content_security_policy));
    return response;
}

} // namespace

http::Handler static_files(std::filesystem::path root) {
    return [root = std::move(root)](http::Request& request) -> http::Response {
        auto index = root / "index.html";
        auto relative = safe_relative_path(request.path);
        if (!relative) {
            return fail(404, "Not found");
        }
        std::error_code ec;
        if (!relative->empty()) {
            auto candidate = root / *relative;
            if (std::filesystem::is_regular_file(candidate, ec)) {
                // Tested on the path as sent, before decoding; a different spelling of the prefix
                // only loses the long caching.
                bool immutable = request.path.starts_with("/_app/immutable/");
                return file_response(candidate, immutable);
            }
        }
        if (root.empty() || !std::filesystem::is_regular_file(index, ec)) {
            return http::text_response(404,
                                       "The UI is not built (make ui), or --ui-dir is not set.\n");
        }
        return file_response(index, false);
    };
}

} // namespace ostrel
