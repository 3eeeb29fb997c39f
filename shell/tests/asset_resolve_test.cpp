/*
 * Tests how a request path becomes a key of the asset table, and which content type and headers go
 * with that key. The resolver runs against a plain set of file names and its log lines are
 * captured, so a test can check both the key and the order of attempts. Policies are split into
 * directives and sources before most checks, so those do not depend on spacing or order. The tests
 * share nothing but constant data.
 */
#include "asset_resolve.hpp"
#include "content_security_policy.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// There is no /docs.html and no /about/index.html, so the two names reach different fallbacks. The
// transparent comparator lets contains() take a string_view without building a string.
const std::set<std::string, std::less<>> kFiles = {
    "/index.html",       "/_app/immutable/chunks/B5TPjPkn.js",
    "/about.html",       "/docs/index.html",
    "/logo/my logo.svg", "/pdfjs/web/viewer.html",
    "/caf\xc3\xa9.txt",  "/templates/budget-bulk-upload-template.csv",
};

// The key is nullopt when no candidate exists, not even the index page.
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
    // For example, /docs/ loses its trailing slash, misses as /docs and /docs.html, then matches
    // /docs/index.html. Escapes must be decoded before the lookup, since the table holds a real
    // space and raw UTF-8 bytes. A missing script also ends at the index page.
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
    // Each miss logs the candidate tried next, so the number of lines equals the number of failed
    // lookups before the match: three here, none for an exact name, and one for /about.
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
    // One slash goes from each end, leaving /x; the key's own leading slash and the .html suffix
    // then give //x.html. In the next case about/ keeps a slash, so /about.html is not matched.
    EXPECT_EQ(resolve("//x/", files).key, "//x.html");
    EXPECT_EQ(resolve("/about//", kFiles).key, "/index.html");
}

TEST(AssetResolve, GivesNothingWhenEvenIndexIsMissing) {
    // The braces pass an empty set in place of the default kFiles, so the final fallback misses
    // too.
    EXPECT_EQ(resolve("/anything", {}).key, std::nullopt);
}

