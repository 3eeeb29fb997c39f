/*
 * Feeds hand-written bodies to MultipartParser and compares the parts and contents its callbacks
 * report. One body is fed in several chunk sizes to show that splits do not change the result; the
 * other tests cover an empty file, refused and truncated input, and reading the boundary from a
 * Content-Type.
 */
#include "core/multipart.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// bodies[i] holds the content of parts[i]: on_part_begin grows both, and on_data appends to the
// last body.
struct Collected {
    std::vector<PartHeaders> parts;
    std::vector<std::string> bodies;
};

// The callbacks keep a reference to `out`, so it must outlive the parser.
MultipartParser::Callbacks collect(Collected& out) {
    return {[&](const PartHeaders& h) {
                out.parts.push_back(h);
                out.bodies.emplace_back();
                return true;
            },
            [&](std::string_view data) {
                out.bodies.back().append(data);
                return true;
            },
            [] { return true; }};
}

// The file content holds near misses of the delimiter, such as "\r\n--Xy" followed by other bytes,
// and starts with a CRLF of its own. The text before the first boundary and after the last must
// leave no trace.
const std::string body =
    "preamble\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
    "hello\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"file\"; filename=\"plan \\\"A\\\"; rev.pdf\"\r\n"
    "Content-Type: application/pdf\r\n\r\n"
    "\r\n--XyNot-a-boundary\r\n--Xy\r\nbytes\r\n"
    "--XyZ--\r\nepilogue";

TEST(Multipart, ParsesTheSameWhateverTheChunking) {
    // A chunk of 1 splits the delimiter at each of its positions; body.size() delivers everything
    // in one feed.
    for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7),
                              std::size_t(64), body.size()}) {
        Collected out;
        MultipartParser parser("XyZ", collect(out));
        for (std::size_t at = 0; at < body.size(); at += chunk) {
            // With small chunks the epilogue arrives after the parser is done, and feed() must
            // still return true for it.
            ASSERT_TRUE(parser.feed(std::string_view(body).substr(at, chunk))) << parser.error();
        }
        ASSERT_TRUE(parser.finished()) << "chunk " << chunk;
        ASSERT_EQ(out.parts.size(), 2u);
        EXPECT_EQ(out.parts[0].name, "note");
        EXPECT_FALSE(out.parts[0].filename);
        EXPECT_EQ(out.bodies[0], "hello");
        EXPECT_EQ(out.parts[1].name, "file");
        EXPECT_EQ(out.parts[1].filename.value_or(""), "plan \"A\"; rev.pdf");
        EXPECT_EQ(out.parts[1].content_type, "application/pdf");
        EXPECT_EQ(out.bodies[1], "\r\n--XyNot-a-boundary\r\n--Xy\r\nbytes") << "chunk " << chunk;
    }
}

TEST(Multipart, EmptyFileAndExtendedFileName) {
    // There is no preamble, so the first boundary is found only through the CRLF the constructor
    // puts in pending_. The file is empty: the next delimiter follows the blank line directly.
    std::string text = "--b\r\nContent-Disposition: form-data; name=file; filename=\"x\"; "
                       "filename*=UTF-8''caf%C3%A9.txt\r\n\r\n\r\n--b--";
    Collected out;
    MultipartParser parser("b", collect(out));
    ASSERT_TRUE(parser.feed(text));
    ASSERT_TRUE(parser.finished());
    EXPECT_EQ(out.parts.at(0).filename.value_or(""), "caf\xC3\xA9.txt");
    EXPECT_EQ(out.bodies.at(0), "");
}

TEST(Multipart, RefusesMalformedInput) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"no disposition", "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n--b--"},
        {"header without colon", "--b\r\nbroken header\r\n\r\nx\r\n--b--"},
        {"junk after boundary", "--b junk\r\n"},
    };
    for (const auto& c : cases) {
        Collected out;
        MultipartParser parser("b", collect(out));
        // Input counts as refused when feed() returns false or the parser does not finish.
        EXPECT_FALSE(parser.feed(c.text) && parser.finished()) << c.name;
    }
    Collected out;
    MultipartParser truncated("b", collect(out));
    // Input that merely stops early is no error to feed(), since more could follow; finished() is
    // what tells the caller it was incomplete.
    EXPECT_TRUE(truncated.feed("--b\r\nContent-Disposition: form-data; name=file\r\n\r\nabc"));
    EXPECT_FALSE(truncated.finished());
}

TEST(Multipart, BoundaryFromContentType) {
    // The leading dashes belong to the boundary value and are kept.
    EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=----abc").value_or(""), "----abc");
    EXPECT_EQ(
        multipart_boundary("multipart/form-data; charset=utf-8; boundary=\"q b\"").value_or(""),
        "q b");
    EXPECT_FALSE(multipart_boundary("application/json"));
    EXPECT_FALSE(multipart_boundary("multipart/form-data"));
}

} // namespace
} // namespace ostrel
