/*
 * Checks the binary framing between a client and RequestReader. A connection opens with a hello
 * that carries the shared secret; after it come requests, each a fixed header with sizes followed
 * by command, arguments and body with nothing in between. The reader is fed pieces of any length,
 * appends finished requests to a vector and returns false once the stream is broken, after which
 * it accepts nothing more. Response headers and the tokens used as secrets are tested on their
 * own.
 */
#include "socket_frame.hpp"
#include "token.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel::frame {
namespace {

// 64 characters with different halves, so that a change at either end can be made and noticed.
const std::string kSecret = std::string(32, 'a') + std::string(32, '7');

struct Sample {
    std::uint32_t call_id;
    std::uint64_t page_id;
    std::string command;
    std::string args;
    std::string body;
};

// Builds the bytes a client would send. The order has to be header, command, args, body, because
// the reader has only the sizes in the header to find where one part ends and the next begins.
std::string request_bytes(const Sample& s) {
    RequestHeader h;
    h.call_id = s.call_id;
    h.page_id = s.page_id;
    h.command_size = static_cast<std::uint32_t>(s.command.size());
    h.args_size = static_cast<std::uint32_t>(s.args.size());
    h.body_size = s.body.size();
    const auto head = encode(h);
    return std::string(head.begin(), head.end()) + s.command + s.args + s.body;
}

// A request without a body carries a null pointer rather than empty bytes, so null is mapped to an
// empty string for the comparison.
std::string body_of(const Request& r) {
    if (!r.body)
        return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(r.body, &size));
    return std::string(data, size);
}

// Feeds `stream` in pieces of `piece` bytes; the reader's verdict and what it produced.
bool feed_in_pieces(RequestReader& reader, const std::string& stream, std::size_t piece,
                    std::vector<Request>& out) {
    bool ok = true;
    for (std::size_t at = 0; at < stream.size() && ok; at += piece) {
        // Each piece is a fresh string that dies at the end of the round, so a reader that kept a
        // pointer into it instead of copying would produce wrong requests. The last piece may be
        // shorter.
        const std::string part = stream.substr(at, piece);
        ok = reader.feed(reinterpret_cast<const std::uint8_t*>(part.data()), part.size(), out);
    }
    return ok;
}

