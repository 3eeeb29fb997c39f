// The one translation unit that includes Beast and Asio (see server.hpp).
#include "core/server.hpp"

#include "core/page_policy.hpp"
#include "core/reply_compression.hpp"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace ostrel::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// Makes an awaited operation hand back its error code as the first tuple element instead of
// throwing, so the loops below can test it and end the connection quietly.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
// Size of the buffer allocated for each spooled body, and so the most that a single read or write
// of it handles.
constexpr std::size_t spool_chunk = 1024 * 1024;

using Deadline = std::chrono::steady_clock::time_point;

// Spooled bodies in flight per client address, so that one client cannot hold every disk
// write and worker at once.
class SpoolCounts {
  public:
    // Checks and counts under one lock, so two uploads starting together cannot both take a
    // client's last place. With a limit of 2, the third claim returns false and leaves the count
    // at 2.
    bool claim(const std::string& client, int limit) {
        std::lock_guard lock(mutex_);
        int& count = counts_[client];
        if (count >= limit) {
            return false;
        }
        ++count;
        return true;
    }
    void release(const std::string& client) {
        std::lock_guard lock(mutex_);
        // Dropping an entry that reaches zero keeps the map from growing with every address that
        // ever uploaded.
        if (auto found = counts_.find(client); found != counts_.end() && --found->second <= 0) {
            counts_.erase(found);
        }
    }

  private:
    std::mutex mutex_;
    std::unordered_map<std::string, int> counts_;
};

// Holds one place in SpoolCounts for as long as it lives. A claim that was refused releases
// nothing, or it would give away a place held by another upload. The counts must outlive it.
class SpoolClaim {
  public:
    SpoolClaim(SpoolCounts& counts, std::string client, int limit)
        : counts_(counts), client_(std::move(client)), held_(counts.claim(client_, limit)) {}
    ~SpoolClaim() {
        if (held_) {
            counts_.release(client_);
        }
    }
    SpoolClaim(const SpoolClaim&) = delete;
    SpoolClaim& operator=(const SpoolClaim&) = delete;
    bool held() const { return held_; }

  private:
    SpoolCounts& counts_;
    // Must stay declared before held_: members are initialised in declaration order, and the claim
    // reads this name.
    std::string client_;
    bool held_;
};

// Whether deferred replies can still be delivered: not once the server has stopped running.
struct LaterGate {
    // Guards `open`, and is held while a reply is posted, so the gate cannot close between the
    // check and the post.
    std::mutex mutex;
    bool open = true;
};

// Shared by every connection and living in run_server's frame. The options and the router are
// references, so the caller keeps them alive until run_server returns. The atomics are there
// because several I/O threads touch them.
struct ServerState {
    const ServerOptions& options;
    const Router& router;
    asio::thread_pool workers;
    std::atomic<int> active_requests{0};
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> spool_counter{0};
    // Held by shared pointer because deferred work may keep its callback, and with it the gate,
    // after this state is gone.
    std::shared_ptr<LaterGate> later_gate = std::make_shared<LaterGate>();
    SpoolCounts spools;

    ServerState(const ServerOptions& o, const Router& r)
        : options(o), router(r), workers(static_cast<std::size_t>(std::max(1, o.workers))) {}

    void error(const std::string& message) const {
        if (options.log_error) {
            options.log_error(message);
        }
    }
};

// Counts a request as active for the length of a scope, so that early returns and exceptions lower
// the count too. drain_and_stop watches this number.
struct ActiveGuard {
    std::atomic<int>& count;
    explicit ActiveGuard(std::atomic<int>& c) : count(c) { ++count; }
    ~ActiveGuard() { --count; }
    ActiveGuard(const ActiveGuard&) = delete;
    ActiveGuard& operator=(const ActiveGuard&) = delete;
};

