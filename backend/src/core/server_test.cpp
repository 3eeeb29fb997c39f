// The HTTP core against a real server: limits, fallbacks and malformed input.
#include "testing/server_process.hpp"

#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

TEST(Server, HealthLimitsAndFallbacks) {
    ServerProcess server(ServerSettings{false, {}, true, {}});
    auto client = server.client();
    auto health = client.get("/api/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, R"({"success":true})");
    EXPECT_EQ(client.get("/api/no-such-call").status, 404);
    EXPECT_EQ(client.request("DELETE", "/api/health").status, 405);

    auto huge_header =
        client.request("GET", "/api/health", "", {{"X-Filler", std::string(64 * 1024, 'a')}});
    EXPECT_EQ(huge_header.status, 431);
    auto huge_json = client.request("POST", "/api/auth/login", std::string(2 * 1024 * 1024, ' '),
                                    {{"Content-Type", "application/json"}});
    EXPECT_EQ(huge_json.status, 413);
    EXPECT_NE(raw_exchange(server.port(), "NOT HTTP AT ALL\r\n\r\n").find(" 400 "),
              std::string::npos);
    // Keep-alive: two requests on one connection.
    auto both = raw_exchange(server.port(),
                             "GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n"
                             "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(both.find("HTTP/1.1 200"), 0u);
    EXPECT_NE(both.find("HTTP/1.1 200", 10), std::string::npos);
    // Without a UI directory only the API is served.
    EXPECT_EQ(client.get("/some/page").status, 404);
}

} // namespace
} // namespace ostrel::testing