TEST(PercentDecode, DecodesEscapesAndReplacesInvalidUtf8) {
    EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
    EXPECT_EQ(percent_decode("%e2%82%ac"), "\xe2\x82\xac");
    // The byte FF cannot occur in UTF-8 and becomes one U+FFFD, encoded as EF BF BD. The literal
    // is split because the b of "byte" would otherwise be read as another hex digit.
    EXPECT_EQ(percent_decode("bad%FFbyte"), "bad\xef\xbf\xbd"
                                            "byte");
    // E2 82 is a valid start of a three-byte character, so the cut sequence gives one replacement,
    // not two.
    EXPECT_EQ(percent_decode("cut%E2%82"), "cut\xef\xbf\xbd");
    // C0 can never start a character and AF cannot stand alone, so each gets its own replacement.
    EXPECT_EQ(percent_decode("%C0%AF"), "\xef\xbf\xbd\xef\xbf\xbd");
    // These bytes would encode a surrogate, which UTF-8 forbids: A0 may not follow ED, so none of
    // the three joins another.
    EXPECT_EQ(percent_decode("%ED%A0%80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(percent_decode("%F0%9F%98%80"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(percent_decode("%F0%9F%98x"), "\xef\xbf\xbdx");
    // Incomplete or non-hexadecimal escapes stay as literal text.
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
}

TEST(ContentType, FollowsTheExtensionOfTheKeyServed) {
    EXPECT_EQ(content_type_for("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(content_type_for("/_app/immutable/chunks/B5TPjPkn.js"),
              "text/javascript; charset=utf-8");
    // The extension is matched without regard to case.
    EXPECT_EQ(content_type_for("/pdfjs/build/pdf.worker.MJS"), "text/javascript; charset=utf-8");
    EXPECT_EQ(content_type_for("/favicon.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("/favicon.ico"), "image/x-icon");
    // This key has no extension, so its type has to come from the name itself.
    EXPECT_EQ(content_type_for("/.well-known/apple-app-site-association"), "application/json");
    EXPECT_EQ(content_type_for("/.well-known/assetlinks.json"), "application/json");
    EXPECT_EQ(content_type_for("/fonts/inter.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for("/pdfjs/web/wasm/openjpeg.wasm"), "application/wasm");
    EXPECT_EQ(content_type_for("/templates/budget-bulk-upload-template.csv"),
              "text/csv; charset=utf-8");
    EXPECT_EQ(content_type_for("/pdfjs/cmaps/UniJIS-UTF8-H.bcmap"), "application/octet-stream");
    // The only dot is in the directory name and must not be taken as the start of an extension.
    EXPECT_EQ(content_type_for("/v1.2/LICENSE"), "application/octet-stream");
}

// The policy's directives by name, each with its sources.
std::map<std::string, std::vector<std::string>> directives(const std::string& policy) {
    std::map<std::string, std::vector<std::string>> out;
    std::stringstream all(policy);
    std::string directive;
    while (std::getline(all, directive, ';')) {
        std::stringstream words(directive);
        std::string name, source;
        // A piece with no words, such as the blank after a final semicolon, is not a directive.
        if (!(words >> name))
            continue;
        // Browsers ignore a repeated directive, so sources placed in a second one would have no
        // effect.
        EXPECT_FALSE(out.contains(name)) << "directive twice: " << name;
        auto& sources = out[name];
        while (words >> source)
            sources.push_back(source);
    }
    return out;
}

bool has(const std::vector<std::string>& sources, std::string_view source) {
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

TEST(AssetReplyHeaders, EveryFileCarriesTypeAndThePagePolicy) {
    const std::string loopback = "http://127.0.0.1:40123";
    for (const char* key : {"/index.html", "/auth.html", "/pdfjs/web/viewer.html",
                            "/_app/immutable/chunks/B5TPjPkn.js", "/pdfjs/build/pdf.worker.min.mjs",
                            "/ifc/web-ifc.wasm", "/favicon.svg"}) {
        SCOPED_TRACE(key);
        std::map<std::string, std::string> headers;
        // emplace refuses a name already present, which exposes a repeated header that plain
        // assignment would hide.
        for (const auto& [name, value] : asset_reply_headers(key, loopback))
            EXPECT_TRUE(headers.emplace(name, value).second) << "header twice: " << name;
        EXPECT_EQ(headers["Content-Type"], content_type_for(key));
        // Stops the test here, because operator[] below would quietly insert an empty policy.
        ASSERT_TRUE(headers.contains("Content-Security-Policy"));
        const auto policy = directives(headers["Content-Security-Policy"]);
        // A missing directive makes at() throw, which fails the test.
        const auto& scripts = policy.at("script-src");
        EXPECT_TRUE(has(scripts, "'self'"));
        for (const char* loose : {"'unsafe-inline'", "'unsafe-eval'", "*", "data:", "blob:"})
            EXPECT_FALSE(has(scripts, loose)) << loose;
        // Pages may connect to the loopback origin but not load scripts from it, so it must appear
        // in connect-src alone.
        EXPECT_FALSE(has(scripts, loopback));
        EXPECT_TRUE(has(policy.at("connect-src"), loopback));
        EXPECT_EQ(policy.at("object-src"), std::vector<std::string>{"'none'"});
        EXPECT_EQ(policy.at("base-uri"), std::vector<std::string>{"'self'"});
        EXPECT_EQ(policy.at("frame-ancestors"), std::vector<std::string>{"'self'"});
        EXPECT_EQ(policy.at("form-action"), std::vector<std::string>{"'self'"});
    }
}

TEST(AssetReplyHeaders, WithoutTheLoopbackChannelThePolicyIsTheAppsOwn) {
    // An empty loopback address must add no source and leave the policy text unchanged.
    EXPECT_EQ(shell_page_policy(""), std::string(content_security_policy));
    EXPECT_EQ(directives(shell_page_policy("")).at("connect-src"),
              directives(std::string(content_security_policy)).at("connect-src"));
}

TEST(AssetReplyHeaders, AddsASourceToOneDirectiveOnly) {
    struct SourceCase {
        const char* policy;
        const char* name;
        const char* expected;
    };
    // The new source goes after the directive's last one, and the existing spacing stays, as in
    // the third case. An absent directive is added at the end, with a separator only if the policy
    // has text before it.
    const SourceCase cases[] = {
        {"connect-src 'self'; img-src 'self'", "connect-src",
         "connect-src 'self' X; img-src 'self'"},
        {"img-src 'self'; connect-src 'self' blob:", "connect-src",
         "img-src 'self'; connect-src 'self' blob: X"},
        {"a 1; connect-src 'self' ; b 2", "connect-src", "a 1; connect-src 'self' X ; b 2"},
        // A longer name that starts with the one asked for is another directive.
        {"script-src-elem 'self'; script-src 'self'", "script-src",
         "script-src-elem 'self'; script-src 'self' X"},
        {"img-src 'self'", "connect-src", "img-src 'self'; connect-src X"},
        {"", "connect-src", "connect-src X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_policy_source(c.policy, c.name, "X"), c.expected) << c.policy;
}

} // namespace
} // namespace ostrel