// Owns a POSIX descriptor for a spooled body: a fresh spool file, or a route's own file
// written from an offset.
class SpoolFile {
  public:
    // A fresh spool file must not exist yet, hence O_EXCL. A placed file may exist and is not
    // truncated, so the bytes before the offset survive. Mode 0600 gives access to the owner
    // alone.
    explicit SpoolFile(const std::filesystem::path& path, bool placed, std::uint64_t offset)
        : fd_(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC | (placed ? 0 : O_EXCL), 0600)),
          position_(static_cast<off_t>(offset)) {}
    ~SpoolFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    bool write_all(const char* data, std::size_t size) {
        while (size > 0) {
            // Writing at an explicit position needs no seek to the starting offset. A short write
            // advances all three variables, and the loop goes on with the rest.
            auto n = ::pwrite(fd_, data, size, position_);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
            position_ += n;
        }
        start_writeback();
        return true;
    }

  private:
    // Large bodies are flushed by their handler before they count as stored. Starting the
    // disk writes while the body still arrives lets that flush find little left to do.
    void start_writeback() {
        // Writeback starts once 8 MiB have gathered, which is every eighth full 1 MiB chunk. It
        // makes nothing durable, and a tail shorter than the window is not started at all, so the
        // handler's own flush is still needed.
        constexpr off_t window = 8 * 1024 * 1024;
        if (position_ - written_back_ >= window) {
            ::sync_file_range(fd_, written_back_, position_ - written_back_, SYNC_FILE_RANGE_WRITE);
            written_back_ = position_;
        }
    }

    int fd_;
    off_t position_;
    // Starts at the first offset and not at zero, so that data already in a placed file is not
    // counted as new. It relies on being declared after position_.
    off_t written_back_ = position_;
};

// Each read waits at most io_timeout, and never past the request's own deadline.
template <class Stream> void arm(ServerState& state, Stream& stream, Deadline deadline) {
    // The timer belongs to the TCP stream, which under TLS is the lowest layer. With a timeout of
    // 30 s and 10 s left until the deadline, the read gets 10 s.
    beast::get_lowest_layer(stream).expires_at(
        std::min(Deadline(std::chrono::steady_clock::now() + state.options.io_timeout), deadline));
}

// The message goes into the JSON as it is, without escaping, so pass fixed text that holds no
// quotes, backslashes or control characters.
Response json_error(int status, std::string_view message) {
    std::string body = "{\"success\":false,\"error\":\"";
    body += message;
    body += "\"}";
    return text_response(status, std::move(body), "application/json");
}

// Copies everything out of the parsed header, because the parser that owns it is later moved into
// a body parser.
Request make_request(const bhttp::request_header<>& header, std::string remote, bool secure) {
    Request request;
    request.method = std::string(header.method_string());
    request.target = std::string(header.target());
    auto question = request.target.find('?');
    // For "/a?x=1" this gives "/a" and leaves "x=1" for the query. Without a question mark,
    // `question` is npos and the whole target is the path.
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) {
        request.query = parse_query(std::string_view(request.target).substr(question + 1));
    }
    for (const auto& field : header) {
        // Names are lowered so that lookups can compare exactly. A repeated header keeps one entry
        // for each occurrence.
        request.headers.emplace_back(lower(field.name_string()), std::string(field.value()));
    }
    request.remote_address = std::move(remote);
    request.secure = secure;
    return request;
}

// Picks the handler for a request; unmatched paths outside /api/ go to the fallback.
const Handler* resolve(ServerState& state, Request& request, const Route*& route) {
    auto match = state.router.match(request.method, request.path);
    // A HEAD request without a route of its own uses the GET route. The method stays HEAD, which
    // later makes the writers leave out the body.
    if (!match && request.method == "HEAD") {
        match = state.router.match("GET", request.path);
    }
    if (match) {
        route = match->route;
        request.params = std::move(match->params);
        // The pattern, not the path, is what the logs show, so requests for different parameters
        // count as the same route.
        request.route = route->pattern;
        return &route->handler;
    }
    // The slash matters: "/apiary" is not part of the API and may go to the fallback, while "/api"
    // and "/api/x" may not.
    bool api = request.path == "/api" || request.path.starts_with("/api/");
    if (!api && (request.method == "GET" || request.method == "HEAD") && state.router.fallback()) {
        request.route = "(static)";
        // `route` stays null here, so the caller applies no precheck and allows no request body.
        return &state.router.fallback();
    }
    return nullptr;
}

// Compression failing is no reason to fail the reply: it goes out as it is.
void compress(ServerState& state, const Request& request, Response& response) {
    try {
        compress_reply(request, response);
    } catch (const std::exception& e) {
        state.error(std::string("reply not compressed on ") + request.route + ": " + e.what());
    }
}