TEST(SocketFrame, RequestsSurviveAnyCutOfTheStream) {
    std::string every_byte;
    for (int i = 0; i < 256; ++i)
        every_byte += static_cast<char>(i);
    // Between them the samples cover the awkward values: ids that use the high bytes, a body with
    // each byte value twice, empty args with no body, and 100000 zero bytes.
    const std::vector<Sample> samples = {
        {7, 0x1122334455667788ull, "http.fetch", R"({"url":"http://x/"})", every_byte + every_byte},
        {8, 3, "http.fetch_read_body", "", ""},
        {0xfffffffeu, 1, "x", "", std::string(100'000, '\0')},
    };
    std::string stream = hello(kSecret);
    for (const auto& s : samples)
        stream += request_bytes(s);

    // One byte at a time cuts inside each field; 33 is one more than the 32-byte request header,
    // so cuts drift through header and data; the last size delivers the hello and all requests in
    // a single feed.
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{33}, std::size_t{4096}, stream.size()}) {
        SCOPED_TRACE(piece);
        RequestReader reader(kSecret);
        std::vector<Request> out;
        ASSERT_TRUE(feed_in_pieces(reader, stream, piece, out));
        ASSERT_EQ(out.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(out[i].call_id, samples[i].call_id);
            EXPECT_EQ(out[i].page_id, samples[i].page_id);
            EXPECT_EQ(out[i].command, samples[i].command);
            EXPECT_EQ(out[i].args, samples[i].args);
            EXPECT_EQ(body_of(out[i]), samples[i].body);
            // Holds in both directions: an empty body must be null, and a body with content must
            // not be.
            EXPECT_EQ(out[i].body == nullptr, samples[i].body.empty());
        }
    }
}

TEST(SocketFrame, AConnectionWithoutTheRightHelloIsRefusedBeforeAnyRequest) {
    std::string other_secret = kSecret;
    other_secret.back() = '8';
    const std::vector<std::pair<const char*, std::string>> hellos = {
        {"secret differs in its last character", hello(other_secret)},
        {"secret differs in its first character", hello("b" + kSecret.substr(1))},
        {"wrong magic", "OSTRLNK2" + kSecret},
        {"short secret, then a request's bytes",
         hello(kSecret.substr(0, 32)) + std::string(32, '\0')},
    };
    // This request is valid in itself, so a refusal below can only come from the greeting.
    const std::string request = request_bytes({1, 1, "app.name", "{}", ""});
    for (const auto& [name, greeting] : hellos) {
        SCOPED_TRACE(name);
        RequestReader reader(kSecret);
        std::vector<Request> out;
        // Pieces of 5 bytes split the greeting, so the reader has to collect it before it can
        // judge.
        EXPECT_FALSE(feed_in_pieces(reader, greeting + request, 5, out));
        EXPECT_TRUE(out.empty());
        // Once broken, it stays broken.
        EXPECT_FALSE(feed_in_pieces(reader, request, request.size(), out));
        EXPECT_TRUE(out.empty());
    }
}

// Each row breaks a single limit, by one where there is a maximum, and keeps the other fields
// acceptable. Only the hello and the header are sent, so the reader must refuse on the announced
// sizes, before any command, argument or body byte arrives.
TEST(SocketFrame, SizesOverTheLimitsBreakTheConnection) {
    const std::vector<std::pair<const char*, RequestHeader>> headers = {
        {"empty command", {1, 1, 0, 0, 0}},
        {"command too long", {1, 1, static_cast<std::uint32_t>(kMaxCommand + 1), 0, 0}},
        {"arguments too long", {1, 1, 4, static_cast<std::uint32_t>(kMaxArgs + 1), 0}},
        {"body too large", {1, 1, 4, 0, kMaxBody + 1}},
    };
    for (const auto& [name, header] : headers) {
        SCOPED_TRACE(name);
        RequestReader reader(kSecret);
        const auto head = encode(header);
        const std::string stream = hello(kSecret) + std::string(head.begin(), head.end());
        std::vector<Request> out;
        EXPECT_FALSE(feed_in_pieces(reader, stream, stream.size(), out));
        EXPECT_TRUE(out.empty());
    }
}

// The byte values show where each field lands. In a request, call_id is at offset 0, command_size
// at 4, page_id at 8, args_size at 16, four zero bytes at 20 and body_size at 24, which is not the
// order of the struct's members. In a response, the kind is at 4 and the size starts at 8.
TEST(SocketFrame, HeadersAreLittleEndianWhateverTheMachine) {
    const auto request = encode(RequestHeader{0x04030201u, 0x1817161514131211ull, 0x08070605u,
                                              0x0c0b0a09u, 0x2827262524232221ull});
    const std::vector<std::uint8_t> expected_request = {
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x11, 0x12, 0x13,
        0x14, 0x15, 0x16, 0x17, 0x18, 0x09, 0x0a, 0x0b, 0x0c, 0,    0,
        0,    0,    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28};
    EXPECT_EQ(std::vector<std::uint8_t>(request.begin(), request.end()), expected_request);

    const auto response = encode(ResponseHeader{0x04030201u, PayloadKind::Bytes, 0x0102});
    const std::vector<std::uint8_t> expected_response = {0x01, 0x02, 0x03, 0x04, 1, 0, 0, 0,
                                                         0x02, 0x01, 0,    0,    0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(response.begin(), response.end()), expected_response);
}

TEST(SocketFrame, ResponseHeadersDecodeOnlyKnownKindsWithinTheLimit) {
    for (auto kind : {PayloadKind::Json, PayloadKind::Bytes, PayloadKind::Error}) {
        const auto bytes = encode(ResponseHeader{42, kind, 8 * 1024 * 1024 + 1});
        const auto back = decode_response(bytes.data());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->call_id, 42u);
        EXPECT_EQ(back->kind, kind);
        EXPECT_EQ(back->size, 8u * 1024 * 1024 + 1);
    }
    auto unknown = encode(ResponseHeader{1, PayloadKind::Json, 1});
    // Byte 4 holds the kind. It is patched after encoding to get a value that no PayloadKind used
    // here has.
    unknown[4] = 3;
    EXPECT_FALSE(decode_response(unknown.data()));
    // One past the limit, with a valid kind, so the size alone causes the refusal.
    const auto oversized = encode(ResponseHeader{1, PayloadKind::Bytes, kMaxPayload + 1});
    EXPECT_FALSE(decode_response(oversized.data()));
}

TEST(Token, RandomTokensAreHexAndComparedWhole) {
    const std::string a = random_token();
    const std::string b = random_token();
    EXPECT_EQ(a.size(), kSecretSize);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(same_token(a, a));
    EXPECT_FALSE(same_token(a, b));
    // A matching start is not enough; the lengths must agree too.
    EXPECT_FALSE(same_token(a, a.substr(0, 63)));
    // Two empty tokens are equal as strings but must not match, or a secret that was never set
    // would let an empty one in.
    EXPECT_FALSE(same_token("", ""));
}

} // namespace
} // namespace ostrel::frame
