// Profile photos against a real server on loopback.
#include "accounts/image_kind.hpp"
#include "accounts/photo_check.hpp"
#include "documents/test_support.hpp"
#include "testing/server_process.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ostrel::testing {
namespace {

namespace json = boost::json;
using documents::test::black_png;
using documents::test::png_chunk;

// A real picture in the given format, drawn by ImageMagick.
std::string drawn(const std::string& extension, const std::string& size = "64x48") {
    // Keyed by process id, so test processes running side by side don't overwrite or delete each
    // other's pictures. Within one process calls must not overlap, because each one deletes the
    // whole directory at its end.
    auto dir =
        std::filesystem::temp_directory_path() / ("ostrel-photo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / ("picture-" + size + "." + extension);
    // ImageMagick takes the output format from the file's extension, so `extension` alone decides
    // whether a PNG, WebP or JPEG comes out.
    auto command = "convert -size " + size + " gradient:red-blue '" + file.string() + "'";
    if (std::system(command.c_str()) != 0) {
        // Records the failure without throwing; the caller goes on with an empty string.
        ADD_FAILURE() << "convert failed: " << command;
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bytes are in memory by now, so a successful call leaves nothing on disk.
    std::filesystem::remove_all(dir);
    return bytes;
}

// A tiny PNG whose header claims `width` × `height` grey pixels: the start of a decompression
// bomb. Only the first rows' data is there; a decoder that trusts the header allocates the
// whole picture before it finds that out.
std::string claimed_png(std::uint32_t width, std::uint32_t height) {
    // Width and height open the IHDR data as four bytes each, most significant first: 60000 is
    // 0xEA60 and becomes 00 00 EA 60.
    std::string header;
    for (auto value : {width, height}) {
        for (int shift : {24, 16, 8, 0}) {
            header.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    }
    // The length is spelled out because the literal contains zero bytes; without it the string
    // would end after the first byte and the header would fall short of its 13 bytes.
    header += std::string("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, no interlace
    // A grey row is one filter byte plus one byte per pixel. At a width of 60000 that is 60001
    // bytes, so these 262144 zeros fill only four whole rows; at 20000 x 10 they cover the full
    // picture, and only its width is extreme.
    std::string rows(256 * 1024, '\0');
    std::string compressed(compressBound(rows.size()), '\0');
    // Passed in as the room available and set by compress2 to the bytes really written; the resize
    // below cuts the buffer to that, so no padding ends up in the IDAT chunk.
    auto length = static_cast<uLongf>(compressed.size());
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
              reinterpret_cast<const Bytef*>(rows.data()), rows.size(), Z_BEST_COMPRESSION);
    compressed.resize(length);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", compressed) + png_chunk("IEND", "");
}

// A real JPEG whose frame header is changed to claim `width` × `height` pixels.
std::string claimed_jpeg(std::uint16_t width, std::uint16_t height) {
    auto bytes = drawn("jpg");
    // FF C0 marks a baseline frame and 00 11 is its length, 17 bytes, which fits three colour
    // components. A progressive or a grey JPEG has no such sequence and ends in the failure below.
    auto frame = bytes.find(std::string("\xff\xc0\x00\x11", 4));
    if (frame == std::string::npos) {
        ADD_FAILURE() << "no baseline frame header in the drawn JPEG";
        return bytes;
    }
    // After the marker (2 bytes), the length (2) and the sample precision (1) comes the height,
    // and only then the width, both with the high byte first. The rest of the file stays as drawn.
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xff);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xff);
    return bytes;
}

// Starts like its kind, then nothing a decoder can use.
const std::string png_bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'p');
// Sixteen bytes with zeros among them, hence the explicit length: RIFF, a little-endian size, WEBP
// and the first chunk's name. That is enough to be recognised as WebP, while the chunk itself is
// noise.
const std::string webp_bytes = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(200, 'w');
// The start marker and an APP0 marker. The first two 'j's are then read as that segment's length,
// 0x6A6A or 27242 bytes, far past the 200 that follow, so no frame header is ever reached.
const std::string jpeg_bytes = std::string("\xff\xd8\xff\xe0", 4) + std::string(200, 'j');

// Real pictures, drawn once.
const std::string& real_png() {
    // Drawn on the first call rather than at program start, so a failing `convert` is reported
    // inside a running test. Later calls return the same bytes, which lets tests compare a served
    // photo with what they uploaded.
    static const std::string bytes = drawn("png");
    return bytes;
}
const std::string& real_webp() {
    static const std::string bytes = drawn("webp");
    return bytes;
}
const std::string& real_jpeg() {
    static const std::string bytes = drawn("jpg");
    return bytes;
}

// Posts one photo as a hand-built multipart form in the client's session. The file name stays
// avatar.png whatever the bytes are, so a case varies only the content, the declared type and the
// field name. `field` and `declared_type` go into the part headers unescaped, and `bytes` must not
// contain the boundary line.
Reply send_photo(Client& client, const std::string& bytes, const std::string& declared_type,
                 const std::string& field = "file") {
    // The header names the boundary as it stands here; in the body each delimiter puts two more
    // dashes in front, and the last one two behind. Without that closing pair the parser would not
    // count the form as finished.
    std::string boundary = "----ostrel-avatar-boundary";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                       "\"; filename=\"avatar.png\"\r\nContent-Type: " + declared_type +
                       "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    return client.request("POST", "/api/settings/account/profile/avatar", body,
                          {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
}

// The caller's photo address as the page layout reports it, which checks the stored state
// separately from the upload's own reply. Null, or any other value that isn't a string, comes back
// as an empty string.
std::string layout_avatar(Client& client) {
    auto user = client.get("/api/layout").json().at("user").as_object();
    const auto& url = user.at("avatarUrl");
    return url.is_string() ? std::string(url.as_string()) : std::string();
}

// Counts the photo files of all users together, so tests compare a count from before with one from
// after instead of expecting a fixed number. A missing directory counts as zero.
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

// Calls image_kind directly, with no server. A refusal is compared as an empty extension, so
// accepted and refused inputs share one table.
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

// One account runs through the whole table in order: each accepted photo replaces the one before,
// and each refusal has to leave the last accepted one in place.
TEST_F(AvatarApi, GoodAndBadUploads) {
    auto client = server->client();
    ASSERT_EQ(client.login("contracts@ostrel.test").status, 200);
    // The two 413 cases hit different limits. The first photo is 5 MB plus 208 bytes, which still
    // fits the route's body limit with its 64 KB of room, so receive_photo refuses it; at 8 MB the
    // request exceeds the body limit itself. An empty file gets 400, not 415, because emptiness is
    // checked before the type.
    struct Case {
        std::string name;
        std::string bytes;
        std::string declared_type;
        int status;
        std::string suffix; // of avatarUrl, on success
        std::string content_type;
    } cases[] = {
        {"png", real_png(), "image/png", 200, "/avatar.png", "image/png"},
        {"webp", real_webp(), "image/webp", 200, "/avatar.webp", "image/webp"},
        {"jpeg", real_jpeg(), "image/jpeg", 200, "/avatar.jpg", "image/jpeg"},
        {"png named as jpeg is stored as png", real_png(), "image/jpeg", 200, "/avatar.png",
         "image/png"},
        {"no declared type", real_png(), "application/octet-stream", 200, "/avatar.png",
         "image/png"},
        {"markup declared as png", "<html><script>alert(1)</script></html>", "image/png", 415, "",
         ""},
        {"png bytes declared as markup", real_png(), "text/html", 415, "", ""},
        {"gif", "GIF89a" + std::string(50, 'g'), "image/gif", 415, "", ""},
        {"empty", "", "image/png", 400, "", ""},
        {"over 5 MB", png_bytes + std::string(5 * 1024 * 1024, 'x'), "image/png", 413, "", ""},
        {"far over the body limit", png_bytes + std::string(8 * 1024 * 1024, 'x'), "image/png", 413,
         "", ""},
    };
    for (const auto& c : cases) {
        auto before = layout_avatar(client);
        auto reply = send_photo(client, c.bytes, c.declared_type);
        // Stops the test on a wrong status, since the lines below read fields that only the
        // expected kind of reply carries.
        ASSERT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        if (c.status != 200) {
            EXPECT_FALSE(reply.json().at("error").as_string().empty()) << c.name;
            EXPECT_EQ(layout_avatar(client), before) << c.name << " changed the photo";
            continue;
        }
        std::string url(reply.json().at("avatarUrl").as_string());
        EXPECT_TRUE(url.starts_with("/api/avatars/") && url.ends_with(c.suffix)) << url;
        EXPECT_EQ(layout_avatar(client), url);
        auto shown = client.get(url);
        ASSERT_EQ(shown.status, 200) << c.name;
        // Photos are decoded as a check but stored as sent, so the bytes must match exactly.
        // Comparing inside EXPECT_TRUE keeps a failure from printing a whole binary picture.
        EXPECT_TRUE(shown.body == c.bytes) << c.name;
        EXPECT_EQ(shown.header("content-type").value_or(""), c.content_type);
        EXPECT_EQ(shown.header("x-content-type-options").value_or(""), "nosniff");
    }
    // Under any field name but "file" the part is skipped, so the form counts as having no photo.
    auto no_file = send_photo(client, png_bytes, "image/png", "photo");
    EXPECT_EQ(no_file.status, 400);
    auto anonymous = server->client();
    EXPECT_EQ(send_photo(anonymous, png_bytes, "image/png").status, 401);
    EXPECT_EQ(anonymous.del("/api/settings/account/profile/avatar").status, 401);
}

// The sizes must come from the header without decoding: claimed_png holds only a few rows of data
// and must still report 60000 x 60000. The PNG cut at 20 bytes ends after signature (8), chunk
// length (4), chunk type (4) and width (4), so the height is missing and no size may be given.
TEST(PhotoCheck, SizeReadFromTheHeaderAlone) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string_view extension;
        std::int64_t width; // 0 when unreadable
        std::int64_t height;
    } cases[] = {
        {"png", real_png(), "png", 64, 48},
        {"jpeg", real_jpeg(), "jpg", 64, 48},
        {"webp", real_webp(), "webp", 64, 48},
        {"png claiming a gigapixel", claimed_png(60000, 60000), "png", 60000, 60000},
        {"jpeg claiming a gigapixel", claimed_jpeg(60000, 60000), "jpg", 60000, 60000},
        {"png cut inside its header", real_png().substr(0, 20), "png", 0, 0},
        {"jpeg cut before its frame header", real_jpeg().substr(0, 40), "jpg", 0, 0},
        {"png signature and noise", png_bytes, "png", 0, 0},
        {"jpeg signature and noise", jpeg_bytes, "jpg", 0, 0},
        {"webp signature and noise", webp_bytes, "webp", 0, 0},
    };
    for (const auto& c : cases) {
        auto kind = accounts::image_kind(c.bytes);
        // Has to be an ASSERT: the next line dereferences `kind`.
        ASSERT_TRUE(kind && kind->extension == c.extension) << c.name;
        auto size = accounts::declared_photo_size(c.bytes, *kind);
        EXPECT_EQ(size ? size->width : 0, c.width) << c.name;
        EXPECT_EQ(size ? size->height : 0, c.height) << c.name;
    }
}

