// The server's own limits on slow and parallel uploads, against a real server behind a
// (pretend) reverse proxy on loopback.
#include "testing/server_process.hpp"

#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

class ServerLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<ServerProcess>(ServerSettings{
            true, {}, true, {"--trusted-proxy", "127.0.0.1", "--request-seconds", "3"}});
        ids = server->demo();
        auto admin = server->client();
        ASSERT_EQ(admin.login("admin@ostrel.test").status, 200);
        cookie = "ostrel_session=" + admin.cookies().at("ostrel_session");
    }

    // The head of a single-file upload of `length` bytes from `client`.
    std::string upload_head(const std::string& client, std::size_t length, int n) {
        return "POST /api/files/storage?key=documents%2Flimits-" + std::to_string(n) +
               ".bin&organisationId=" + ids.harbour + "&projectId=" + ids.riverside +
               " HTTP/1.1\r\nHost: x\r\nCookie: " + cookie + "\r\nX-Forwarded-For: " + client +
               "\r\nConnection: close\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
               std::to_string(length) + "\r\n\r\n";
    }

    std::unique_ptr<ServerProcess> server;
    ServerProcess::Demo ids;
    std::string cookie;
};

TEST_F(ServerLimits, OneClientHasFewUploadsAtOnce) {
    std::vector<std::unique_ptr<OpenConnection>> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(std::make_unique<OpenConnection>(server->port()));
        ASSERT_TRUE(open.back()->send(upload_head("203.0.113.7", 1 << 20, i) + "--b\r\n"));
    }
    // Give the server time to take up all four before the fifth arrives.
    for (auto& connection : open) {
        EXPECT_EQ(connection->read(std::chrono::milliseconds(300)), "");
    }
    auto fifth = raw_exchange(server->port(), upload_head("203.0.113.7", 1 << 20, 5));
    EXPECT_EQ(fifth.find("HTTP/1.1 429"), 0u) << fifth.substr(0, 200);

    // Another client is not held up by the first one's uploads.
    std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\""
                       "\r\nContent-Type: application/octet-stream\r\n\r\nabc\r\n--b--\r\n";
    auto other = raw_exchange(server->port(), upload_head("198.51.100.8", body.size(), 6) + body);
    EXPECT_EQ(other.find("HTTP/1.1 200"), 0u) << other.substr(0, 300);
}

TEST_F(ServerLimits, ATricklingBodyMeetsTheRequestDeadline) {
    OpenConnection slow(server->port());
    ASSERT_TRUE(slow.send(upload_head("203.0.113.8", 1 << 20, 7)));
    // A byte every 400 ms keeps each read well inside its own timeout; the whole request is
    // still cut off at its deadline (3 s here).
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i) {
        slow.send("-");
        slow.read(std::chrono::milliseconds(400), &closed);
    }
    EXPECT_TRUE(closed) << "the connection was still open after 16 s";
    EXPECT_EQ(server->client().get("/api/health").status, 200);
}

} // namespace
} // namespace ostrel::testing
