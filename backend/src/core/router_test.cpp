/*
 * Checks which route a path reaches, what its parameters decode to, and that undeclared routes
 * refuse. The handlers made by named answer with their own label, so the body that dispatch
 * returns tells which route was chosen. The last test covers the query and percent decoding on its
 * own.
 */
#include "core/router.hpp"

#include <gtest/gtest.h>

namespace ostrel::http {
namespace {

Handler named(std::string name) {
    return [name](Request&) { return text_response(200, name); };
}

// Calls the matched handler directly, without looking at the route's need or precheck. `params` is
// replaced as a whole on a match and left as it was on a miss.
std::string dispatch(const Router& router, std::string_view method, std::string_view path,
                     Params* params = nullptr) {
    auto match = router.match(method, path);
    if (!match) {
        return "(none)";
    }
    if (params) {
        *params = match->params;
    }
    Request request;
    return match->route->handler(request).body;
}

TEST(Router, PicksTheMostLiteralTemplateAndDecodesParameters) {
    Router router;
    router.add("GET", "/api/project/{organisationId}/{projectId}/layout", anyone(),
               named("project"));
    router.add("GET", "/api/project/{organisationId}/{projectId}/procurement", anyone(),
               named("procurement"));
    // Registered before "/api/search", so that the more literal route has to win by its score and
    // not by its place in the table.
    router.add("GET", "/api/{anything}", anyone(), named("catch"));
    router.add("GET", "/api/search", anyone(), named("search"));
    router.add("GET", "/api/files/storage/{key*}", anyone(), named("file"));
    router.add("POST", "/api/search", anyone(), named("post-search"));

    // "/api/project/o1/layout" has four segments: too few for the project templates, which have
    // five, and too many for "/api/{anything}". DELETE finds nothing because no route has that
    // method.
    struct Case {
        std::string method, path, expected;
    } cases[] = {
        {"GET", "/api/search", "search"},
        {"POST", "/api/search", "post-search"},
        {"GET", "/api/other", "catch"},
        {"GET", "/api/project/o1/p1/layout", "project"},
        {"GET", "/api/project/o1/p1/procurement", "procurement"},
        {"GET", "/api/project/o1/layout", "(none)"},
        {"GET", "/api/project/o1/p1/layout/extra", "(none)"},
        {"DELETE", "/api/search", "(none)"},
        {"GET", "/api/files/storage", "(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dispatch(router, c.method, c.path), c.expected) << c.method << " " << c.path;
    }

    Params params;
    // "p%2F1" must stay one segment although it decodes to a slash, or the path would no longer
    // fit the template.
    dispatch(router, "GET", "/api/project/a%20b/p%2F1/layout", &params);
    EXPECT_EQ(params["organisationId"], "a b");
    EXPECT_EQ(params["projectId"], "p/1");
    // The rest parameter spans two segments here; the next call reaches the same kind of value
    // through an encoded slash.
    dispatch(router, "GET", "/api/files/storage/documents/x%20y.pdf", &params);
    EXPECT_EQ(params["key"], "documents/x y.pdf");
    dispatch(router, "GET", "/api/files/storage/documents%2Fx.pdf", &params);
    EXPECT_EQ(params["key"], "documents/x.pdf");
    EXPECT_TRUE(router.knows_path("/api/search"));
    EXPECT_FALSE(router.knows_path("/nowhere/at/all"));
}

TEST(Router, ARouteWithoutADeclarationRefusesEveryCall) {
    Router router;
    router.add("GET", "/api/open", named("open"));
    router.add("POST", "/api/open", named("open"));
    router.add("GET", "/api/declared", anyone(), named("declared"));
    // One empty request serves every route, as none of these handlers reads it.
    Request request;
    for (const auto& route : router.routes()) {
        // The declared route keeps its own handler and has no precheck, which the last check
        // counts as 0; the other two must give 403 from both.
        bool declared = route.pattern == "/api/declared";
        EXPECT_EQ(route.need.declared(), declared) << route.pattern;
        EXPECT_EQ(route.handler(request).status, declared ? 200 : 403) << route.method;
        // Refused on the headers too, before any body is read.
        EXPECT_EQ(route.precheck ? route.precheck(request)->status : 0, declared ? 0 : 403);
    }
}

TEST(Router, QueryParsingDecodesPlusAndPercent) {
    // A bare plus stands for a space, so a real one has to arrive as "%2B". A key without "="
    // reads as empty, like one with nothing after it.
    auto query = parse_query("contentType=image%2Fsvg%2Bxml&q=a+b&empty=&flag");
    EXPECT_EQ(query["contentType"], "image/svg+xml");
    EXPECT_EQ(query["q"], "a b");
    EXPECT_EQ(query["empty"], "");
    EXPECT_EQ(query["flag"], "");
    // Malformed escapes pass through unchanged: "zz" is not hexadecimal and "%4" lacks its second
    // digit.
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
}

} // namespace
} // namespace ostrel::http
