/*
 * Pins down the string rules that decide what a window, a web request, an opened link or a command
 * line may do. Each rule is a plain function from strings to a verdict or a filtered list, so the
 * tests share no state and can run in any order. Most of the cases are near misses: text that
 * resembles an accepted value but differs in case, port, scheme or host boundary.
 */
#include "rules.hpp"

#include <gtest/gtest.h>
#include <string>

namespace ostrel {
namespace {

// The label is either exactly "main" or starts with "window-". The part after the hyphen may be
// empty, but the hyphen itself is required, and case counts.
TEST(Permission, WindowLabels) {
    EXPECT_TRUE(window_label_allowed("main"));
    EXPECT_TRUE(window_label_allowed("window-1-1734270000000"));
    EXPECT_TRUE(window_label_allowed("window-"));
    EXPECT_FALSE(window_label_allowed("Main"));
    EXPECT_FALSE(window_label_allowed("main2"));
    EXPECT_FALSE(window_label_allowed("popup"));
    EXPECT_FALSE(window_label_allowed("window"));
    EXPECT_FALSE(window_label_allowed(""));
}

// The host must end where "localhost" ends. Comparing only the start of the text would also let
// "localhost.evil.com" through, and a port makes it a different origin.
TEST(Permission, AppOrigin) {
    EXPECT_TRUE(is_app_origin_url("ostrel-app://localhost/"));
    EXPECT_TRUE(is_app_origin_url("ostrel-app://localhost"));
    EXPECT_TRUE(is_app_origin_url("ostrel-app://localhost/dashboard?x=1"));
    EXPECT_FALSE(is_app_origin_url("ostrel-app://localhost.evil.com/"));
    EXPECT_FALSE(is_app_origin_url("ostrel-app://localhost:8080/"));
    EXPECT_FALSE(is_app_origin_url("http://localhost/"));
    EXPECT_FALSE(is_app_origin_url("about:blank"));
}

// One row of a table test, used for the request scope as well as for the opener.
struct ScopeCase {
    const char* url;
    bool allowed;
};

TEST(HttpScope, BackendOriginAndHttpsSubdomainsOnly) {
    const char* backend = "https://api.ostrel.com";
    const ScopeCase cases[] = {
        {"https://api.ostrel.com/api/layout", true},
        {"https://api.ostrel.com", true},
        {"https://API.Ostrel.com/x", true},
        {"https://api.ostrel.com:443/x", true},
        {"https://files.api.ostrel.com/x", true},
        {"https://a.b.api.ostrel.com/x", true},
        {"http://files.api.ostrel.com/x", false},
        {"http://api.ostrel.com/x", false},
        {"https://api.ostrel.com:8443/x", false},
        {"https://files.api.ostrel.com:8443/x", false},
        {"https://ostrel.com/x", false},
        {"https://evilapi.ostrel.com/x", false},
        {"https://api.ostrel.com.evil.com/x", false},
        {"https://api.ostrel.com@evil.com/x", false},
        {"https://evil.com/?https://api.ostrel.com/", false},
        {"ftp://api.ostrel.com/x", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(url_in_http_scope(c.url, backend), c.allowed) << c.url;
}

// Scheme, host and port all have to match the backend. A URL without a port means 80 for http, not
// 8787, and localhost is not treated as equal to 127.0.0.1.
TEST(HttpScope, PlainHttpBackendWithPort) {
    const char* backend = "http://127.0.0.1:8787";
    EXPECT_TRUE(url_in_http_scope("http://127.0.0.1:8787/api/health", backend));
    EXPECT_FALSE(url_in_http_scope("http://127.0.0.1:8788/api/health", backend));
    EXPECT_FALSE(url_in_http_scope("http://127.0.0.1/api/health", backend));
    EXPECT_FALSE(url_in_http_scope("http://localhost:8787/api/health", backend));
    EXPECT_FALSE(url_in_http_scope("https://127.0.0.1:8787/api/health", backend));
}

TEST(Opener, OpensOnlyMailTelAndWebUrls) {
    const ScopeCase cases[] = {
        {"https://ostrel.com/help", true},
        {"http://example.com", true},
        {"mailto:support@ostrel.com", true},
        {"tel:0400111222", true},
        {"https://a", false},
        {"https://ab", true},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:", false},
        {"tel:+61400111222", false},
        {"ostrel://oauth-callback", false},
        {" https://ostrel.com", false},
        {"HTTPS://ostrel.com", false},
        {"https://a\nexample.com", false},
        {"https://ab\nc", true},
        {"mailto:_x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opener_allows(c.url), c.allowed) << c.url;
}

TEST(Opener, LongUrlsAreCheckedWithoutRecursion) {
    // A recursive matcher runs out of stack on a URL this long.
    const std::string huge = "https://example.com/" + std::string(4 * 1024 * 1024, 'a');
    EXPECT_TRUE(opener_allows(huge));
    // The refusal is tried at the same length of over four million characters, so both outcomes
    // are covered.
    EXPECT_FALSE(opener_allows("file://" + std::string(4 * 1024 * 1024, 'a')));
}

TEST(DeepLinks, KeepsSchemeUrlsInArgumentOrder) {
    const std::vector<std::string> args = {
        "ostrel://oauth-callback?token=a",
        "--verbose",
        "ostrel:/x",
        "ostrel:x",
        "ostrel:",
        "https://ostrel.com",
        "ostrel://second",
        "OSTREL://upper",
    };
    EXPECT_EQ(deep_link_arguments(args, "ostrel"),
              (std::vector<std::string>{"ostrel://oauth-callback?token=a", "ostrel://second"}));
    EXPECT_TRUE(deep_link_arguments({}, "ostrel").empty());
    EXPECT_TRUE(deep_link_arguments({"ostrel:/"}, "ostrel").empty());
}

// Links of the given scheme are dropped whatever they point to, while the https address stays, so
// a restarted program does not receive the same link twice.
TEST(DeepLinks, RestartKeepsProgramAndOptionsButNoLink) {
    EXPECT_EQ(restart_arguments({"/usr/bin/ostrel", "--automation", "ostrel://o/p/documents?x=1",
                                 "ostrel://oauth-callback?token=a", "https://ostrel.com"},
                                "ostrel"),
              (std::vector<std::string>{"/usr/bin/ostrel", "--automation", "https://ostrel.com"}));
    EXPECT_EQ(restart_arguments({"/usr/bin/ostrel"}, "ostrel"),
              (std::vector<std::string>{"/usr/bin/ostrel"}));
}

} // namespace
} // namespace ostrel
