// Profile photos against a real server on loopback.
#include "accounts/image_kind.hpp"
#include "testing/server_process.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

namespace json = boost::json;

const std::string png_bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'p');
const std::string webp_bytes = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(200, 'w');
const std::string jpeg_bytes = std::string("\xff\xd8\xff\xe0", 4) + std::string(200, 'j');

Reply send_photo(Client& client, const std::string& bytes, const std::string& declared_type,
                 const std::string& field = "file") {
    std::string boundary = "----ostrel-avatar-boundary";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                       "\"; filename=\"avatar.png\"\r\nContent-Type: " + declared_type +
                       "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    return client.request("POST", "/api/settings/account/profile/avatar", body,
                          {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
}

std::string layout_avatar(Client& client) {
    auto user = client.get("/api/layout").json().at("user").as_object();
    const auto& url = user.at("avatarUrl");
    return url.is_string() ? std::string(url.as_string()) : std::string();
}

std::size_t stored_avatar_files(const ServerProcess& server) {
    auto root = server.data_dir() / "objects" / "avatars";
    std::size_t count = 0;
    if (std::filesystem::exists(root)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            count += entry.is_regular_file() ? 1 : 0;
        }
    }
    return count;
}

class AvatarApi : public SharedServerTest {};

TEST(ImageKind, DecidedByTheBytesSignature) {
    struct Case {
        std::string bytes;
        std::string_view extension; // "" when refused
    } cases[] = {
        {png_bytes, "png"},
        {webp_bytes, "webp"},
        {jpeg_bytes, "jpg"},
        {"GIF89a" + std::string(20, 'g'), ""},
        {"<svg xmlns='http://www.w3.org/2000/svg'/>", ""},
        {std::string("RIFF\x10\0\0\0WAVE", 12), ""}, // a RIFF file that is not WebP
        {std::string("\x89PNG", 4), ""},             // cut short
        {"", ""},
    };
    for (const auto& c : cases) {
        auto kind = accounts::image_kind(c.bytes);
        EXPECT_EQ(kind ? kind->extension : std::string_view(), c.extension)
            << c.bytes.substr(0, 12);
    }
}

TEST_F(AvatarApi, GoodAndBadUploads) {
    auto client = server->client();
    ASSERT_EQ(client.login("contracts@ostrel.test").status, 200);
    struct Case {
        std::string name;
        std::string bytes;
        std::string declared_type;
        int status;
        std::string suffix; // of avatarUrl, on success
        std::string content_type;
    } cases[] = {
        {"png", png_bytes, "image/png", 200, "/avatar.png", "image/png"},
        {"webp", webp_bytes, "image/webp", 200, "/avatar.webp", "image/webp"},
        {"jpeg", jpeg_bytes, "image/jpeg", 200, "/avatar.jpg", "image/jpeg"},
        {"png named as jpeg is stored as png", png_bytes, "image/jpeg", 200, "/avatar.png",
         "image/png"},
        {"no declared type", png_bytes, "application/octet-stream", 200, "/avatar.png",
         "image/png"},
        {"markup declared as png", "<html><script>alert(1)</script></html>", "image/png", 415, "",
         ""},
        {"png bytes declared as markup", png_bytes, "text/html", 415, "", ""},
        {"gif", "GIF89a" + std::string(50, 'g'), "image/gif", 415, "", ""},
        {"empty", "", "image/png", 400, "", ""},
        {"over 5 MB", png_bytes + std::string(5 * 1024 * 1024, 'x'), "image/png", 413, "", ""},
        {"far over the body limit", png_bytes + std::string(8 * 1024 * 1024, 'x'), "image/png", 413,
         "", ""},
    };
    for (const auto& c : cases) {
        auto before = layout_avatar(client);
        auto reply = send_photo(client, c.bytes, c.declared_type);
        ASSERT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        if (c.status != 200) {
            EXPECT_FALSE(reply.json().at("error").as_string().empty()) << c.name;
            EXPECT_EQ(layout_avatar(client), before) << c.name << " changed the photo";
            continue;
        }
        std::string url(reply.json().at("avatarUrl").as_string());
        EXPECT_TRUE(url.starts_with("/api/avatars/") && url.ends_with(c.suffix)) << url;
        EXPECT_EQ(layout_avatar(client), url);
        // Shown without a session: image elements on the desktop carry none.
        auto anonymous = server->client();
        auto shown = anonymous.get(url);
        ASSERT_EQ(shown.status, 200) << c.name;
        EXPECT_TRUE(shown.body == c.bytes) << c.name;
        EXPECT_EQ(shown.header("content-type").value_or(""), c.content_type);
        EXPECT_EQ(shown.header("x-content-type-options").value_or(""), "nosniff");
    }
    auto no_file = send_photo(client, png_bytes, "image/png", "photo");
    EXPECT_EQ(no_file.status, 400);
    auto anonymous = server->client();
    EXPECT_EQ(send_photo(anonymous, png_bytes, "image/png").status, 401);
    EXPECT_EQ(anonymous.del("/api/settings/account/profile/avatar").status, 401);
}