// Turns whatever a handler throws into a response, so nothing escapes into the coroutine. The
// details go to the error log and the client sees only a plain 500. A Refusal carries a finished
// response, which skips the page policy and compression.
Response run_handler(ServerState& state, const Handler& handler, Request& request) {
    try {
        Response response = handler(request);
        apply_page_policy(response);
        compress(state, request, response);
        return response;
    } catch (Refusal& refusal) {
        return std::move(refusal.response);
    } catch (const std::exception& e) {
        state.error(std::string("handler failed on ") + request.route + ": " + e.what());
    } catch (...) {
        state.error("handler failed on " + request.route);
    }
    return json_error(500, "Internal server error");
}

// Prechecks may read the database, which must not stall the I/O threads.
asio::awaitable<std::optional<Response>>
dispatch_precheck(ServerState& state, const Precheck& precheck, Request& request) {
    // Runs on the worker pool while the connection's coroutine is suspended, then resumes on the
    // connection's executor. Capturing by reference is sound because this frame waits for the
    // result. An empty optional lets the request go on.
    co_return co_await asio::co_spawn(
        state.workers,
        [&]() -> asio::awaitable<std::optional<Response>> {
            try {
                co_return precheck(request);
            } catch (const std::exception& e) {
                state.error(std::string("precheck failed on ") + request.route + ": " + e.what());
            }
            // A precheck that throws refuses the request instead of letting it through unchecked.
            co_return json_error(500, "Internal server error");
        },
        asio::use_awaitable);
}

asio::awaitable<Response> dispatch(ServerState& state, const Handler& handler, Request& request) {
    // The same hand-over to the worker pool as for prechecks; run_handler has already turned
    // exceptions into responses.
    co_return co_await asio::co_spawn(
        state.workers,
        [&]() -> asio::awaitable<Response> { co_return run_handler(state, handler, request); },
        asio::use_awaitable);
}

// Finishes a deferred reply exactly once, on the connection's own executor. If the work is
// dropped without an answer, the client still gets one.
template <class Completion> class FinishOnce {
  public:
    FinishOnce(Completion completion, std::shared_ptr<LaterGate> gate)
        : completion_(std::move(completion)), gate_(std::move(gate)) {}
    // Does nothing if a reply was already given, as finish then finds no completion left.
    ~FinishOnce() { finish(json_error(500, "Internal server error")); }
    FinishOnce(const FinishOnce&) = delete;
    FinishOnce& operator=(const FinishOnce&) = delete;

    void finish(Response response) {
        // The completion is moved out under the lock, so of several callers on different threads
        // only the first gets it. The rest happens after mutex_ is released.
        std::optional<Completion> completion;
        {
            std::lock_guard lock(mutex_);
            if (completion_) {
                completion.emplace(std::move(*completion_));
                completion_.reset();
            }
        }
        if (!completion) {
            return;
        }
        std::lock_guard open(gate_->mutex);
        if (!gate_->open) {
            // The connection's coroutine, held by the completion, died with the server; letting
            // it go would unwind a stack whose sockets are gone. The process is ending anyway.
            (void)std::make_unique<Completion>(std::move(*completion)).release();
            return;
        }
        // finish may be called from any thread, while the coroutine may only continue on its
        // connection's strand. The completion is therefore posted there and not called directly.
        auto executor = asio::get_associated_executor(*completion);
        asio::post(executor, [c = std::move(*completion), r = std::move(response)]() mutable {
            std::move(c)(std::move(r));
        });
    }

  private:
    std::mutex mutex_;
    std::optional<Completion> completion_;
    std::shared_ptr<LaterGate> gate_;
};

// Starts deferred work with a Finish that completes the awaiting coroutine.
struct StartLater {
    ServerState* state;
    std::function<void(Finish)> start;

    template <class Completion> void operator()(Completion completion) {
        // std::function needs copyable callbacks, and the completion can only be moved, so the
        // copies share one FinishOnce. When the last copy goes unused, its destructor sends the
        // 500.
        auto once =
            std::make_shared<FinishOnce<Completion>>(std::move(completion), state->later_gate);
        try {
            start([once](Response response) { once->finish(std::move(response)); });
        } catch (const std::exception& e) {
            state->error(std::string("starting deferred work failed: ") + e.what());
            // Has no effect if `start` already answered before it threw.
            once->finish(json_error(500, "Internal server error"));
        }
    }
};

