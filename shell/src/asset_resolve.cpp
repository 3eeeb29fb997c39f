/*
 * Turns a request path into a key of the file table and builds the headers for the file found. The
 * path loses one trailing slash, is percent-decoded and repaired to valid UTF-8, and is then tried
 * as a key, followed by a fixed series of fallbacks, through the caller's `exists`. Content type
 * and policy are worked out from the key that is served rather than from the path that was asked
 * for. Apart from constant tables, nothing is kept between calls.
 */
#include "asset_resolve.hpp"

#include "content_security_policy.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace ostrel {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Empty when the last path segment has no dot, so a dot in a directory name does not count:
// "/v1.2/readme" gives "", "/img/Logo.PNG" gives "png".
std::string lower_extension(std::string_view key) {
    const auto slash = key.rfind('/');
    const auto dot = key.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string ext(key.substr(dot + 1));
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Lead byte: sequence length and the allowed range of the second byte.
struct Lead {
    int length;
    unsigned char low;
    unsigned char high;
};

// The narrowed second-byte ranges shut out overlong forms (E0, F0), UTF-16 surrogates (ED) and
// code points above U+10FFFF (F4). Length 0 marks a byte that cannot lead a sequence, such as a
// stray continuation byte, C0, C1 or F5 and up.
Lead lead_of(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Each maximal invalid subpart becomes one U+FFFD, as in the Unicode standard's
// recommended practice.
std::string utf8_lossy(const std::string& bytes) {
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += bytes[i++];
            continue;
        }
        const Lead lead = lead_of(b);
        int valid = 0;
        for (int k = 1; k < lead.length && i + k < bytes.size(); ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            const unsigned char low = k == 1 ? lead.low : 0x80;
            const unsigned char high = k == 1 ? lead.high : 0xBF;
            if (c < low || c > high)
                break;
            ++valid;
        }
        if (lead.length > 0 && valid == lead.length - 1) {
            out.append(bytes, i, static_cast<std::size_t>(lead.length));
            i += static_cast<std::size_t>(lead.length);
        } else {
            out += replacement;
            // Skips the lead and the continuation bytes accepted so far, but not the byte that
            // broke the sequence, as it may begin a character: E2 82 41 becomes one U+FFFD
            // followed by "A".
            i += 1 + static_cast<std::size_t>(valid);
        }
    }
    return out;
}

} // namespace

// Bytes are collected first and checked as UTF-8 only at the end, because one character can span
// several escapes: "%C3%A9" is a single letter.
std::string percent_decode(std::string_view path) {
    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            const int hi = hex_value(path[i + 1]);
            const int lo = hex_value(path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        // An incomplete or non-hex escape, such as "%4" or "%zz", stays in the text as written.
        bytes += path[i];
    }
    return utf8_lossy(bytes);
}

std::optional<std::string> resolve_asset_key(std::string_view request_path, const KeyExists& exists,
                                             const DebugLog& log) {
    std::string_view trimmed = request_path;
    // Cut before decoding, so an encoded slash at the end ("%2F") is kept.
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    std::string path = percent_decode(trimmed);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    // For "/docs/" the keys tried are "/docs", "/docs.html", "/docs/index.html" and last
    // "/index.html"; for "/" the path is empty and "/index.html" comes first.
    if (exists("/" + path))
        return "/" + path;
    for (const std::string& candidate :
         {path + ".html", path + "/index.html", std::string("index.html")}) {
        log("Asset `" + path + "` not found; fallback to " + candidate);
        if (exists("/" + candidate))
            return "/" + candidate;
    }
    return std::nullopt;
}

std::string content_type_for(std::string_view key) {
    // The array size must equal the number of rows: a spare slot would hold an empty extension,
    // match keys that have none and give them an empty type.
    static const std::array<std::pair<std::string_view, std::string_view>, 31> types{{
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"webmanifest", "application/manifest+json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"csv", "text/csv; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"xml", "application/xml"},
        {"pdf", "application/pdf"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
        {"ftl", "text/plain; charset=utf-8"},
        {"properties", "text/plain; charset=utf-8"},
    }};
    // The one well-known file without an extension; phones read it only as JSON.
    if (key.ends_with("/apple-app-site-association"))
        return "application/json";
    const std::string ext = lower_extension(key);
    for (const auto& [e, type] : types)
        if (e == ext)
            return std::string(type);
    return "application/octet-stream";
}

// Walks the segments between semicolons and extends the first directive whose whole name matches:
// adding "x" to "a 1; b 2 ; c 3" under "b" gives "a 1; b 2 x ; c 3".
std::string with_policy_source(std::string_view policy, std::string_view name,
                               std::string_view source) {
    std::string out(policy);
    std::size_t start = 0;
    while (start <= out.size()) {
        std::size_t end = out.find(';', start);
        if (end == std::string::npos)
            end = out.size();
        std::size_t first = out.find_first_not_of(' ', start);
        // Fails for an empty or blank segment, where the next non-space lies at or past the
        // semicolon, or does not exist.
        if (first < end) {
            const std::string_view directive(out.data() + first, end - first);
            const std::string_view directive_name = directive.substr(0, directive.find(' '));
            if (directive_name == name) {
                const std::size_t last = out.find_last_not_of(' ', end - 1) + 1;
                // The insert may move the buffer that the two views point into, so they must not
                // be read after it.
                out.insert(last, " " + std::string(source));
                return out;
            }
        }
        start = end + 1;
    }
    if (!out.empty())
        out += "; ";
    out += std::string(name) + " " + std::string(source);
    return out;
}

std::string shell_page_policy(std::string_view loopback_origin) {
    if (loopback_origin.empty())
        return std::string(content_security_policy);
    return with_policy_source(content_security_policy, "connect-src", loopback_origin);
}

HeaderList asset_reply_headers(std::string_view key, std::string_view loopback_origin) {
    return {{"Content-Type", content_type_for(key)},
            {"Content-Security-Policy", shell_page_policy(loopback_origin)}};
}

} // namespace ostrel
