// libFuzzer target: what a request carries before any handler runs: the path through the
// router, the query string, JSON or form fields, cookies and storage keys.
#include "core/json.hpp"
#include "core/object_key.hpp"
#include "core/router.hpp"

#include <cstdint>

namespace {

// Cuts one input at the first newline into a request target and a body, then hands each piece to
// the code that reads it. The path goes through a router that is built on first use and kept for
// later inputs, the query through parse_query, and the body serves both as the fields and as the
// cookie header. Results are not compared with anything, so only a crash or an uncaught exception
// stops the run.
const ostrel::http::Router& router() {
    static ostrel::http::Router instance = [] {
        ostrel::http::Router r;
        auto ok = [](ostrel::http::Request&) { return ostrel::http::Response{}; };
        for (const char* pattern :
             {"/api/layout", "/api/project/{organisationId}/{projectId}/layout",
              "/api/organisation/{organisationId}/layout", "/api/files/storage/{key*}",
              "/api/files/parts/{uploadId}/{partNumber}", "/api/search"}) {
            r.add("GET", pattern, ok);
        }
        return r;
    }();
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto split = input.find('\n');
    auto target = input.substr(0, split);
    // Without a newline the whole input is the target. The test for npos matters, since npos + 1
    // wraps to 0 and would make the input its own body.
    auto body = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

    auto question = target.find('?');
    auto path = target.substr(0, question);
    if (auto match = router().match("GET", path)) {
        for (const auto& [name, value] : match->params) {
            ostrel::key_problem(value);
        }
    }
    router().knows_path(path);

    ostrel::http::Request request;
    if (question != std::string_view::npos) {
        request.query = ostrel::http::parse_query(target.substr(question + 1));
    }
    request.body = std::string(body);
    // The size's parity picks the format: 11 bytes are read as JSON, 12 as a form.
    request.headers.emplace_back("content-type", size % 2 ? "application/json"
                                                          : "application/x-www-form-urlencoded");
    request.headers.emplace_back("cookie", std::string(body.substr(0, 64)));
    try {
        auto fields = ostrel::read_fields(request);
        ostrel::field_text(fields, "email");
        ostrel::field_integer(fields, "fileSize");
        ostrel::field_flag(fields, "complete");
    } catch (const ostrel::http::Refusal&) {
        // a 400 for the client: the expected answer to malformed input
    }
    request.cookie("ostrel_session");
    ostrel::http::percent_decode(input, true);
    return 0;
}