// Not a coroutine itself: temporaries inside a co_await expression are best kept trivial.
asio::awaitable<Response> await_later(ServerState& state, std::function<void(Finish)> start) {
    return asio::async_initiate<decltype(asio::use_awaitable), void(Response)>(
        StartLater{&state, std::move(start)}, asio::use_awaitable);
}

template <class Stream>
asio::awaitable<bool>
read_body_to_memory(ServerState& state, Stream& stream, beast::flat_buffer& buffer,
                    bhttp::request_parser<bhttp::empty_body>& header_parser, std::uint64_t limit,
                    Deadline deadline, Request& request) {
    // Moving the parser carries over the header it has read; the header parser must not be used
    // after this.
    bhttp::request_parser<bhttp::string_body> parser{std::move(header_parser)};
    // Takes the place of the unlimited setting used for the header, and also stops a chunked body,
    // whose size was not declared.
    parser.body_limit(limit);
    // One timer covers the whole body here, while the spooling readers set it again before each
    // read.
    arm(state, stream, deadline);
    auto [ec, n] = co_await bhttp::async_read(stream, buffer, parser, use_tuple);
    if (ec) {
        co_return false;
    }
    request.body = std::move(parser.get().body());
    request.body_size = request.body.size();
    co_return true;
}

// A body of known length goes from the socket straight into the spool in large reads: the
// HTTP parser would only copy it through in pieces of 64 KiB. Bytes after the body (a pipelined
// request) stay in `buffer`.
template <class Stream>
asio::awaitable<bool> read_sized_body(ServerState& state, Stream& stream,
                                      beast::flat_buffer& buffer, std::uint64_t length,
                                      std::vector<char>& chunk, SpoolFile& file, Deadline deadline,
                                      Request& request) {
    // Reading the header may already have brought in part of the body or more than all of it. With
    // 300 bytes buffered and a length of 200, 200 are written and 100 stay for the next request.
    auto buffered = std::min<std::uint64_t>(buffer.size(), length);
    if (buffered > 0) {
        if (!file.write_all(static_cast<const char*>(buffer.data().data()), buffered)) {
            co_return false;
        }
        buffer.consume(buffered);
        request.body_size = buffered;
    }
    while (request.body_size < length) {
        // Never asks for more than the body still lacks, so the next request's bytes are not
        // written into this file.
        auto want = std::min<std::uint64_t>(chunk.size(), length - request.body_size);
        arm(state, stream, deadline);
        auto [ec, n] = co_await stream.async_read_some(asio::buffer(chunk.data(), want), use_tuple);
        // A client that closes early shows up as an error here, so a short body is not taken for a
        // complete one.
        if (ec || !file.write_all(chunk.data(), n)) {
            co_return false;
        }
        request.body_size += n;
    }
    co_return true;
}

