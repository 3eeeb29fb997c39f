/*
 * Turns a parsed manifest into an offer to install, or into nothing when the running version is as
 * new. pick_update reads both versions with parse_semver, ranks them with compare_semver, and only
 * then looks for a package, its signature and an absolute URL. A bad version comes back from
 * parse_semver as null, which pick_update turns into a ManifestError. No state is kept between
 * calls.
 */
#include "update_manifest.hpp"

#include <charconv>
#include <glib.h>

namespace ostrel {

namespace {

bool numeric(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Null also when the digits do not fit an unsigned long, so a huge number is refused instead of
// wrapping. "0" and "10" pass, "01" does not.
std::optional<unsigned long> number(std::string_view s) {
    // No leading zeros in a version core or numeric pre-release identifier.
    if (!numeric(s) || (s.size() > 1 && s.front() == '0'))
        return std::nullopt;
    unsigned long value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// "1..2" gives "1", "" and "2", and an empty text gives one empty part, so callers must refuse
// empty parts themselves. The parts are views into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char by) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = s.find(by, start);
        parts.push_back(s.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::string text_field(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    if (text.starts_with('v'))
        text.remove_prefix(1);
    // Build metadata goes first because it may itself hold a "-". It is checked, then dropped, so
    // it has no part in ranking. "v1.2.3-rc.1+build.5" leaves "1.2.3-rc.1" here, then the
    // identifiers "rc" and "1", then the core "1.2.3".
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto id : split(text.substr(plus + 1), '.'))
            if (id.empty() ||
                id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ-") != std::string_view::npos)
                return std::nullopt;
        text = text.substr(0, plus);
    }
    SemVer v;
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto id : split(text.substr(dash + 1), '.')) {
            if (id.empty() ||
                id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ-") != std::string_view::npos)
                return std::nullopt;
            // Refusing numbers that are too large here keeps std::stoul in compare_semver from
            // throwing.
            if (numeric(id) && !number(id))
                return std::nullopt;
            v.prerelease.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

int compare_semver(const SemVer& a, const SemVer& b) {
    auto three_way = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int c = three_way(a.major, b.major))
        return c;
    if (int c = three_way(a.minor, b.minor))
        return c;
    if (int c = three_way(a.patch, b.patch))
        return c;
    // A release ranks above its pre-releases.
    if (a.prerelease.empty() || b.prerelease.empty())
        return three_way(a.prerelease.empty(), b.prerelease.empty());
    for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
        const auto& x = a.prerelease[i];
        const auto& y = b.prerelease[i];
        const bool xn = numeric(x), yn = numeric(y);
        // Compared as numbers, rc.2 ranks below rc.10; as text it would rank above.
        if (xn && yn) {
            if (int c = three_way(std::stoul(x), std::stoul(y)))
                return c;
        } else if (xn != yn) {
            return xn ? -1 : 1; // numeric identifiers rank below alphanumeric ones
        } else if (int c = x.compare(y)) {
            return c < 0 ? -1 : 1;
        }
    }
    // When all shared identifiers are equal the longer list ranks higher: "alpha" comes before
    // "alpha.1".
    return three_way(a.prerelease.size(), b.prerelease.size());
}

std::optional<UpdateOffer> pick_update(const nlohmann::json& manifest, std::string_view running,
                                       std::string_view manifest_url) {
    if (!manifest.is_object())
        throw ManifestError("the update manifest is not a JSON object");
    const std::string version = text_field(manifest, "version");
    const auto offered = parse_semver(version);
    if (!offered)
        throw ManifestError("the update manifest has no valid version");
    const auto current = parse_semver(running);
    if (!current)
        throw ManifestError("the running version is not a semantic version");
    // Decided before the package lookup, so an up-to-date client gets null even from a manifest
    // without a package for it.
    if (compare_semver(*offered, *current) <= 0)
        return std::nullopt;

    auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object())
        throw ManifestError("the update manifest has no platforms");
    const nlohmann::json* entry = nullptr;
    // The first usable key wins. A bare "linux-x86_64" entry that names an AppImage, say, is
    // passed over.
    for (auto key : kPlatformKeys) {
        auto it = platforms->find(std::string(key));
        if (it == platforms->end() || !it->is_object())
            continue;
        if (key == "linux-x86_64" && !text_field(*it, "url").ends_with(".deb"))
            continue;
        entry = &*it;
        break;
    }
    if (!entry)
        throw ManifestError("the update has no package for this platform");
    const std::string url = text_field(*entry, "url");
    const std::string signature = text_field(*entry, "signature");
    // An incomplete entry ends the search with an error; the next key is not tried.
    if (url.empty() || signature.empty())
        throw ManifestError("the update's package has no URL or no signature");

    GError* raw_error = nullptr;
    const std::string base(manifest_url);
    // A relative "a.deb" in a manifest served from /u/latest.json becomes /u/a.deb on the same
    // host, while an absolute URL replaces the base.
    gchar* resolved =
        g_uri_resolve_relative(base.c_str(), url.c_str(), G_URI_FLAGS_NONE, &raw_error);
    if (!resolved) {
        if (raw_error)
            g_error_free(raw_error);
        throw ManifestError("the update's package URL is not valid");
    }
    UpdateOffer offer;
    offer.url = resolved;
    g_free(resolved);
    // Tested after resolving, since an absolute URL in the manifest brings its own scheme, such as
    // file:.
    if (!offer.url.starts_with("https://") && !offer.url.starts_with("http://"))
        throw ManifestError("the update's package URL is not an http(s) URL");
    offer.version = version;
    offer.current_version = std::string(running);
    offer.date = text_field(manifest, "pub_date");
    offer.body = text_field(manifest, "notes");
    offer.signature = signature;
    offer.raw = manifest;
    return offer;
}

} // namespace ostrel
