// Client text checked in the core: media types, UTF-8, header values, forwarded addresses.
#include "core/http.hpp"
#include "core/input_text.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Each case pairs a given value with what should be kept. Refused ones fall back to the generic
// type, and leading blanks are trimmed from an accepted one. The semicolon inside the quoted
// boundary must not start another parameter. The NUL case passes its length of 11, since a plain
// literal would end at the NUL and leave a valid "text/html". The last case is 305 bytes, over the
// 255 allowed.
TEST(ContentType, KeptOnlyWhenItIsAMediaType) {
    struct Case {
        std::string given;
        std::string kept;
    } cases[] = {
        {"application/pdf", "application/pdf"},
        {"text/plain; charset=utf-8", "text/plain; charset=utf-8"},
        {"multipart/mixed;boundary=\"a b;c\"", "multipart/mixed;boundary=\"a b;c\""},
        {"  image/svg+xml", "image/svg+xml"},
        {"application/vnd.ms-excel", "application/vnd.ms-excel"},
        {"", "application/octet-stream"},
        {"pdf", "application/octet-stream"},
        {"text/", "application/octet-stream"},
        {"/html", "application/octet-stream"},
        {"text/html\r\nSet-Cookie: a=b", "application/octet-stream"},
        {"text/html\nX: y", "application/octet-stream"},
        {std::string("text/html\0x", 11), "application/octet-stream"},
        {"text/html; charset=\"utf-8\r\n\"", "application/octet-stream"},
        {"text/html; charset=\"unterminated", "application/octet-stream"},
        {"text/html;", "application/octet-stream"},
        {"text/html; =x", "application/octet-stream"},
        {"text/html x", "application/octet-stream"},
        {"text/h\xc3\xa4ml", "application/octet-stream"},
        {"text/plain; name=\"caf\xc3\xa9\"", "application/octet-stream"},
        {"text/" + std::string(300, 'a'), "application/octet-stream"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe_content_type(c.given), c.kept) << c.given;
    }
}

// The cases sit on both sides of the limits: U+10FFFF passes while F4 90 80 80, the next code
// point, fails, and the empty string counts as valid.
TEST(Utf8, WellFormedOnly) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain ascii", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x97", true},
        {"", true},
        {"\x80", false},                 // a continuation byte alone
        {"\xc3", false},                 // cut short
        {"\xc3\x28", false},             // not followed by a continuation byte
        {"\xc0\xaf", false},             // overlong "/"
        {"\xe0\x80\xaf", false},         // overlong, three bytes
        {"\xed\xa0\x80", false},         // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", false},     // above U+10FFFF
        {"\xf8\x88\x80\x80\x80", false}, // five-byte form
        {"\xef\xbf\xbf", true},          // U+FFFF
        {"\xf4\x8f\xbf\xbf", true},      // U+10FFFF
    };
    for (const auto& c : cases) {
        // Printed through PrintToString because the failing text may itself be malformed; the
        // bytes then appear as escapes.
        EXPECT_EQ(valid_utf8(c.text), c.valid) << ::testing::PrintToString(c.text);
    }
}

// A refused value must throw and leave the headers as they were, for replacing and for adding
// alike.
TEST(Headers, ValuesThatCouldEndTheHeaderAreRefused) {
    http::Response response;
    response.set_header("X-Name", "fine value");
    // The string holding a NUL is given its length of 3 so that the NUL is part of the value. The
    // last one is a single byte over the limit.
    for (const std::string& bad :
         {std::string("a\r\nSet-Cookie: x=1"), std::string("a\nb"), std::string("a\rb"),
          std::string("a\0b", 3), std::string(http::max_header_value + 1, 'a')}) {
        EXPECT_THROW(response.set_header("X-Name", bad), std::invalid_argument);
        EXPECT_THROW(response.add_header("Set-Cookie", bad), std::invalid_argument);
    }
    // Names go through the same check as values, since a line break in either would end the
    // header.
    EXPECT_THROW(response.set_header("X-Bad:\r\nName", "v"), std::invalid_argument);
    // Still the first value after all the refused ones, and found although the name is asked for
    // in another case.
    EXPECT_EQ(response.header("x-name").value_or(""), "fine value");
    // Exactly max_header_value bytes is allowed, so the limit is inclusive; a throw here would
    // fail the test.
    response.set_header("X-Name", std::string(http::max_header_value, 'a'));
}

// The peer must equal the trusted address before either header counts; an empty trusted address
// matches no peer here. From the trusted proxy, a value that is no address leaves the peer's own
// in place, and an unknown scheme such as "ftp" leaves secure false. In "http, https" the last
// scheme decides, as the last address does.
TEST(Forwarded, BelievedFromTheTrustedProxyOnly) {
    struct Case {
        std::string peer;
        std::string trusted;
        std::string forwarded_for;
        std::string proto;
        std::string address;
        bool secure;
    } cases[] = {
        {"10.0.0.1", "10.0.0.1", "203.0.113.9", "https", "203.0.113.9", true},
        // The last entry is what the proxy saw; earlier ones are the client's own say-so.
        {"10.0.0.1", "10.0.0.1", "1.1.1.1, 203.0.113.9", "http, https", "203.0.113.9", true},
        {"10.0.0.1", "10.0.0.1", "2001:db8::7", "http", "2001:db8::7", false},
        {"10.0.0.1", "10.0.0.1", "not an address", "ftp", "10.0.0.1", false},
        {"10.0.0.2", "10.0.0.1", "203.0.113.9", "https", "10.0.0.2", false},
        {"10.0.0.1", "", "203.0.113.9", "https", "10.0.0.1", false},
    };
    for (const auto& c : cases) {
        http::Request request;
        request.remote_address = c.peer;
        // Names are written in lower case because that is how Request holds them.
        request.headers = {{"x-forwarded-for", c.forwarded_for}, {"x-forwarded-proto", c.proto}};
        http::apply_forwarded(request, c.trusted);
        EXPECT_EQ(request.remote_address, c.address) << c.peer << " " << c.forwarded_for;
        EXPECT_EQ(request.secure, c.secure) << c.peer << " " << c.proto;
    }
}

} // namespace
} // namespace ostrel