template <class Stream>
asio::awaitable<bool>
read_body_to_spool(ServerState& state, Stream& stream, beast::flat_buffer& buffer,
                   bhttp::request_parser<bhttp::empty_body>& header_parser, std::uint64_t limit,
                   const Placer& placer, Deadline deadline, Request& request) {
    bhttp::request_parser<bhttp::buffer_body> parser{std::move(header_parser)};
    parser.body_limit(limit);
    // The route may choose the file, offset and claim itself. Without a placer, or when it returns
    // nothing, the body gets a fresh file in the spool directory.
    if (auto placement = placer ? placer(request) : std::nullopt) {
        request.body_file = std::move(placement->file);
        request.body_offset = placement->offset;
        request.body_claim = std::move(placement->claim);
        // Tells SpoolFile to accept an existing file, and serve_requests not to delete it
        // afterwards.
        request.body_placed = true;
    } else {
        // The process id separates servers sharing a directory, and the atomic counter separates
        // requests within one.
        auto name =
            "body-" + std::to_string(::getpid()) + "-" + std::to_string(++state.spool_counter);
        request.body_file = state.options.spool_dir / name;
    }
    SpoolFile file(request.body_file, request.body_placed, request.body_offset);
    if (!file.ok()) {
        state.error("cannot create spool file " + request.body_file.string());
        co_return false;
    }
    std::vector<char> chunk(spool_chunk);
    auto length = parser.content_length();
    // Only a body with a declared length can bypass the parser; a chunked one needs it to strip
    // the chunk framing.
    if (length && !parser.chunked()) {
        co_return co_await read_sized_body(state, stream, buffer, *length, chunk, file, deadline,
                                           request);
    }
    // Beast sizes each socket read by the buffer's free capacity, which after a small header
    // is tiny; without room here a large body arrives in 512-byte reads.
    buffer.reserve(256 * 1024);
    while (!parser.is_done()) {
        // Beast fills this memory and lowers `size` to what is left free, so both have to be set
        // again before every read.
        parser.get().body().data = chunk.data();
        parser.get().body().size = chunk.size();
        arm(state, stream, deadline);
        auto [ec, n] = co_await bhttp::async_read(stream, buffer, parser, use_tuple);
        // Means that the chunk is full, not that reading failed.
        if (ec == bhttp::error::need_buffer) {
            ec = {};
        }
        if (ec) {
            co_return false;
        }
        // Capacity minus what is left: 1,048,576 - 48,576 leaves 1,000,000 bytes to write.
        auto filled = chunk.size() - parser.get().body().size;
        if (!file.write_all(chunk.data(), filled)) {
            co_return false;
        }
        request.body_size += filled;
    }
    co_return true;
}

// Headers are checked where they are set; one pushed past that check is dropped, never sent.
void apply_headers(bhttp::fields& fields, const Response& response) {
    for (const auto& [name, value] : response.headers) {
        if (header_value_safe(name) && header_value_safe(value)) {
            // Inserting keeps repeated names, such as several Set-Cookie headers, where setting
            // would replace the earlier one.
            fields.insert(name, value);
        }
    }
}

template <class Stream>
asio::awaitable<bool> write_file_response(ServerState& state, Stream& stream,
                                          const Response& response, unsigned version,
                                          bool keep_alive, bool head) {
    bhttp::response<bhttp::file_body> reply{static_cast<bhttp::status>(response.status), version};
    beast::error_code ec;
    reply.body().open(response.file.c_str(), beast::file_mode::scan, ec);
    // Nothing has been sent at this point. Returning false makes the caller close the connection
    // without a reply.
    if (ec) {
        state.error("cannot open " + response.file.string() + ": " + ec.message());
        co_return false;
    }
    apply_headers(reply.base(), response);
    reply.keep_alive(keep_alive);
    // Takes the content length from the opened file, so it has to follow the open. A HEAD reply
    // then carries the real length too.
    reply.prepare_payload();
    bhttp::response_serializer<bhttp::file_body> serializer{reply};
    if (head) {
        beast::get_lowest_layer(stream).expires_after(state.options.io_timeout);
        auto [wec, n] = co_await bhttp::async_write_header(stream, serializer, use_tuple);
        co_return !wec;
    }
    while (!serializer.is_done()) {
        // The timer starts again for each piece, so a large download may take longer than
        // io_timeout as long as it keeps moving.
        beast::get_lowest_layer(stream).expires_after(state.options.io_timeout);
        auto [wec, n] = co_await bhttp::async_write_some(stream, serializer, use_tuple);
        if (wec) {
            co_return false;
        }
    }
    co_return true;
}

template <class Stream>
// Takes the body out of `response`: a reply can be many megabytes, and only its status is
// needed afterwards.
asio::awaitable<bool> write_response(ServerState& state, Stream& stream, Response& response,
                                     unsigned version, bool keep_alive, bool head) {
    if (!response.file.empty()) {
        co_return co_await write_file_response(state, stream, response, version, keep_alive, head);
    }
    bhttp::response<bhttp::string_body> reply{static_cast<bhttp::status>(response.status), version};
    apply_headers(reply.base(), response);
    reply.keep_alive(keep_alive);
    if (!head) {
        reply.body() = std::move(response.body);
    }
    reply.prepare_payload();
    // prepare_payload counted an empty body, so the length a GET would report is set after it: a
    // 5000-byte body gives a content length of 5000 with nothing following.
    if (head) {
        reply.content_length(response.body.size());
    }
    // A reply held in memory gets one timeout for the whole write.
    beast::get_lowest_layer(stream).expires_after(state.options.io_timeout);
    bhttp::response_serializer<bhttp::string_body> serializer{reply};
    if (head) {
        auto [ec, n] = co_await bhttp::async_write_header(stream, serializer, use_tuple);
        co_return !ec;
    }
    auto [ec, n] = co_await bhttp::async_write(stream, serializer, use_tuple);
    co_return !ec;
}

