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

    // The head of a single-file upload of `length` bytes from `client`. One that asks first
    // (Expect: 100-continue) is told to go on only once the server has taken it up.
    std::string upload_head(const std::string& client, std::size_t length, int n,
                            bool ask_first = false) {
        return "POST /api/files/storage?key=documents%2Flimits-" + std::to_string(n) +
               ".bin&organisationId=" + ids.harbour + "&projectId=" + ids.riverside +
               " HTTP/1.1\r\nHost: x\r\nCookie: " + cookie + "\r\nX-Forwarded-For: " + client +
               "\r\nConnection: close\r\n" + (ask_first ? "Expect: 100-continue\r\n" : "") +
               "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
               std::to_string(length) + "\r\n\r\n";
    }

    // What arrives until `text` does or the server closes the connection.
    static std::string read_until(OpenConnection& connection, std::string_view text,
                                  bool* closed = nullptr) {
        std::string out;
        bool ended = false;
        for (int i = 0; i < 100 && !ended && out.find(text) == std::string::npos; ++i) {
            out += connection.read(std::chrono::milliseconds(100), &ended);
        }
        if (closed) {
            *closed = ended;
        }
        return out;
    }

    std::unique_ptr<ServerProcess> server;
    ServerProcess::Demo ids;
    std::string cookie;
};

// A form whose one file fills a body of exactly `length` bytes.
std::string form_of_length(std::size_t length) {
    std::string head = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\""
                       "\r\nContent-Type: application/octet-stream\r\n\r\n";
    std::string tail = "\r\n--b--\r\n";
    return head + std::string(length - head.size() - tail.size(), 'f') + tail;
}

TEST_F(ServerLimits, OneClientHasFewUploadsAtOnce) {
    constexpr std::size_t length = 1 << 20;
    auto body = form_of_length(length);
    std::vector<std::unique_ptr<OpenConnection>> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(std::make_unique<OpenConnection>(server->port()));
        ASSERT_TRUE(open.back()->send(upload_head("203.0.113.7", length, i, true)));
        // Told to go on: the server holds one of the client's places for this body now.
        auto answer = read_until(*open.back(), "\r\n\r\n");
        ASSERT_EQ(answer.find("HTTP/1.1 100"), 0u) << "upload " << i << ": " << answer;
        ASSERT_TRUE(open.back()->send(body.substr(0, 5)));
    }
    auto fifth = raw_exchange(server->port(), upload_head("203.0.113.7", length, 5));
    EXPECT_EQ(fifth.find("HTTP/1.1 429"), 0u) << fifth.substr(0, 200);

    // Another client is not held up by the first one's uploads.
    auto small = form_of_length(300);
    auto other = raw_exchange(server->port(), upload_head("198.51.100.8", small.size(), 6) + small);
    EXPECT_EQ(other.find("HTTP/1.1 200"), 0u) << other.substr(0, 300);

    // Once its uploads are over, the client has its places back.
    for (auto& connection : open) {
        ASSERT_TRUE(connection->send(body.substr(5)));
        bool closed = false;
        auto reply = read_until(*connection, "\r\n\r\n{", &closed);
        EXPECT_EQ(reply.find("HTTP/1.1 200"), 0u) << reply.substr(0, 300);
        read_until(*connection, "never sent", &closed);
        EXPECT_TRUE(closed);
    }
    for (int i = 0; i < 4; ++i) {
        auto again =
            raw_exchange(server->port(), upload_head("203.0.113.7", small.size(), 10 + i) + small);
        EXPECT_EQ(again.find("HTTP/1.1 200"), 0u) << "upload " << i << ": " << again.substr(0, 300);
    }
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