TEST_F(AvatarApi, ReplaceAndRemoveLeaveNoOldBytesOrAddresses) {
    auto client = server->client();
    ASSERT_EQ(client.login("norights@ostrel.test").status, 200);
    auto first =
        std::string(send_photo(client, png_bytes, "image/png").json().at("avatarUrl").as_string());
    auto files_before = stored_avatar_files(*server);
    auto second = std::string(
        send_photo(client, webp_bytes, "image/webp").json().at("avatarUrl").as_string());
    EXPECT_NE(first, second);
    EXPECT_EQ(client.get(first).status, 404);
    EXPECT_EQ(client.get(second).status, 200);
    EXPECT_EQ(stored_avatar_files(*server), files_before)
        << "the replaced photo's bytes stay behind";

    // The address is exact: another object id or another name answers nothing.
    auto base = second.substr(0, second.rfind('/'));
    EXPECT_EQ(client.get(base + "/avatar.png").status, 404);
    EXPECT_EQ(client.get(base.substr(0, base.rfind('/')) + "/someother/avatar.webp").status, 404);

    EXPECT_EQ(client.del("/api/settings/account/profile/avatar").status, 200);
    EXPECT_EQ(client.get(second).status, 404);
    EXPECT_EQ(layout_avatar(client), "");
    EXPECT_EQ(stored_avatar_files(*server), files_before - 1);
    // Removing again is harmless.
    EXPECT_EQ(client.del("/api/settings/account/profile/avatar").status, 200);
}

TEST_F(AvatarApi, AnotherUserCannotTouchIt) {
    auto owner = server->client();
    ASSERT_EQ(owner.login("guest@ostrel.test").status, 200);
    auto url =
        std::string(send_photo(owner, jpeg_bytes, "image/jpeg").json().at("avatarUrl").as_string());

    auto other = server->client();
    ASSERT_EQ(other.login("admin@ostrel.test").status, 200);
    // The calls act on the caller's own photo only, whatever the other user sends.
    EXPECT_EQ(other.del("/api/settings/account/profile/avatar").status, 200);
    auto own =
        std::string(send_photo(other, png_bytes, "image/png").json().at("avatarUrl").as_string());
    EXPECT_EQ(other
                  .del("/api/settings/account/profile/avatar?userId=" +
                       url.substr(13, url.find('/', 13) - 13))
                  .status,
              200);
    EXPECT_EQ(other.get(own).status, 404);
    EXPECT_EQ(other.request("DELETE", url).status, 405);

    auto shown = owner.get(url);
    EXPECT_EQ(shown.status, 200);
    EXPECT_TRUE(shown.body == jpeg_bytes);
    EXPECT_EQ(layout_avatar(owner), url);
}

} // namespace
} // namespace ostrel::testing