// The result is dropped, because a broken connection shows up in the body read that follows.
template <class Stream> asio::awaitable<void> send_continue(Stream& stream, unsigned version) {
    bhttp::response<bhttp::empty_body> reply{bhttp::status::continue_, version};
    co_await bhttp::async_write(stream, reply, use_tuple);
}

// Oversized headers and bodies get their own codes, 431 and 413; other errors become a plain 400.
int status_for_read_error(const beast::error_code& ec) {
    if (ec == bhttp::error::header_limit) {
        return 431;
    }
    if (ec == bhttp::error::body_limit) {
        return 413;
    }
    return 400;
}

template <class Stream>
asio::awaitable<void> serve_requests(ServerState& state, Stream& stream, std::string remote,
                                     bool secure) {
    // Outlives the single request, since it may already hold the start of the next one.
    beast::flat_buffer buffer;
    for (;;) {
        bhttp::request_parser<bhttp::empty_body> header_parser;
        header_parser.header_limit(static_cast<std::uint32_t>(state.options.header_limit));
        // The route, and with it the real limit, is not known yet. Beast's default limit would
        // reject a large declared length while still reading the header.
        header_parser.body_limit(boost::none);
        // Covers both the wait for the next request on a kept connection and the arrival of its
        // header.
        beast::get_lowest_layer(stream).expires_after(state.options.idle_timeout);
        auto [ec, n] = co_await bhttp::async_read_header(stream, buffer, header_parser, use_tuple);
        if (ec) {
            if (ec.category() == beast::error_code(bhttp::error::bad_target).category()) {
                Response refusal = json_error(status_for_read_error(ec), "Bad request");
                // No complete header was read, so the reply assumes HTTP/1.1, written as 11, and
                // does not keep the connection.
                co_await write_response(state, stream, refusal, 11, false, false);
            }
            co_return;
        }
        auto started = std::chrono::steady_clock::now();
        // Counted only from here, so idle connections waiting for a request do not hold up a
        // shutdown.
        ActiveGuard guard(state.active_requests);
        // The header parser is moved into a body parser below, so take what we need now.
        Request request = make_request(header_parser.get(), remote, secure);
        apply_forwarded(request, state.options.trusted_proxy);
        const unsigned version = header_parser.get().version();
        const bool wants_keep_alive = header_parser.get().keep_alive();
        const bool expects_continue =
            beast::iequals(header_parser.get()[bhttp::field::expect], "100-continue");
        const Route* route = nullptr;
        const Handler* handler = resolve(state, request, route);
        // Already true after the header when the request has no body.
        bool body_consumed = header_parser.is_done();
        std::optional<Response> response;

        if (!handler) {
            bool known = state.router.knows_path(request.path);
            request.route = "(none)";
            response = known ? json_error(405, "Method not allowed") : json_error(404, "Not found");
        } else if (route && route->precheck) {
            // Runs before the body is read, so a refused upload is not taken in first.
            response = co_await dispatch_precheck(state, route->precheck, request);
        }
        // Declared outside the block so that the client's place is held through the handler and
        // the reply, and not just while the body arrives.
        std::optional<SpoolClaim> spool_claim;
        if (!response && !body_consumed) {
            bool spool = route && route->body_mode == BodyMode::spool;
            // Without a route the limit is 0, so the static fallback refuses any declared body.
            std::uint64_t limit = route ? route->body_limit : 0;
            auto expected = header_parser.content_length();
            if (spool) {
                spool_claim.emplace(state.spools, request.remote_address,
                                    state.options.spools_per_client);
            }
            // Decided before "100 Continue" goes out, so a client that waits for it need not send
            // the body at all.
            if (expected && *expected > limit) {
                response = json_error(413, "Request body too large");
            } else if (spool_claim && !spool_claim->held()) {
                response = json_error(429, "Too many uploads at once from this address");
            } else {
                // Counted from the end of the header, so time spent in the precheck uses up part
                // of it.
                const Deadline deadline = started + state.options.request_deadline;
                if (expects_continue) {
                    co_await send_continue(stream, version);
                }
                bool ok = spool
                              ? co_await read_body_to_spool(state, stream, buffer, header_parser,
                                                            limit, route->placer, deadline, request)
                              : co_await read_body_to_memory(state, stream, buffer, header_parser,
                                                             limit, deadline, request);
                body_consumed = ok;
                if (!ok) {
                    response = json_error(400, "Could not read the request body");
                }
            }
        }
        // An earlier refusal skips the handler. `handler` is not null here, because a missing one
        // has already set a response.
        if (!response) {
            response = co_await dispatch(state, *handler, request);
        }
        // The handler's worker is free again by now; this coroutine waits without holding a
        // thread. The reply that arrives replaces the first one and so needs its own compression.
        if (response->later) {
            auto later = await_later(state, std::move(response->later));
            response = co_await std::move(later);
            compress(state, request, *response);
        }
        // Comes after any deferred work, which may still read the body. A handler that wants to
        // keep a fresh spool file must have moved it away by now; a placed file belongs to its
        // route.
        if (!request.body_file.empty() && !request.body_placed) {
            std::error_code ignored;
            std::filesystem::remove(request.body_file, ignored);
        }
        // If part of the body was left unread, its bytes would be parsed as the next request, so
        // the connection has to close.
        bool keep_alive = wants_keep_alive && body_consumed && !state.stopping;
        bool written = co_await write_response(state, stream, *response, version, keep_alive,
                                               request.method == "HEAD");
        // Only after the write, which streams from this file, and whether or not the write
        // succeeded.
        if (response->remove_file) {
            std::error_code ignored;
            std::filesystem::remove(response->file, ignored);
        }
        if (state.options.log_request) {
            // Measured from the end of the header, so it includes receiving the body and sending
            // the reply.
            std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - started;
            state.options.log_request(
                {request.method, request.route, response->status, elapsed.count()});
        }
        if (!written || !keep_alive) {
            co_return;
        }
    }
}

