// Hostile input against the real server: header-unsafe content types, malformed and oversized
// JSON, page-sized pattern fields and long title-block lines. The server answers each one and
// keeps serving.
#include "documents/test_support.hpp"

namespace ostrel::documents::test {
namespace {

class HostileInputApi : public DocumentsApi {
  protected:
    // Uploads with `content_type` given only as the storage call's own field.
    testing::Reply upload_as(const std::string& key, const std::string& content_type) {
        std::string boundary = "----hostile-test";
        std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x.html\""
                           "\r\nContent-Type: application/octet-stream\r\n\r\n<script>1</script>"
                           "\r\n--" +
                           boundary + "--\r\n";
        // Percent-encoding lets line breaks and the zero byte of the type travel inside the
        // request line as data. Sent raw, they would break the request before the server could
        // judge the type.
        auto target = "/api/files/storage?key=" + http::percent_encode(key) +
                      "&contentType=" + http::percent_encode(content_type) +
                      "&projectId=" + ids.riverside + "&organisationId=" + ids.harbour;
        return admin->request("POST", target, body,
                              {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    }

    // Called after a hostile request, so that a server that died or hung on it is noticed there
    // and not in a later test.
    void expect_serving() { EXPECT_EQ(server->client().get("/api/health").status, 200); }
};

TEST_F(HostileInputApi, ContentTypesThatCouldSplitTheReplyAreNotKept) {
    // The rows cover a CR LF, a bare LF, a zero byte, a text without a slash and an overlong
    // parameter, each replaced by the generic type. The last row shows that an ordinary type keeps
    // its charset. The zero-byte row gives its length, 9 + 1 + 12 = 22, because a plain literal
    // would end at the zero.
    struct Case {
        std::string given;
        std::string served;
    } cases[] = {
        {"text/html\r\nSet-Cookie: planted=1", "application/octet-stream"},
        {"text/html\nX-Planted: 1", "application/octet-stream"},
        {std::string("text/html\0X-Planted: 1", 22), "application/octet-stream"},
        {"no type at all", "application/octet-stream"},
        {"image/png; name=\"" + std::string(400, 'a') + "\"", "application/octet-stream"},
        {"text/plain; charset=utf-8", "text/plain; charset=utf-8"},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto key = "documents/hostile-" + std::to_string(++n) + ".html";
        auto stored = upload_as(key, c.given);
        ASSERT_EQ(stored.status, 200) << stored.body;
        EXPECT_EQ(stored.json()["contentType"].as_string(), c.served);
        auto read = admin->get("/api/files/storage/" + key);
        ASSERT_EQ(read.status, 200);
        // The type is checked twice, in the upload's answer and here in the header of the
        // download, where a line break would do its damage.
        EXPECT_EQ(read.header("content-type").value_or(""), c.served);
        EXPECT_FALSE(read.header("x-planted")) << c.given;
        EXPECT_EQ(admin->cookies().count("planted"), 0u) << c.given;
    }
    expect_serving();
}

TEST_F(HostileInputApi, MalformedAndOversizedRequestsAreRefused) {
    // The document holds a real number, A-101, so the one accepted request at the end of the cases
    // has something to find.
    auto id = create("plan.pdf", tiny_pdf({{{100, 300, "DRAWING NO: A-101"}}}));
    auto process = "/api/documents/" + id + "/process";
    auto pattern = [](std::string example) {
        return json::serialize(
            json::object{{"patterns", json::object{{"documentNumberExample", example}}}});
    };
    auto nested = std::string(50'000, '[') + std::string(50'000, ']');
    // Each refused body fails for a different reason: 2 << 20 is 2,097,152 characters and over the
    // size limit, and \xc3 opens a two-byte UTF-8 sequence that \x28 does not continue. The last
    // body is well formed and shows that the route still works after the others.
    struct Case {
        std::string name;
        std::string body;
        int status;
    } cases[] = {
        {"a body over the route's limit", "{\"x\":\"" + std::string(2 << 20, 'a') + "\"}", 413},
        {"deeply nested JSON", "{\"patterns\":" + nested + "}", 400},
        {"invalid UTF-8", "{\"patterns\":{\"discipline\":\"\xc3\x28\"}}", 400},
        {"not an object", "[\"patterns\"]", 400},
        {"a 100,000-character pattern", pattern(std::string(100'000, 'A')), 400},
        {"a 150,000-character pattern of shapes", pattern(std::string(150'000, '-')), 400},
        {"a fitting pattern", pattern("A-999"), 200},
    };
    for (const auto& c : cases) {
        auto reply =
            admin->request("POST", process, c.body, {{"Content-Type", "application/json"}});
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.substr(0, 200);
        // The type is tested before the value is read, because as_bool throws on anything but a
        // boolean. A missing "success" therefore counts as false.
        EXPECT_EQ(reply.json()["success"].is_bool() && reply.json()["success"].as_bool(),
                  c.status == 200)
            << c.name;
        expect_serving();
    }
    // The accepted pattern A-999 is only an example of the shape. The stored number is the one
    // printed in the document.
    EXPECT_EQ(form(id).at("documentNumber"), "A-101");
}

TEST_F(HostileInputApi, OneLineAndLongLineTitleBlocksAreRead) {
    // All three details sit in one piece of text with no colons, so each value has to end where
    // the next label starts: the number before REV, the revision before TITLE.
    auto one_line = create(
        "one-line.pdf", tiny_pdf({{{60, 60, "DRAWING No. A-101 REV B TITLE Ground Floor Plan"}}}));
    auto reply = admin->post("/api/documents/" + one_line + "/process", json::object{});
    ASSERT_EQ(reply.status, 200) << reply.body;
    auto data = reply.json()["data"].as_object();
    EXPECT_EQ(data["documentNumber"], "A-101");
    EXPECT_EQ(data["revision"], "B");
    EXPECT_EQ(data["title"], "Ground Floor Plan");
    EXPECT_EQ(reply.json()["nothingFound"], false);

    // The 18-character piece is repeated 3,334 times, giving 60,012 characters. Nested repeats and
    // thousands of REV labels would make a backtracking search very slow, while the real details
    // stand in two short lines that must still be found.
    std::string filler;
    while (filler.size() < 60'000) {
        filler += "((((a)*)*)*)* REV ";
    }
    auto long_line = create(
        "long-line.pdf",
        tiny_pdf({{{10, 500, filler}, {500, 100, "DRAWING NO: S-204"}, {500, 80, "REV: C"}}}));
    reply = admin->post("/api/documents/" + long_line + "/process", json::object{});
    ASSERT_EQ(reply.status, 200) << reply.body.substr(0, 300);
    EXPECT_EQ(reply.json()["data"].as_object()["documentNumber"], "S-204");
    expect_serving();
}

// Finding no details is not an error: the reply is a 200 with an empty data object, and the flag
// and message tell the user why no field was filled.
TEST_F(HostileInputApi, ReadingNothingSaysSo) {
    auto blank = create("minutes.pdf", tiny_pdf({{{100, 300, "meeting minutes, all present"}}}));
    auto reply = admin->post("/api/documents/" + blank + "/process", json::object{});
    ASSERT_EQ(reply.status, 200) << reply.body;
    auto body = reply.json();
    EXPECT_EQ(body["nothingFound"], true);
    EXPECT_EQ(body["message"], "No title block details were found in this document");
    EXPECT_TRUE(body["data"].as_object().empty());
}

} // namespace
} // namespace ostrel::documents::test
