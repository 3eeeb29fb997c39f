// Which replies are gzipped, and that what goes out inflates back to the body.
#include "core/reply_compression.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

namespace ostrel::http {
namespace {

// Inflates in pieces of 16 KiB. Window bits of 15 + 16 accept the gzip wrapper only, so a bare
// zlib stream would fail here. Reaching Z_STREAM_END also means that the checksum and length in
// the gzip trailer matched; cut-off input ends the loop with another result and fails the check.
std::string gunzip(const std::string& data) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    std::string out;
    char buffer[1 << 14];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so the difference is what this round produced.
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    EXPECT_EQ(result, Z_STREAM_END);
    return out;
}

TEST(ReplyCompression, AcceptEncodingValues) {
    struct Case {
        const char* header;
        bool gzip;
    };
    // Besides plain listings, the cases cover upper case, weights, the wildcard, the x-gzip alias
    // with spaces around it, and an empty value, which allows nothing.
    const Case cases[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, GZIP;q=0.5", true},
        {"deflate, br", false},
        {"gzip;q=0", false},
        {"gzip; q=0.000, *", false}, // an explicit refusal beats the wildcard
        {"*", true},
        {"*;q=0", false},
        {"identity", false},
        {"", false},
        {" x-gzip ", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accepts_gzip(c.header), c.gzip) << c.header;
    }
}

// The name is in lower case, as compress_reply looks it up.
Request asking(std::string accept_encoding) {
    Request request;
    request.headers = {{"accept-encoding", std::move(accept_encoding)}};
    return request;
}

// Starts with a Content-Type and no other header, so a Vary or Content-Encoding found later comes
// from compress_reply unless the test set it.
Response reply(std::string type, std::string body) {
    Response response;
    response.set_header("Content-Type", std::move(type));
    response.body = std::move(body);
    return response;
}

TEST(ReplyCompression, LargeJsonIsGzippedAndInflatesBack) {
    std::string body = "[";
    for (int i = 0; i < 5000; ++i) {
        body += R"({"documentNumber":"RT-)" + std::to_string(i) + R"(","status":"Approved"},)";
    }
    // Overwrites the comma after the last object, which closes the array and leaves valid JSON of
    // about 244,000 bytes.
    body.back() = ']';
    auto response = reply("application/json", body);
    // An entry from elsewhere has to survive, with the new ones appended in the order they are
    // added.
    response.set_header("Vary", "Origin");
    compress_reply(asking("gzip, deflate"), response);
    EXPECT_EQ(response.header("Content-Encoding").value_or(""), "gzip");
    EXPECT_EQ(response.header("Vary").value_or(""),
              "Origin, Accept-Encoding, X-Ostrel-Accept-Packed");
    EXPECT_LT(response.body.size(), body.size() / 5);
    EXPECT_EQ(gunzip(response.body), body);
}

TEST(ReplyCompression, PackedJsonForPagesThatAskForIt) {
    // Not valid JSON, which does not matter: the Content-Type alone decides, and 8192 bytes are
    // above the minimum size.
    std::string body(8192, '[');
    // This request allows both forms, so the test also shows that packing wins over
    // Content-Encoding for JSON.
    auto request = asking("gzip");
    request.headers.emplace_back("x-ostrel-accept-packed", "gzip");
    auto response = reply("application/json", body);
    compress_reply(request, response);
    EXPECT_EQ(response.header("Content-Type").value_or(""), "application/gzip");
    EXPECT_EQ(response.header("X-Ostrel-Packed-Type").value_or(""), "application/json");
    EXPECT_FALSE(response.header("Content-Encoding")) << "the page inflates it, not the browser";
    EXPECT_EQ(gunzip(response.body), body);

    // Only JSON is packed; other text takes the usual road.
    auto page = reply("text/html", body);
    compress_reply(request, page);
    EXPECT_EQ(page.header("Content-Encoding").value_or(""), "gzip");
    EXPECT_EQ(page.header("Content-Type").value_or(""), "text/html");
}

// Each case stops compress_reply at a different check and expects an unchanged body. `varies`
// tells on which side of the Vary step the check lies: the first three replies have a type that
// can be compressed and are marked, while the last three return before that.
TEST(ReplyCompression, LeftAsTheyAre) {
    const std::string big(64 * 1024, 'x');
    struct Case {
        const char* name;
        Request request;
        Response response;
        bool varies;
    };
    Response file = reply("application/json", "");
    // Only has to be non-empty: compress_reply tests the path and does not open the file.
    file.file = "/tmp/some-file";
    Response encoded = reply("text/plain", big);
    // An encoding set beforehand must stay, and the body must not be compressed a second time.
    encoded.set_header("Content-Encoding", "br");
    Case cases[] = {
        {"client without gzip", asking("br"), reply("application/json", big), true},
        {"no Accept-Encoding", Request{}, reply("application/json", big), true},
        {"small body", asking("gzip"), reply("application/json", "{\"success\":true}"), true},
        {"already compressed type", asking("gzip"), reply("application/pdf", big), false},
        {"file body", asking("gzip"), file, false},
        {"already encoded", asking("gzip"), encoded, false},
    };
    for (auto& c : cases) {
        // A copy, because compress_reply works on the body in place.
        const auto before = c.response.body;
        compress_reply(c.request, c.response);
        EXPECT_EQ(c.response.body, before) << c.name;
        EXPECT_EQ(c.response.header("Vary").has_value(), c.varies) << c.name;
        // Leaves out the case that arrived with "br"; the other replies must not have gained an
        // encoding.
        if (!c.response.header("Content-Encoding").value_or("").starts_with("br")) {
            EXPECT_FALSE(c.response.header("Content-Encoding")) << c.name;
        }
    }
}

} // namespace
} // namespace ostrel::http
