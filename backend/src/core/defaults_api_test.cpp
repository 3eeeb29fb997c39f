// `serve` with no flags: only the API, no development pages, nothing from the data folder.
#include "testing/server_process.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ostrel::testing {
namespace {

TEST(Defaults, NothingButTheApiIsReachable) {
    ServerProcess server(ServerSettings{true, {}, false, {}});
    auto client = server.client();
    ASSERT_EQ(client.get("/api/health").status, 200);
    // The server runs inside its data folder, where the database and the key are files.
    if (const char* postgres = std::getenv("OSTREL_TEST_DATABASE_URL"); !postgres || !*postgres) {
        ASSERT_TRUE(std::filesystem::exists(server.data_dir() / "ostrel.db"));
    }
    ASSERT_TRUE(std::filesystem::exists(server.data_dir() / "signing.key"));
    for (const char* path :
         {"/ostrel.db", "/signing.key", "/data/ostrel.db", "/data/signing.key", "/server.log", "/",
          "/index.html", "/dev/mailbox", "/api/dev/mailbox?to=admin%40ostrel.test", "/auth/google",
          "/auth/microsoft?returnTo=%2F&native=1"}) {
        auto reply = client.get(path);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_EQ(reply.body.find("SQLite"), std::string::npos) << path;
    }
    auto callback =
        client.request("POST", "/auth/google/callback", "email=admin%40ostrel.test&state=1.abc",
                       {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_NE(callback.status, 302) << "the stand-in must not sign anyone in";
    EXPECT_TRUE(client.cookies().empty());

    struct stat info {};
    ASSERT_EQ(::stat((server.data_dir() / "signing.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

} // namespace
} // namespace ostrel::testing
