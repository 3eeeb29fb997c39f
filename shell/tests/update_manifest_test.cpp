// Whether a manifest offers an update to this client, and which package.
#include "update_manifest.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Returns the sign of the comparison. If either text does not parse, the EXPECT records the
// failure and 99 is returned, so that no empty optional is read.
int compare(const char* a, const char* b) {
    auto x = parse_semver(a), y = parse_semver(b);
    EXPECT_TRUE(x && y) << a << " " << b;
    return x && y ? compare_semver(*x, *y) : 99;
}

TEST(SemVer, OrdersVersionsAsSemanticVersioningDoes) {
    struct Case {
        const char* lower;
        const char* higher;
    };
    // Each row: lower < higher. Numeric, not textual, order; pre-releases below the release.
    for (auto [lower, higher] :
         {Case{"0.2.2", "0.2.3"}, Case{"0.2.2", "0.3.0"}, Case{"0.2.2", "1.0.0"},
          Case{"0.2.9", "0.2.10"}, Case{"0.9.0", "0.10.0"}, Case{"1.0.0-rc.1", "1.0.0"},
          Case{"1.0.0-alpha", "1.0.0-alpha.1"}, Case{"1.0.0-alpha.1", "1.0.0-alpha.beta"},
          Case{"1.0.0-beta.2", "1.0.0-beta.11"}, Case{"1.0.0-beta.11", "1.0.0-rc.1"},
          Case{"0.2.2", "v0.2.3"}}) {
        // For "0.2.9" and "0.2.10" this needs 9 < 10 as numbers; as text "10" would sort first.
        // "alpha.1" is below "alpha.beta" because a numeric part ranks below a textual one.
        EXPECT_LT(compare(lower, higher), 0) << lower << " < " << higher;
        EXPECT_GT(compare(higher, lower), 0) << higher << " > " << lower;
    }
    EXPECT_EQ(compare("0.2.2", "0.2.2"), 0);
    EXPECT_EQ(compare("0.2.2+build.7", "0.2.2"), 0) << "build metadata has no precedence";
    EXPECT_EQ(compare("v0.2.2", "0.2.2"), 0);
    // Three numbers are required, without leading zeros, and nothing may trail them. A pre-release
    // part may not be empty, nor a number like "01". The 23-digit major number does not fit in 64
    // bits and must be refused instead of wrapping round to a small version.
    for (const char* bad : {"", "0.2", "0.2.2.1", "a.b.c", "01.2.3", "0.2.2-", "0.2.2-a..b",
                            "0.2.-1", "0.2.2 ", "99999999999999999999999.0.0", "0.2.2-01"})
        EXPECT_FALSE(parse_semver(bad)) << bad;
}

// Builds a complete manifest. Null platforms mean the default, a single deb package with a
// relative URL; an empty object is not null and stays empty, which a case below relies on.
nlohmann::json manifest(const std::string& version, nlohmann::json platforms = nullptr) {
    if (platforms.is_null())
        platforms = {{"linux-x86_64-deb",
                      {{"url", "files/ostrel_" + version + "_amd64.deb"}, {"signature", "sig"}}}};
    return {{"version", version},
            {"notes", "Faster registers"},
            {"pub_date", "2026-12-18T02:00:00Z"},
            {"platforms", platforms}};
}

constexpr const char* kEndpoint = "https://ostrel.example.com/api/desktop-updates/latest.json";

// The manifest's notes and pub_date come back as body and date, and raw keeps the whole manifest.
// The relative package URL is resolved against the endpoint: "latest.json" is replaced by
// "files/ostrel_0.2.3_amd64.deb" and the directory before it stays.
TEST(PickUpdate, OffersOnlyANewerVersion) {
    auto offer = pick_update(manifest("0.2.3"), "0.2.2", kEndpoint);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, "0.2.3");
    EXPECT_EQ(offer->current_version, "0.2.2");
    EXPECT_EQ(offer->body, "Faster registers");
    EXPECT_EQ(offer->date, "2026-12-18T02:00:00Z");
    EXPECT_EQ(offer->signature, "sig");
    EXPECT_EQ(offer->url,
              "https://ostrel.example.com/api/desktop-updates/files/ostrel_0.2.3_amd64.deb");
    EXPECT_EQ(offer->raw, manifest("0.2.3"));
    // The same version and every older one: no update, no downgrade.
    for (const char* same_or_older : {"0.2.2", "0.2.1", "0.1.9", "0.2.2-rc.1", "0.2.2+rebuild"})
        EXPECT_FALSE(pick_update(manifest(same_or_older), "0.2.2", kEndpoint)) << same_or_older;
}

// The "-deb" entry wins over the bare platform entry, which serves as a fallback. The version
// offered is 0.3.0 throughout the platform cases, newer than 0.2.2, so that the choice of a
// package is reached at all.
TEST(PickUpdate, ChoosesThisPlatformsPackage) {
    const nlohmann::json deb = {{"url", "https://cdn.example.com/o.deb"}, {"signature", "s1"}};
    // Has the same URL as `deb` on purpose: only the signature can show which of the two entries
    // was picked.
    const nlohmann::json plain = {{"url", "https://cdn.example.com/o.deb"}, {"signature", "s2"}};
    // Listed under the bare platform key below, this must still be refused, so the fallback looks
    // at the kind of package and not just at the key.
    const nlohmann::json image = {{"url", "https://cdn.example.com/o.AppImage"},
                                  {"signature", "s3"}};
    const nlohmann::json other = {{"url", "https://cdn.example.com/o.exe"}, {"signature", "s4"}};

    auto both = pick_update(
        manifest("0.3.0",
                 {{"linux-x86_64", plain}, {"linux-x86_64-deb", deb}, {"windows-x86_64", other}}),
        "0.2.2", kEndpoint);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->signature, "s1") << "the package kind this client installs comes first";
    EXPECT_EQ(both->url, "https://cdn.example.com/o.deb");
    auto bare = pick_update(manifest("0.3.0", {{"linux-x86_64", plain}}), "0.2.2", kEndpoint);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->signature, "s2");

    // No package this client can install: an error, not a silent "no update".
    for (const nlohmann::json& platforms :
         {nlohmann::json{{"linux-x86_64", image}}, nlohmann::json{{"windows-x86_64", other}},
          nlohmann::json::object(), nlohmann::json{{"linux-x86_64-deb", {{"url", "a.deb"}}}},
          nlohmann::json{
              {"linux-x86_64-deb", {{"url", "javascript:alert(1)"}, {"signature", "s"}}}},
          nlohmann::json{
              {"linux-x86_64-deb", {{"url", "file:///etc/passwd"}, {"signature", "s"}}}}})
        EXPECT_THROW(pick_update(manifest("0.3.0", platforms), "0.2.2", kEndpoint), ManifestError)
            << platforms;
    // The version is unreadable or of the wrong type, the platforms are absent, or the top level
    // is an array. ManifestError is required in each case, so an exception of the JSON library's
    // own that escaped from pick_update would fail the test.
    for (const nlohmann::json& broken :
         {nlohmann::json::array(), nlohmann::json{{"version", "next"}, {"platforms", {}}},
          nlohmann::json{{"version", "0.3.0"}}, nlohmann::json{{"version", 3}}})
        EXPECT_THROW(pick_update(broken, "0.2.2", kEndpoint), ManifestError) << broken;
}

} // namespace
} // namespace ostrel
