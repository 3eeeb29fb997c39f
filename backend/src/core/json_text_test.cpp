/*
 * Checks the JSON writers against Boost.JSON: strings must survive a parse unchanged, and the
 * object writer must produce one exact text.
 */
#include "core/json_text.hpp"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Whatever goes in must come back unchanged through a real JSON parser.
TEST(JsonText, StringsRoundTripThroughAParser) {
    // The explicit length of 14 keeps the bytes after the first NUL, which a plain literal
    // conversion would cut off. It also takes in the literal's terminator, so that text ends with
    // a second NUL.
    const std::string cases[] = {
        "",
        "plain",
        "quote \" and backslash \\",
        "new\nline\ttab\rreturn\bback\fform",
        std::string("nul \0 and \x01 \x1f", 14),
        "unicode: Ünïcödé – 東京",
        "trailing \\",
    };
    for (const auto& text : cases) {
        std::string out;
        json_text::append_string(out, text);
        auto parsed = boost::json::parse(out);
        ASSERT_TRUE(parsed.is_string()) << out;
        EXPECT_EQ(std::string(parsed.as_string()), text) << out;
    }
}

TEST(JsonText, ObjectWriterWritesMembersInOrder) {
    std::string out;
    json_text::ObjectWriter(out)
        .text("name", "A \"B\"")
        .nullable_text("missing", std::nullopt)
        .nullable_text("present", "x")
        .number("size", -42)
        .boolean("yes", true)
        .raw("list", "[1,2]")
        .close();
    // Comparing text rather than parsed values also pins the member order and the absence of
    // spaces.
    EXPECT_EQ(out, R"({"name":"A \"B\"","missing":null,"present":"x","size":-42,"yes":true,)"
                   R"("list":[1,2]})");
    EXPECT_NO_THROW((void)boost::json::parse(out));
}

} // namespace
} // namespace ostrel
