// Plain HTTP types shared by the server, the router and every handler. Nothing here
// includes Beast or Asio, so handlers compile quickly and can be tested without a socket.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {
struct Scope;
}

namespace ostrel::http {

using Headers = std::vector<std::pair<std::string, std::string>>;
using Params = std::map<std::string, std::string, std::less<>>;

struct Request {
    std::string method;
    std::string target;              // as received: path and query
    std::string path;                // raw (still percent-encoded) path
    Params query;                    // decoded query parameters; the last value of a name wins
    Headers headers;                 // names in lower case
    std::string body;                // small bodies are held in memory...
    std::filesystem::path body_file; // ...large ones are spooled here by the server
    std::uint64_t body_size = 0;
    std::uint64_t body_offset = 0;    // where in body_file the body starts (placed bodies)
    bool body_placed = false;         // body_file belongs to the route, not to the server's spool
    std::shared_ptr<void> body_claim; // held by a placed body until the request is done
    std::shared_ptr<void> precheck_hold; // what a precheck set aside, until the request is done
    std::string remote_address;
    bool secure = false;          // arrived over TLS
    Params params;                // path template parameters, decoded
    std::string route;            // the matched path template, for logs
    std::shared_ptr<Scope> scope; // what the route's declaration resolved to, once resolved

    std::optional<std::string_view> header(std::string_view name) const;
    std::optional<std::string_view> cookie(std::string_view name) const;
    std::string query_or(std::string_view name, std::string_view fallback = "") const;
    std::string param(std::string_view name) const;
};

struct Response;
// Hands over a reply that is finished later; callable from any thread, once.
using Finish = std::function<void(Response)>;

struct Response {
    int status = 200;
    Headers headers;
    std::string body;
    std::filesystem::path file; // when set, the file's bytes are the body
    bool remove_file = false;   // the file was made for this reply: removed once it is sent
    // When set, the handler has only started the work: the server calls this with a Finish
    // and replies with what it is given, so that slow work holds no handler thread.
    std::function<void(Finish)> later;

    // Both refuse (std::invalid_argument) a name or value that could end the header early:
    // CR, LF or NUL, or longer than max_header_value.
    void set_header(std::string name, std::string value);
    void add_header(std::string name, std::string value); // another of the same name (Set-Cookie)
    std::optional<std::string_view> header(std::string_view name) const;
};

inline constexpr std::size_t max_header_value = 8 * 1024;
bool header_value_safe(std::string_view value);

// Thrown by readers of client input deep inside a handler: the server answers with
// `response` (a 400 naming the field) instead of a 500.
struct Refusal : std::runtime_error {
    explicit Refusal(Response refusal)
        : std::runtime_error("refused: " + std::to_string(refusal.status)),
          response(std::move(refusal)) {}
    Response response;
};

using Handler = std::function<Response(Request&)>;

// A hook run on the headers alone, before the body is read, on a worker thread: it may refuse
// the request early (a bad signature on a 100 MiB part should not cost 100 MiB of reading),
// and it may keep what it resolved in the request for the handler.
using Precheck = std::function<std::optional<Response>(Request&)>;

enum class BodyMode { memory, spool };

// Where a spooled body should be written instead of a fresh spool file: a file of the route's
// own at an offset, so that bytes meant to end up there are written once. `claim` stays alive
// until the request is done, so a route can tell which of its places are being written.
struct BodyPlacement {
    std::filesystem::path file;
    std::uint64_t offset = 0;
    std::shared_ptr<void> claim;
};
// Asked with the headers alone; nullopt means "use the spool".
using Placer = std::function<std::optional<BodyPlacement>(const Request&)>;

// A reply whose work runs elsewhere: `start` is given the Finish to call when it is done.
Response deferred(std::function<void(Finish)> start);
Response text_response(int status, std::string body,
                       std::string content_type = "text/plain; charset=utf-8");
Response redirect(std::string location, int status = 302);

// Behind a reverse proxy every peer is the proxy: when the peer is `trusted_proxy`, the
// client's address and scheme are taken from the X-Forwarded-For (its last entry, the one the
// proxy itself saw) and X-Forwarded-Proto headers. From any other peer they are ignored.
void apply_forwarded(Request& request, std::string_view trusted_proxy);

std::string percent_decode(std::string_view text, bool plus_is_space = false);
std::string percent_encode(std::string_view text);
Params parse_query(std::string_view query);
std::string lower(std::string_view text);

} // namespace ostrel::http
