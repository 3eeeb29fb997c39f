/*
 * Holds the parts of HTTP handling that work on strings: looking up headers, cookies and
 * parameters, building responses, applying proxy headers, and URL encoding. Lookups on a request
 * return views into it, so they must not outlive it. Response headers go through check_header()
 * before they are stored, whether a helper or a handler sets them.
 */
#include "core/http.hpp"

#include <algorithm>
#include <cctype>

namespace ostrel::http {

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Compares names exactly, unlike Response::header, so callers pass the lower-case form. The first
// match wins.
std::optional<std::string_view> Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

static std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Walks "a=1; b=2" pair by pair, trimming the blanks around each. A pair without "=" is skipped,
// the first match wins, and the value is returned as sent, without decoding.
std::optional<std::string_view> Request::cookie(std::string_view name) const {
    auto all = header("cookie");
    if (!all) {
        return std::nullopt;
    }
    std::string_view rest = *all;
    while (!rest.empty()) {
        auto end = rest.find(';');
        auto pair = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        auto eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
            return pair.substr(eq + 1);
        }
    }
    return std::nullopt;
}

// The fallback covers a missing name only; a name present with an empty value gives the empty
// string.
std::string Request::query_or(std::string_view name, std::string_view fallback) const {
    auto it = query.find(name);
    return it == query.end() ? std::string(fallback) : it->second;
}

std::string Request::param(std::string_view name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

bool header_value_safe(std::string_view value) {
    return value.size() <= max_header_value &&
           value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

static void check_header(std::string_view name, std::string_view value) {
    if (name.empty() || !header_value_safe(name) || name.find(':') != std::string_view::npos ||
        !header_value_safe(value)) {
        // Quotes at most 64 characters of the name, and never the value.
        throw std::invalid_argument("unsafe header value for " + std::string(name.substr(0, 64)));
    }
}

// Keeps headers of the same name side by side, as Set-Cookie needs; set_header replaces instead.
void Response::add_header(std::string name, std::string value) {
    check_header(name, value);
    headers.emplace_back(std::move(name), std::move(value));
}

void Response::set_header(std::string name, std::string value) {
    check_header(name, value);
    for (auto& [key, existing] : headers) {
        // Names match without regard to case. The first match takes the new value and keeps its
        // old spelling.
        if (lower(key) == lower(name)) {
            existing = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string_view> Response::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(name)) {
            return value;
        }
    }
    return std::nullopt;
}

Response deferred(std::function<void(Finish)> start) {
    Response response;
    response.later = std::move(start);
    return response;
}

// Tests the length and the characters only; it does not parse the address.
static bool looks_like_address(std::string_view text) {
    return !text.empty() && text.size() <= 45 && std::ranges::all_of(text, [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':';
    });
}

// A proxy appends to the end of the list, so for "a, b" the result is "b"; earlier entries may
// have been sent by the client itself.
static std::string_view last_entry(std::string_view list) {
    auto comma = list.rfind(',');
    return trim(comma == std::string_view::npos ? list : list.substr(comma + 1));
}

void apply_forwarded(Request& request, std::string_view trusted_proxy) {
    // The headers count only when the direct peer is the configured proxy, since any client can
    // send them. An empty setting turns this off. The test must come before remote_address is
    // overwritten below.
    if (trusted_proxy.empty() || request.remote_address != trusted_proxy) {
        return;
    }
    if (auto forwarded = request.header("x-forwarded-for")) {
        if (auto client = last_entry(*forwarded); looks_like_address(client)) {
            request.remote_address = std::string(client);
        }
    }
    if (auto proto = request.header("x-forwarded-proto")) {
        auto scheme = lower(last_entry(*proto));
        // Any other scheme leaves request.secure as it was.
        if (scheme == "https" || scheme == "http") {
            request.secure = scheme == "https";
        }
    }
}

Response text_response(int status, std::string body, std::string content_type) {
    Response response;
    response.status = status;
    response.body = std::move(body);
    response.set_header("Content-Type", std::move(content_type));
    return response;
}

Response redirect(std::string location, int status) {
    Response response;
    response.status = status;
    // Throws if the location contains a line break or is too long, because set_header checks it.
    response.set_header("Location", std::move(location));
    return response;
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Needs two characters after the "%". "%41" gives 4 * 16 + 1 = 65, the letter A, while
        // "%4" at the end or "%4G" is copied through unchanged.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plus_is_space && c == '+' ? ' ' : c);
    }
    return out;
}

std::string percent_encode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Works on unsigned bytes so that both halves index `digits` within 0 to 15: "/" is 0x2F and
    // becomes "%2F". A space becomes "%20", not "+".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// Splits before decoding, so an encoded "&" or "=" stays inside its name or value. "a=1&&b&a=2"
// gives a = "2" and b = "": empty pairs are skipped, a name without "=" gets an empty value, and
// the last duplicate wins.
Params parse_query(std::string_view query) {
    Params out;
    while (!query.empty()) {
        auto end = query.find('&');
        auto pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
        if (pair.empty()) {
            continue;
        }
        auto eq = pair.find('=');
        auto name = percent_decode(pair.substr(0, eq), true);
        auto value = eq == std::string_view::npos ? std::string()
                                                  : percent_decode(pair.substr(eq + 1), true);
        out[name] = std::move(value);
    }
    return out;
}

} // namespace ostrel::http
