// The request field readers: bounded text, checked numbers, and refusals as 400 replies.
#include "core/json.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Builds a request with just a body and its type, which is all the readers look at. The header
// name is in lower case, as Request holds names.
http::Request body(std::string text, std::string type = "application/json") {
    http::Request request;
    request.body = std::move(text);
    request.headers = {{"content-type", std::move(type)}};
    return request;
}

// The status a refused read answers with, or 0 when the read was accepted.
template <class Read> int refusal_of(Read read) {
    // Only a Refusal is turned into a status. Another exception type passes through and fails the
    // test, so it cannot be mistaken for a 400.
    try {
        read();
        return 0;
    } catch (const http::Refusal& refusal) {
        return refusal.response.status;
    }
}

TEST(JsonFields, MalformedBodiesAreRefused) {
    // nested(2) gives {"a":[[]]}. The outer object adds a level, so nested(20) is 21 deep and
    // stays under the cap of 32, while nested(100'000) must be refused without exhausting the
    // stack.
    auto nested = [](int depth) {
        return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    struct Case {
        std::string name;
        http::Request request;
        int status;
    } cases[] = {
        {"object", body(R"({"title":"Plan"})"), 0},
        {"empty body", body(""), 0},
        {"not JSON", body("{title"), 400},
        {"an array", body("[1,2]"), 400},
        {"invalid UTF-8", body("{\"title\":\"\xc3\x28\"}"), 400},
        {"shallow nesting", body(nested(20)), 0},
        {"deep nesting", body(nested(100'000)), 400},
        {"form", body("title=Plan&x=%C3%A9", "application/x-www-form-urlencoded"), 0},
        {"form, invalid UTF-8", body("title=%C3%28", "application/x-www-form-urlencoded"), 400},
    };
    for (auto& c : cases) {
        EXPECT_EQ(refusal_of([&] { read_fields(c.request); }), c.status) << c.name;
    }
}

TEST(JsonFields, TextIsCappedPerField) {
    // The long value is ten times the default limit, so it is refused by default and accepted only
    // when the caller raises the limit to its exact size.
    auto fields = read_fields(
        body(R"({"short":"abcd","long":")" + std::string(100'000, 'x') + R"(","number":42})"));
    EXPECT_EQ(field_text(fields, "short", 4), "abcd");
    EXPECT_EQ(refusal_of([&] { field_text(fields, "short", 3); }), 400);
    EXPECT_EQ(refusal_of([&] { field_text(fields, "long"); }), 400);
    EXPECT_EQ(field_text(fields, "long", 100'000).size(), 100'000u);
    EXPECT_EQ(field_text(fields, "number"), "42");
    EXPECT_EQ(optional_text(fields, "missing"), std::nullopt);
    // The refusal itself is checked above; this looks at the message, which must name the field.
    try {
        field_text(fields, "long");
    } catch (const http::Refusal& refusal) {
        EXPECT_NE(refusal.response.body.find("long is too long"), std::string::npos);
    }
}

TEST(JsonFields, NumbersAreRangeCheckedBeforeConversion) {
    // The literals join into one object that covers each way a number can arrive. "big" is the
    // largest uint64, "huge" and "fraction" are doubles, and "far" is a string of 20 digits, too
    // many for int64, so it is refused rather than replaced by the fallback.
    auto fields = read_fields(body(R"({"small":5,"negative":-3,"big":18446744073709551615,)"
                                   R"("huge":1e300,"fraction":2.5,"whole":7.0,"text":"12",)"
                                   R"("words":"twelve","far":"99999999999999999999"})"));
    struct Case {
        const char* name;
        std::int64_t min;
        std::int64_t max;
        std::int64_t value; // when accepted
        int status;
    } cases[] = {
        {"small", 0, 10, 5, 0},
        {"small", 6, 10, 0, 400},
        {"negative", 0, 10, 0, 400},
        {"negative", -10, 10, -3, 0},
        {"big", 0, std::numeric_limits<std::int64_t>::max(), 0, 400},
        {"huge", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
         0, 400},
        {"fraction", 0, 10, 0, 400},
        {"whole", 0, 10, 7, 0},
        {"text", 0, 10, 0, 400},
        {"text", 0, 20, 12, 0},
        {"words", 0, 10, -1, 0}, // not a number at all: the fallback
        {"far", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
         0, 400},
        {"missing", 0, 10, -1, 0},
    };
    for (const auto& c : cases) {
        std::int64_t read = 0;
        // The value is stored from inside the lambda because refusal_of drops what the read
        // returns. The fallback of -1 lies outside the [0, 10] used for "words" and "missing",
        // which shows that it is returned without a range check.
        EXPECT_EQ(refusal_of([&] { read = field_integer(fields, c.name, -1, c.min, c.max); }),
                  c.status)
            << c.name << " in [" << c.min << ", " << c.max << "]";
        if (c.status == 0) {
            EXPECT_EQ(read, c.value) << c.name;
        }
    }
}

} // namespace
} // namespace ostrel
