#include "asset_resolve.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace ostrel {
namespace {

const std::set<std::string, std::less<>> kFiles = {
    "/index.html",       "/_app/immutable/chunks/B5TPjPkn.js",
    "/about.html",       "/docs/index.html",
    "/logo/my logo.svg", "/pdfjs/web/viewer.html",
    "/caf\xc3\xa9.txt",  "/templates/budget-bulk-upload-template.csv",
};

struct Resolution {
    std::optional<std::string> key;
    std::vector<std::string> log;
};

Resolution resolve(std::string_view path,
                   const std::set<std::string, std::less<>>& files = kFiles) {
    Resolution r;
    r.key = resolve_asset_key(
        path, [&](std::string_view k) { return files.contains(k); },
        [&](const std::string& line) { r.log.push_back(line); });
    return r;
}

struct Case {
    const char* path;
    const char* key;
};

TEST(AssetResolve, MapsRequestPathsToTableKeys) {
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/_app/immutable/chunks/B5TPjPkn.js", "/_app/immutable/chunks/B5TPjPkn.js"},
        {"/about", "/about.html"},
        {"/about/", "/about.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/dashboard", "/index.html"},
        {"/dashboard/", "/index.html"},
        {"/org-1/proj-2/documents/register", "/index.html"},
        {"/logo/my%20logo.svg", "/logo/my logo.svg"},
        {"/caf%C3%A9.txt", "/caf\xc3\xa9.txt"},
        {"/missing.js", "/index.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve(c.path).key, c.key) << "path " << c.path;
}

TEST(AssetResolve, LogsEveryFallbackInOrder) {
    const auto r = resolve("/dashboard/");
    EXPECT_EQ(r.log, (std::vector<std::string>{
                         "Asset `dashboard` not found; fallback to dashboard.html",
                         "Asset `dashboard` not found; fallback to dashboard/index.html",
                         "Asset `dashboard` not found; fallback to index.html",
                     }));
    EXPECT_TRUE(resolve("/index.html").log.empty());
    EXPECT_EQ(resolve("/about").log.size(), 1u);
}

TEST(AssetResolve, RemovesOnlyOneTrailingAndOneLeadingSlash) {
    const std::set<std::string, std::less<>> files = {"/index.html", "//x.html"};
    EXPECT_EQ(resolve("//x/", files).key, "//x.html");
    EXPECT_EQ(resolve("/about//", kFiles).key, "/index.html");
}

TEST(AssetResolve, GivesNothingWhenEvenIndexIsMissing) {
    EXPECT_EQ(resolve("/anything", {}).key, std::nullopt);
}

TEST(PercentDecode, DecodesEscapesAndReplacesInvalidUtf8) {
    EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
    EXPECT_EQ(percent_decode("%e2%82%ac"), "\xe2\x82\xac");
    EXPECT_EQ(percent_decode("bad%FFbyte"), "bad\xef\xbf\xbd"
                                            "byte");
    EXPECT_EQ(percent_decode("cut%E2%82"), "cut\xef\xbf\xbd");
    EXPECT_EQ(percent_decode("%C0%AF"), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(percent_decode("%ED%A0%80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(percent_decode("%F0%9F%98%80"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(percent_decode("%F0%9F%98x"), "\xef\xbf\xbdx");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
}

TEST(ContentType, FollowsTheExtensionOfTheKeyServed) {
    EXPECT_EQ(content_type_for("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(content_type_for("/_app/immutable/chunks/B5TPjPkn.js"),
              "text/javascript; charset=utf-8");
    EXPECT_EQ(content_type_for("/pdfjs/build/pdf.worker.MJS"), "text/javascript; charset=utf-8");
    EXPECT_EQ(content_type_for("/favicon.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("/favicon.ico"), "image/x-icon");
    EXPECT_EQ(content_type_for("/.well-known/apple-app-site-association"), "application/json");
    EXPECT_EQ(content_type_for("/.well-known/assetlinks.json"), "application/json");
    EXPECT_EQ(content_type_for("/fonts/inter.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for("/pdfjs/web/wasm/openjpeg.wasm"), "application/wasm");
    EXPECT_EQ(content_type_for("/templates/budget-bulk-upload-template.csv"),
              "text/csv; charset=utf-8");
    EXPECT_EQ(content_type_for("/pdfjs/cmaps/UniJIS-UTF8-H.bcmap"), "application/octet-stream");
    EXPECT_EQ(content_type_for("/v1.2/LICENSE"), "application/octet-stream");
}

} // namespace
} // namespace ostrel
