// The storage allowance while uploads are under way, against a real server on loopback with a
// small allowance. Runs on SQLite and, through scripts/test-backend-postgres, on PostgreSQL.
#include "testing/server_process.hpp"

#include <future>
#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

namespace json = boost::json;

constexpr std::size_t allowance = 1'000'000;
constexpr std::size_t each = 300'000; // of the parallel uploads
const std::string boundary = "----ostrel-allowance";

std::string form_body(const std::string& bytes) {
    return "--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.bin\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           bytes + "\r\n--" + boundary + "--\r\n";
}

class StorageAllowance : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<ServerProcess>(
            ServerSettings{true, {}, true, {"--storage-allowance", std::to_string(allowance)}});
        ids = server->demo();
        auto admin = server->client();
        ASSERT_EQ(admin.login("admin@ostrel.test").status, 200);
        cookie = admin.cookies().at("ostrel_session");
    }

    std::string target(const std::string& name) {
        return "/api/files/storage?key=documents%2F" + name + "&organisationId=" + ids.harbour +
               "&projectId=" + ids.riverside;
    }

    // The head of an upload of `body_size` bytes that asks before sending them, so the test
    // knows when the server has taken the upload on.
    std::string head(const std::string& name, std::size_t body_size) {
        return "POST " + target(name) + " HTTP/1.1\r\nHost: x\r\nCookie: ostrel_session=" + cookie +
               "\r\nConnection: close\r\nExpect: 100-continue\r\nContent-Type: " +
               "multipart/form-data; boundary=" + boundary +
               "\r\nContent-Length: " + std::to_string(body_size) + "\r\n\r\n";
    }

    // Reads until `text` arrives or the server closes; what arrived.
    static std::string read_until(OpenConnection& connection, std::string_view text) {
        std::string out;
        bool closed = false;
        for (int i = 0; i < 100 && !closed && out.find(text) == std::string::npos; ++i) {
            out += connection.read(std::chrono::milliseconds(100), &closed);
        }
        return out;
    }

    Reply upload(const std::string& name, const std::string& bytes) {
        auto client = server->client();
        return client.request("POST", target(name), form_body(bytes),
                              {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                               {"Cookie", "ostrel_session=" + cookie}});
    }

    std::unique_ptr<ServerProcess> server;
    ServerProcess::Demo ids;
    std::string cookie;
};

TEST_F(StorageAllowance, BytesBeingReceivedCountAgainstIt) {
    auto first_body = form_body(std::string(600'000, 'a'));
    OpenConnection first(server->port());
    ASSERT_TRUE(first.send(head("first.bin", first_body.size())));
    ASSERT_NE(read_until(first, "100 Continue").find("HTTP/1.1 100"), std::string::npos);
    ASSERT_TRUE(first.send(first_body.substr(0, 1000)));

    // The first upload's bytes are not stored yet, but they are on their way.
    auto second = upload("second.bin", std::string(600'000, 'b'));
    EXPECT_EQ(second.status, 403) << second.body;
    EXPECT_EQ(second.json()["error"].as_string(), "Storage limit exceeded for this organisation");

    ASSERT_TRUE(first.send(first_body.substr(1000)));
    auto finished = read_until(first, "\"success\"");
    EXPECT_EQ(finished.find("HTTP/1.1 200"), 0u) << finished.substr(0, 300);

    // An upload that fails gives its share back once it has ended.
    std::string broken_body(300'000, 'x'); // not a form at all
    OpenConnection broken(server->port());
    ASSERT_TRUE(broken.send(head("broken.bin", broken_body.size())));
    ASSERT_NE(read_until(broken, "100 Continue").find("HTTP/1.1 100"), std::string::npos);
    EXPECT_EQ(upload("while-broken.bin", std::string(300'000, 'c')).status, 403)
        << "the unfinished upload's share was not counted";
    ASSERT_TRUE(broken.send(broken_body));
    bool closed = false;
    std::string refusal;
    for (int i = 0; i < 100 && !closed; ++i) {
        refusal += broken.read(std::chrono::milliseconds(100), &closed);
    }
    EXPECT_EQ(refusal.find("HTTP/1.1 400"), 0u) << refusal.substr(0, 300);
    EXPECT_EQ(upload("after-broken.bin", std::string(300'000, 'c')).status, 200);
}

TEST_F(StorageAllowance, UploadsWithoutALengthAreRefused) {
    auto reply = raw_exchange(server->port(),
                              "POST " + target("chunked.bin") +
                                  " HTTP/1.1\r\nHost: x\r\nCookie: ostrel_session=" + cookie +
                                  "\r\nConnection: close\r\nContent-Type: multipart/form-data; "
                                  "boundary=" +
                                  boundary + "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
    EXPECT_EQ(reply.find("HTTP/1.1 411"), 0u) << reply.substr(0, 300);
}

// Parallel uploads and multipart starts, each of which fits on its own: together they never
// pass the allowance, whichever of them the server takes.
TEST_F(StorageAllowance, ParallelUploadsCannotTogetherPassIt) {
    std::vector<std::future<int>> singles;
    std::vector<std::future<int>> multiparts;
    for (int i = 0; i < 3; ++i) {
        singles.push_back(std::async(std::launch::async, [this, i] {
            return upload("parallel-" + std::to_string(i) + ".bin", std::string(each, 'p')).status;
        }));
        multiparts.push_back(std::async(std::launch::async, [this, i] {
            auto client = server->client();
            return client
                .request(
                    "POST", "/api/files/presigned-multipart-url",
                    json::serialize(json::object{
                        {"key", "documents/parallel-multipart-" + std::to_string(i) + ".bin"},
                        {"contentType", "application/octet-stream"},
                        {"fileSize", each},
                        {"partCount", 1},
                        {"projectId", ids.riverside},
                        {"organisationId", ids.harbour}}),
                    {{"Content-Type", "application/json"}, {"Cookie", "ostrel_session=" + cookie}})
                .status;
        }));
    }
    std::size_t taken = 0;
    for (auto* group : {&singles, &multiparts}) {
        for (auto& outcome : *group) {
            auto status = outcome.get();
            EXPECT_TRUE(status == 200 || status == 403) << status;
            taken += status == 200 ? each : 0;
        }
    }
    EXPECT_GT(taken, 0u);
    EXPECT_LE(taken, allowance);
    // What was taken is what the organisation now has: nothing stays held on behalf of the
    // uploads once they are over, so the rest can still be used.
    auto rest = allowance - taken;
    auto last = upload("after.bin", std::string(rest - 1000, 'q'));
    EXPECT_EQ(last.status, 200) << last.body;
}

} // namespace
} // namespace ostrel::testing