// Pins both limits at their edges. A side may be 1 to 16384 pixels, and the area may reach 40
// million: 8000 x 5000 is exactly that and passes, 8000 x 5001 is 40,008,000 and does not. The
// width 4294967295 is the largest a 32-bit header field can hold, which is why the sizes are
// 64-bit.
TEST(PhotoCheck, SizeLimits) {
    struct Case {
        std::int64_t width;
        std::int64_t height;
        bool acceptable;
    } cases[] = {
        {1, 1, true},          {16384, 1, true},       {16385, 1, false}, {1, 16385, false},
        {8000, 5000, true},    {8000, 5001, false},    {0, 10, false},    {10, 0, false},
        {60000, 60000, false}, {4294967295, 1, false},
    };
    for (const auto& c : cases) {
        auto problem = accounts::photo_size_problem({c.width, c.height});
        EXPECT_EQ(!problem, c.acceptable) << c.width << " x " << c.height;
    }
}

// Sends photos whose first bytes pass image_kind, so the refusals come from the check in the parse
// worker. All are declared as image/png, JPEG and WebP too, because the declared type only has to
// be an acceptable one and need not match the bytes.
TEST_F(AvatarApi, PhotosAreDecodedBeforeTheyAreKept) {
    auto client = server->client();
    ASSERT_EQ(client.login("contracts@ostrel.test").status, 200);
    // The 20000 x 10 picture has just 200,000 pixels, so it is its width, over 16384, that gets it
    // refused and not its area.
    struct Case {
        std::string name;
        std::string bytes;
        int status;
        std::string error; // part of the refusal
    } cases[] = {
        {"png claiming 60000 x 60000", claimed_png(60000, 60000), 400, "too large"},
        {"png wider than any screen", claimed_png(20000, 10), 400, "too large"},
        {"jpeg claiming 60000 x 60000", claimed_jpeg(60000, 60000), 400, "too large"},
        {"png signature and noise", png_bytes, 400, "could not be read"},
        {"jpeg signature and noise", jpeg_bytes, 400, "could not be read"},
        {"webp signature and noise", webp_bytes, 400, "could not be read"},
        {"png cut short", real_png().substr(0, real_png().size() / 2), 400, "could not be read"},
        {"a real black png of 2000 x 1500", black_png(2000, 1500), 200, ""},
    };
    for (const auto& c : cases) {
        auto before = layout_avatar(client);
        // The address alone would not show a file written and then forgotten, so the files are
        // counted as well.
        auto files_before = stored_avatar_files(*server);
        auto reply = send_photo(client, c.bytes, "image/png");
        ASSERT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        if (c.status == 200) {
            EXPECT_NE(layout_avatar(client), before) << c.name;
            continue;
        }
        auto error = std::string(reply.json().at("error").as_string());
        // Searched for as a part, because refused_photo puts its own sentence in front of the
        // worker's reason.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(layout_avatar(client), before) << c.name << " changed the photo";
        EXPECT_EQ(stored_avatar_files(*server), files_before) << c.name << " left bytes behind";
    }
    // Refusals are the photo's own fault: the server is well and takes the next one.
    EXPECT_EQ(send_photo(client, real_jpeg(), "image/jpeg").status, 200);
}

