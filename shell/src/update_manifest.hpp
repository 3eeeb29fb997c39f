#pragma once
// The update manifest: which version it offers, whether that is newer than the running one
// (semantic versions; never a downgrade), and which package of it fits this platform.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct SemVer {
    unsigned long major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease; // dot-separated identifiers after "-"
};

// "1.2.3", "v1.2.3", "1.2.3-rc.1+build.5". Null when it is not a semantic version.
std::optional<SemVer> parse_semver(std::string_view text);
// Precedence as semantic versioning defines it: below zero, zero or above zero.
int compare_semver(const SemVer& a, const SemVer& b);

struct UpdateOffer {
    std::string version;
    std::string current_version;
    std::string date;
    std::string body;
    std::string url;       // absolute
    std::string signature; // the detached minisign signature's text
    nlohmann::json raw;
};

struct ManifestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The platform keys this client installs from, in order of preference: the package kind it
// installs appended, then the bare platform (taken only when it names a .deb).
inline constexpr std::string_view kPlatformKeys[] = {"linux-x86_64-deb", "linux-x86_64"};

// The offer of `manifest` for this client, or null when it offers nothing newer than
// `running`. A relative package URL is resolved against `manifest_url`. Throws ManifestError
// when the manifest is malformed or has no package for this platform.
std::optional<UpdateOffer> pick_update(const nlohmann::json& manifest, std::string_view running,
                                       std::string_view manifest_url);

} // namespace ostrel