asio::awaitable<void> run_plain(ServerState& state, tcp::socket socket) {
    std::string remote;
    beast::error_code ec;
    // The client may already be gone. Passing an error code avoids an exception, and the address
    // then stays empty.
    auto endpoint = socket.remote_endpoint(ec);
    if (!ec) {
        remote = endpoint.address().to_string();
    }
    beast::tcp_stream stream(std::move(socket));
    co_await serve_requests(state, stream, remote, false);
    // Sends the end of the stream after the last reply; an error no longer matters here.
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

asio::awaitable<void> run_tls(ServerState& state, tcp::socket socket, asio::ssl::context& tls) {
    std::string remote;
    beast::error_code ec;
    auto endpoint = socket.remote_endpoint(ec);
    if (!ec) {
        remote = endpoint.address().to_string();
    }
    beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), tls);
    // Without its own timeout, a client that connects and stays silent would hold the connection
    // for ever during the handshake.
    beast::get_lowest_layer(stream).expires_after(state.options.io_timeout);
    auto [hec] = co_await stream.async_handshake(asio::ssl::stream_base::server, use_tuple);
    if (hec) {
        co_return;
    }
    co_await serve_requests(state, stream, remote, true);
    // The closing exchange waits for the other side, which may never answer, so it is cut off
    // after 5 s.
    beast::get_lowest_layer(stream).expires_after(5s);
    co_await stream.async_shutdown(use_tuple);
}