// Follows one account through upload, replacement and removal, checking at each step both what the
// addresses answer and how many files are stored.
TEST_F(AvatarApi, ReplaceAndRemoveLeaveNoOldBytesOrAddresses) {
    auto client = server->client();
    ASSERT_EQ(client.login("norights@ostrel.test").status, 200);
    auto first =
        std::string(send_photo(client, real_png(), "image/png").json().at("avatarUrl").as_string());
    // Taken after the first upload, so it already includes that photo. A replacement writes one
    // file and deletes one, leaving the count equal; the removal further down brings it to one
    // less.
    auto files_before = stored_avatar_files(*server);
    auto second = std::string(
        send_photo(client, real_webp(), "image/webp").json().at("avatarUrl").as_string());
    EXPECT_NE(first, second);
    // The old address still names the right user, but its object id no longer matches the record,
    // which now holds the second photo's.
    EXPECT_EQ(client.get(first).status, 404);
    EXPECT_EQ(client.get(second).status, 200);
    EXPECT_EQ(stored_avatar_files(*server), files_before)
        << "the replaced photo's bytes stay behind";

    // The address is exact: another object id or another name answers nothing.
    auto base = second.substr(0, second.rfind('/'));
    // The right object id with the wrong extension: the current photo is a WebP, so only
    // avatar.webp is answered.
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
    auto url = std::string(
        send_photo(owner, real_jpeg(), "image/jpeg").json().at("avatarUrl").as_string());

    auto other = server->client();
    ASSERT_EQ(other.login("admin@ostrel.test").status, 200);
    // The calls act on the caller's own photo only, whatever the other user sends.
    EXPECT_EQ(other.del("/api/settings/account/profile/avatar").status, 200);
    // Gives the second user a photo of their own, so that the next removal has something to delete
    // and it shows whose photo went.
    auto own =
        std::string(send_photo(other, real_png(), "image/png").json().at("avatarUrl").as_string());
    // "/api/avatars/" is 13 characters long, so this cuts the owner's user id out of the address,
    // up to the next slash. The removal takes its user from the session and ignores the parameter.
    EXPECT_EQ(other
                  .del("/api/settings/account/profile/avatar?userId=" +
                       url.substr(13, url.find('/', 13) - 13))
                  .status,
              200);
    // The caller's own photo is gone, while the checks at the end find the owner's untouched.
    EXPECT_EQ(other.get(own).status, 404);
    // A photo's address has only a GET route, so the method is refused whoever asks.
    EXPECT_EQ(other.request("DELETE", url).status, 405);

    auto shown = owner.get(url);
    EXPECT_EQ(shown.status, 200);
    EXPECT_TRUE(shown.body == real_jpeg());
    EXPECT_EQ(layout_avatar(owner), url);
}

