/*
 * Answers yes-or-no questions about window labels and URLs, and filters command lines for deep
 * links. The functions keep no state and can be called in any order. The HTTP scope check compares
 * parsed URLs, with scheme and host in lower case and the port filled in, while the origin and
 * opener checks work on the raw text and are case-sensitive.
 */
#include "rules.hpp"

#include <algorithm>
#include <cctype>
#include <glib.h>
#include <memory>

namespace ostrel {

namespace {

struct UriParts {
    std::string scheme;
    std::string host;
    int port = -1;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

int default_port(const std::string& scheme) {
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    return -1;
}

bool parse(std::string_view url, UriParts& out) {
    const std::string text(url);
    std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
        g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr), g_uri_unref);
    // A URI such as a mailto: one parses but has no host, so it is refused here.
    if (!uri || !g_uri_get_host(uri.get()))
        return false;
    out.scheme = lower(g_uri_get_scheme(uri.get()));
    out.host = lower(g_uri_get_host(uri.get()));
    out.port = g_uri_get_port(uri.get());
    // Filling in the port makes an https URL that names port 443 equal to one that leaves it out.
    if (out.port == -1)
        out.port = default_port(out.scheme);
    return !out.host.empty();
}

bool ends_with(std::string_view s, std::string_view suffix) {
    // The size test comes first, since a longer suffix would wrap the subtraction and make substr
    // throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace

bool window_label_allowed(std::string_view label) {
    return label == "main" || label.starts_with("window-");
}

bool is_app_origin_url(std::string_view url) {
    if (!url.starts_with(kAppOrigin))
        return false;
    const auto rest = url.substr(kAppOrigin.size());
    // What follows must be a path or nothing; otherwise a longer host such as localhostx would
    // pass on the prefix alone.
    return rest.empty() || rest.front() == '/';
}

bool url_in_http_scope(std::string_view url, std::string_view backend_url) {
    UriParts target, backend;
    if (!parse(url, target) || !parse(backend_url, backend))
        return false;
    if (target.scheme == backend.scheme && target.host == backend.host &&
        target.port == backend.port)
        return true;
    // Sub-domains only over https, on its default port.
    const std::string suffix = "." + backend.host;
    // The dot in the suffix keeps the match to whole labels: for backend host b.test, a.b.test
    // matches and ab.test does not.
    return target.scheme == "https" && target.port == 443 && target.host.size() > suffix.size() &&
           ends_with(target.host, suffix);
}

bool opener_allows(std::string_view url) {
    // A known prefix, a word character, then at least one more character on the same line.
    // Checked by hand: this runs on URLs that pages hand over, so no backtracking matcher.
    static constexpr std::string_view prefixes[] = {"mailto:", "tel:", "http://", "https://"};
    const auto is_word = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    for (std::string_view prefix : prefixes) {
        if (!url.starts_with(prefix))
            continue;
        const std::string_view rest = url.substr(prefix.size());
        // The first matching prefix settles the answer: mailto:ab passes, mailto:a is too short.
        return rest.size() >= 2 && is_word(rest[0]) && rest[1] != '\n' && rest[1] != '\r';
    }
    return false;
}

std::vector<std::string> deep_link_arguments(const std::vector<std::string>& args,
                                             std::string_view scheme) {
    const std::string prefix = std::string(scheme) + "://";
    std::vector<std::string> links;
    for (const auto& a : args)
        if (a.starts_with(prefix))
            links.push_back(a);
    return links;
}

std::vector<std::string> restart_arguments(const std::vector<std::string>& argv,
                                           std::string_view scheme) {
    const std::string prefix = std::string(scheme) + "://";
    std::vector<std::string> kept;
    // Index 0 is the program itself and stays, whatever it looks like.
    for (std::size_t i = 0; i < argv.size(); ++i)
        if (i == 0 || !argv[i].starts_with(prefix))
            kept.push_back(argv[i]);
    return kept;
}

} // namespace ostrel