asio::awaitable<void> accept_loop(ServerState& state, tcp::acceptor& acceptor,
                                  asio::ssl::context* tls) {
    for (;;) {
        // Each connection gets its own strand, so its steps never run at the same time even with
        // several threads on the loop.
        auto [ec, socket] =
            co_await acceptor.async_accept(asio::make_strand(acceptor.get_executor()), use_tuple);
        if (ec) {
            // The signal handler closes the acceptor, and that is what ends this loop; after other
            // errors it tries again.
            if (!acceptor.is_open()) {
                co_return;
            }
            continue;
        }
        // Sends small replies at once instead of holding them back to be joined with later data.
        socket.set_option(tcp::no_delay(true), ec);
        auto executor = socket.get_executor();
        if (tls) {
            asio::co_spawn(executor, run_tls(state, std::move(socket), *tls), asio::detached);
        } else {
            asio::co_spawn(executor, run_plain(state, std::move(socket)), asio::detached);
        }
    }
}

// Waits for in-flight requests to finish (up to the grace period), then stops the loop.
asio::awaitable<void> drain_and_stop(ServerState& state, asio::io_context& io) {
    asio::steady_timer timer(io);
    auto deadline = std::chrono::steady_clock::now() + state.options.shutdown_grace;
    // Looks every 20 ms. Only requests in progress count, so idle kept connections are simply cut
    // off, as are requests that outlast the grace period.
    while (state.active_requests > 0 && std::chrono::steady_clock::now() < deadline) {
        timer.expires_after(20ms);
        co_await timer.async_wait(use_tuple);
    }
    // Makes run() return on every I/O thread, even with operations still pending.
    io.stop();
}

std::unique_ptr<asio::ssl::context> make_tls_context(const ServerOptions& options) {
    // Unless both paths are set, the server speaks plain HTTP.
    if (options.tls_cert.empty() || options.tls_key.empty()) {
        return nullptr;
    }
    auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    // With these versions switched off, TLS 1.2 is the oldest one accepted.
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                         asio::ssl::context::no_tlsv1_1);
    // Throws when the file cannot be used; run_server catches that and returns 1 before it
    // listens.
    context->use_certificate_chain_file(options.tls_cert.string());
    context->use_private_key_file(options.tls_key.string(), asio::ssl::context::pem);
    return context;
}

} // namespace

int run_server(const ServerOptions& options, const Router& router) {
    // Declared before the io_context and so destroyed after it. Destroying the context may release
    // suspended coroutines, whose guards and claims still refer to this state.
    ServerState state(options, router);
    asio::io_context io(std::max(1, options.io_threads));
    std::unique_ptr<asio::ssl::context> tls;
    tcp::acceptor acceptor(io);
    try {
        tls = make_tls_context(options);
        tcp::endpoint endpoint(asio::ip::make_address(options.host), options.port);
        acceptor.open(endpoint.protocol());
        // Allows a restart to bind the port while connections of the previous run are still in
        // TIME_WAIT.
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
    } catch (const std::exception& e) {
        state.error(std::string("cannot listen on ") + options.host + ":" +
                    std::to_string(options.port) + ": " + e.what());
        return 1;
    }
    if (options.on_listening) {
        // Reports the port really bound, which differs from the configured one when that is 0.
        options.on_listening(acceptor.local_endpoint().port());
    }

    asio::signal_set signals(io, SIGINT, SIGTERM);
    // Waits for one signal only, so a second one during the drain does not shorten it.
    signals.async_wait([&](const beast::error_code& ec, int) {
        if (ec) {
            return;
        }
        // Set before the drain begins, so replies still to be written announce that the connection
        // will close.
        state.stopping = true;
        beast::error_code ignored;
        acceptor.close(ignored);
        asio::co_spawn(io, drain_and_stop(state, io), asio::detached);
    });
    asio::co_spawn(io, accept_loop(state, acceptor, tls.get()), asio::detached);

    std::vector<std::jthread> threads;
    // Starts at 1 because the calling thread runs the loop as well: four I/O threads are three
    // here plus this one.
    for (int i = 1; i < options.io_threads; ++i) {
        threads.emplace_back([&io] { io.run(); });
    }
    io.run();
    // Joins the other I/O threads, so no connection code runs beyond this point.
    threads.clear();
    {
        std::lock_guard lock(state.later_gate->mutex);
        // From here on a deferred reply is dropped instead of being posted to a loop that no
        // longer runs.
        state.later_gate->open = false;
    }
    // Waits for handlers still at work, since they use the state, the options and the router. The
    // gate is closed first, so that answers they finish now find it shut.
    state.workers.join();
    return 0;
}

} // namespace ostrel::http