// Checks the viewing rule for profile photos, organisation logos and project logos in one table:
// those who share a place with the owner see the picture, a stranger gets the same 404 as for a
// missing one, and a visitor with no session gets 401.
TEST_F(AvatarApi, PicturesAreShownOnlyToThoseWhoShareAPlaceWithTheirOwner) {
    const auto ids = server->demo();
    // The helpers use EXPECT because gtest's ASSERT macros return without a value, which a lambda
    // that returns a client or a string can't do.
    auto signed_in = [](std::string_view email) {
        auto client = server->client();
        EXPECT_EQ(client.login(email).status, 200) << email;
        return client;
    };
    // A new member of `organisation`, signed in through the link of their welcome mail.
    auto member_of = [](Client& adder, const std::string& organisation, const std::string& email) {
        auto made =
            adder.post("/api/directory/organisations/" + organisation + "/users/add-or-create",
                       json::object{{"email", email}, {"firstName", "Pic"}});
        EXPECT_EQ(made.status, 200) << made.body;
        auto text = std::string(server->latest_mail(email).at("text").as_string());
        // The token runs from just after "token=" (6 characters) to the next space or line break.
        // With the match at 10 and a line break at 48 it starts at 16 and is 48 - 10 - 6 = 32
        // characters long.
        auto at = text.find("token=");
        EXPECT_NE(at, std::string::npos) << text;
        auto client = server->client();
        // No login follows, so confirming the new password is also what signs this client in.
        auto confirmed = client.post(
            "/api/auth/reset-password/confirm",
            json::object{{"token", text.substr(at + 6, text.find_first_of("\n ", at) - at - 6)},
                         {"password", "Picture-pass-1!"},
                         {"confirmPassword", "Picture-pass-1!"}});
        EXPECT_EQ(confirmed.status, 200) << confirmed.body;
        return client;
    };
    auto upload_image = [](Client& client, const std::string& target) {
        std::string boundary = "----ostrel-image";
        auto reply = client.request(
            "POST", target,
            "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.png\"\r\n"
                "Content-Type: image/png\r\n\r\n" +
                real_png() + "\r\n--" + boundary + "--\r\n",
            {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return std::string(reply.json().at("imageUrl").as_string());
    };

    // Gina: Kestrel, in Riverside. Harbour owns both projects; Kestrel takes part in Riverside.
    auto guest = signed_in("guest@ostrel.test");
    auto admin = signed_in("admin@ostrel.test");
    auto contracts = signed_in("contracts@ostrel.test");
    auto kestrel_desk = member_of(guest, ids.kestrel, "kestrel-desk@ostrel.test");
    auto harbour_only = member_of(admin, ids.harbour, "harbour-only@ostrel.test");
    auto anonymous = server->client();

    // All three pictures are uploaded from real_png, so a single comparison at the end serves
    // every case that expects 200.
    auto photo =
        std::string(send_photo(guest, real_png(), "image/png").json().at("avatarUrl").as_string());
    auto kestrel_logo =
        upload_image(guest, "/api/organisations/image?organisationId=" + ids.kestrel);
    auto northgate_logo =
        upload_image(admin, "/api/projects/image?projectId=" + ids.northgate + "&type=logo");
    auto admin_id =
        std::string(admin.get("/api/layout").json().at("user").as_object().at("id").as_string());
    // Swaps one part of an address, counted between slashes. The leading slash makes part 0 empty,
    // so in "/api/avatars/U/O/avatar.png" part 3 is the user id and part 4 the object id. `index`
    // must lie within the address.
    auto replace_segment = [](const std::string& url, int index, const std::string& with) {
        std::vector<std::string> parts;
        // `to` starts at 0 only to enter the loop; it becomes npos once the last part has been
        // taken, and that ends it.
        for (std::size_t from = 0, to = 0; to != std::string::npos; from = to + 1) {
            to = url.find('/', from);
            parts.push_back(url.substr(from, to == std::string::npos ? to : to - from));
        }
        parts[static_cast<std::size_t>(index)] = with;
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // No slash goes before part 0, which is empty, so the joined address again starts with
            // exactly one.
            out += (i ? "/" : "") + parts[i];
        }
        return out;
    };

    // Under another user's id the guest asks for someone they may see, since the two share a
    // project. The 404 there comes from the object id not being that user's, not from the sharing
    // rule.
    struct Case {
        const char* what;
        // A pointer, so that several cases use the same signed-in client.
        Client* viewer;
        std::string url;
        int status;
    } cases[] = {
        {"the owner's own photo", &guest, photo, 200},
        {"photo, sharer of a project", &admin, photo, 200},
        {"photo, sharer of an organisation", &kestrel_desk, photo, 200},
        {"photo, stranger of another tenant", &harbour_only, photo, 404},
        {"photo, no session", &anonymous, photo, 401},
        {"photo under another user's id", &guest, replace_segment(photo, 3, admin_id), 404},
        {"photo, unknown object id", &admin, replace_segment(photo, 4, "not-a-photo"), 404},
        {"logo, member", &kestrel_desk, kestrel_logo, 200},
        {"logo, sharer of a project it takes part in", &admin, kestrel_logo, 200},
        {"logo, stranger of another tenant", &harbour_only, kestrel_logo, 404},
        {"logo, unknown file id", &guest, replace_segment(kestrel_logo, 4, "unknown"), 404},
        {"logo under another organisation", &guest, replace_segment(kestrel_logo, 3, ids.harbour),
         404},
        {"project logo, sharer of the project", &contracts, northgate_logo, 200},
        {"project logo, member of its organisation", &harbour_only, northgate_logo, 200},
        {"project logo, another tenant outside it", &guest, northgate_logo, 404},
        {"project logo, its tenant's stranger", &kestrel_desk, northgate_logo, 404},
    };
    for (auto& c : cases) {
        auto reply = c.viewer->get(c.url);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << c.url;
        if (c.status == 200) {
            EXPECT_TRUE(reply.body == real_png()) << c.what;
        }
    }
}

} // namespace
} // namespace ostrel::testing
