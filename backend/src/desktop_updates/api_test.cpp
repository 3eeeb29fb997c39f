// The update manifest and packages through the real server: public, served from the release
// folder of the data directory, and nothing outside that folder reachable through them.
#include "testing/server_process.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

void write(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

constexpr std::string_view manifest_text =
    R"({"version":"0.3.0","notes":"Faster registers","pub_date":"2026-12-18T02:00:00Z",)"
    R"("platforms":{"linux-x86_64-deb":{"url":"files/ostrel_0.3.0_amd64.deb",)"
    R"("signature":"untrusted comment: x\nRWQ...\n"}}})";

TEST(DesktopUpdates, ManifestIsPublicAndFollowsTheReleaseFolder) {
    ServerProcess server(ServerSettings{false, {}, false, {}});
    auto client = server.client();
    auto releases = server.data_dir() / "releases";

    EXPECT_EQ(client.get("/api/desktop-updates/latest.json").status, 404) << "nothing published";

    write(releases / "latest.json", manifest_text);
    auto reply = client.get("/api/desktop-updates/latest.json");
    ASSERT_EQ(reply.status, 200) << reply.body;
    auto manifest = reply.json();
    EXPECT_EQ(manifest["version"], "0.3.0");
    EXPECT_EQ(manifest["notes"], "Faster registers");
    EXPECT_EQ(manifest["pub_date"], "2026-12-18T02:00:00Z");
    EXPECT_EQ(manifest["platforms"].at("linux-x86_64-deb").at("url"),
              "files/ostrel_0.3.0_amd64.deb");
    EXPECT_EQ(reply.header("cache-control").value_or(""), "no-cache");
    EXPECT_TRUE(client.cookies().empty());

    // A new release is seen by the next check.
    write(releases / "latest.json",
          R"({"version":"0.3.1","notes":"","pub_date":"","platforms":{}})");
    EXPECT_EQ(client.get("/api/desktop-updates/latest.json").json()["version"], "0.3.1");

    // A broken manifest is no release rather than a reply clients would choke on.
    for (std::string_view broken :
         {"{", "[]", R"({"version":"0.3.2"})", R"({"version":3,"platforms":{}})",
          R"({"version":"0.3.2","platforms":[]})"}) {
        write(releases / "latest.json", broken);
        EXPECT_EQ(client.get("/api/desktop-updates/latest.json").status, 404) << broken;
    }
}

TEST(DesktopUpdates, PackagesComeOnlyFromTheReleaseFolder) {
    ServerProcess server(ServerSettings{false, {}, false, {}});
    auto client = server.client();
    auto releases = server.data_dir() / "releases";
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 31 % 251);
    }
    write(releases / "ostrel_0.3.0_amd64.deb", bytes);

    auto reply = client.get("/api/desktop-updates/files/ostrel_0.3.0_amd64.deb");
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, bytes);
    EXPECT_EQ(reply.header("content-type").value_or(""), "application/vnd.debian.binary-package");
    EXPECT_EQ(reply.header("content-length").value_or(""), std::to_string(bytes.size()));

    // The data directory's secrets and anything beside the release folder stay out of reach,
    // however the name is spelt; so does a link placed in the folder.
    std::filesystem::create_symlink(server.data_dir() / "signing.key", releases / "key.deb");
    write(releases / ".hidden.deb", "x");
    write(releases / "notes.txt", "x");
    for (const char* target :
         {"/api/desktop-updates/files/..%2Fsigning.key", "/api/desktop-updates/files/%2E%2E",
          "/api/desktop-updates/files/..%2Fostrel.db", "/api/desktop-updates/files/key.deb",
          "/api/desktop-updates/files/.hidden.deb", "/api/desktop-updates/files/notes.txt",
          "/api/desktop-updates/files/latest.json", "/api/desktop-updates/files/missing.deb",
          "/api/desktop-updates/files/a%00.deb", "/api/desktop-updates/files/a%5Cb.deb"}) {
        auto refused = client.get(target);
        EXPECT_EQ(refused.status, 404) << target;
        EXPECT_EQ(refused.body.find(bytes.substr(0, 16)), std::string::npos) << target;
    }
}

} // namespace
} // namespace ostrel::testing
