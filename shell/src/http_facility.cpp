/*
 * Performs HTTP requests for pages over one libsoup session, with cookies kept in a file. A
 * request passes through three steps: open checks and records it, send runs it as an Exchange that
 * follows redirects, and read_body hands out the response in chunks that BodyPump reads ahead.
 * install creates the session and must come before send. Asynchronous steps own their Exchange or
 * BodyPump through the callback pointer and share the Request or Body, so an entry can leave the
 * maps while its operation is still running.
 */
#include "http_facility.hpp"

#include "body_chunk.hpp"
#include "rules.hpp"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ostrel {

namespace {

// Large enough that a read's round trip between the processes is small against its bytes: at
// loopback speed, 256 KiB chunks took three times as long per body as 1 MiB ones. Larger
// chunks gained nothing more.
constexpr std::size_t kChunkCapacity = 1024 * 1024;
// How far a body is read ahead of the page, in full chunks.
constexpr std::size_t kReadAheadChunks = 8;
// What one waiting read of the network may take in before it is moved into the chunk.
constexpr std::size_t kStagingSize = 1024 * 1024;
constexpr unsigned kDefaultMaxRedirections = 20;
constexpr const char* kCancelled = "Request cancelled";
constexpr std::size_t kCancelledIdsKept = 64;

// Used for the first URL and for redirect targets, so both refusals read the same to the page.
std::string scope_refusal(const std::string& url) {
    return "url not allowed on the configured scope: " + url;
}

// Lets a late send or read learn that its id was cancelled rather than unknown. The list is
// bounded: the 65th id pushes out the oldest, which is reported as unknown from then on.
void remember_cancelled(std::deque<std::uint32_t>& ids, std::uint32_t id) {
    ids.push_back(id);
    if (ids.size() > kCancelledIdsKept)
        ids.pop_front();
}

// Other 3xx replies, such as 304, reach the caller as ordinary responses.
bool is_redirect(unsigned status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A name may not be empty or hold spaces, control characters or a colon. A line break in the value
// would end the header and begin another one.
bool valid_header(const std::string& name, const std::string& value) {
    if (name.empty())
        return false;
    for (char c : name)
        if (c <= ' ' || c == ':' || c == 127)
            return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

// The parse flags fill in the scheme's default port, so an https URL without a port and the same
// one with port 443 give equal origins.
std::string origin_of(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr);
    if (!uri)
        return {};
    std::string origin = std::string(g_uri_get_scheme(uri)) + "://" +
                         (g_uri_get_host(uri) ? g_uri_get_host(uri) : "") + ":" +
                         std::to_string(g_uri_get_port(uri));
    g_uri_unref(uri);
    return origin;
}

void make_private_file(const std::string& path) {
    const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    // The mode given to g_open applies only when the file is created; this also narrows one that
    // already exists.
    g_chmod(path.c_str(), 0600);
}

void on_cookies_changed(SoupCookieJar*, SoupCookie*, SoupCookie*, gpointer path) {
    // The jar rewrites its file on some changes; keep it private to the user.
    g_chmod(static_cast<const char*>(path), 0600);
}

} // namespace

struct HttpFacility::Request {
    FetchOptions options;
    PageRef page;
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    // Set by the first send and never cleared, so an id can be sent only once. It also tells
    // cancel who removes the entry.
    bool sending = false;
};

// A body is read ahead of the page: while one chunk travels to the page the next ones are
// already filling, up to kReadAheadChunks full chunks.
struct HttpFacility::Body {
    explicit Body(std::shared_ptr<ChunkPool> pool) : filling(std::move(pool)) {}

    PageRef page;
    GObjectPtr<GInputStream> stream;
    // Separate from the request's cancellable, because the body outlives the request.
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    // The chunk being filled. A waiting read may take it before it is full.
    ChunkBuffer filling;
    std::deque<BytesPtr> ready; // full chunks, oldest first
    // Allocated on the first network read, so a body that is never read costs no staging memory.
    std::unique_ptr<std::uint8_t[]> staging;
    // Holds one read at most; read_body refuses a second one while it is set.
    HttpFacility::ReadDone waiting; // the page's read, while nothing is ready
    std::string error;
    bool ended = false;
    // True while an asynchronous read is running on the stream; only one may run at a time.
    bool pumping = false;
    // Set by cancel_body. If a read is running then, on_read closes the stream.
    bool closed = false;
};

// One send, possibly over several redirects.
struct Exchange {
    HttpFacility* http;
    std::uint32_t request_id;
    std::shared_ptr<HttpFacility::Request> request;
    HttpFacility::SendDone done;
    unsigned redirects = 0;
    GObjectPtr<SoupMessage> message;
    // Zero when no timer is pending. The source holds a raw pointer to this object, so it must be
    // removed before the Exchange is freed.
    guint timer = 0;
    bool timed_out = false;

    static void start(std::unique_ptr<Exchange> ex);
    static void on_sent(GObject* source, GAsyncResult* result, gpointer data);
    static gboolean on_timeout(gpointer data);
    // next: the request now describes the following hop. unusable: the location cannot be parsed,
    // and the redirect reply itself goes to the caller. out_of_scope: the send fails.
    enum class Hop { next, unusable, out_of_scope };
    // Prepares the next hop. A location outside the scope is never requested: every hop
    // passes the same check as the first request.
    Hop follow(const std::string& location, unsigned status);
    void fail(const std::string& message);
    void succeed(GInputStream* stream);
};

// One network read in flight. Its shared pointer keeps the Body, and with it the staging buffer
// being written to, alive even after cancel_body has removed the map entry.
struct BodyPump {
    HttpFacility* http;
    std::uint32_t body_id;
    std::shared_ptr<HttpFacility::Body> body;

    static void start(HttpFacility* http, std::uint32_t id,
                      const std::shared_ptr<HttpFacility::Body>& body);
    static void on_read(GObject* source, GAsyncResult* result, gpointer data);
    static void drain_available(HttpFacility::Body& body);
    // Moves a full chunk into the ready ones; false when the read-ahead is used up.
    static bool room_to_fill(HttpFacility::Body& body);
    static void answer_waiting(HttpFacility* http, std::uint32_t id, HttpFacility::Body& body);
};

// The blocks of one body's read-ahead are kept for the next chunks.
HttpFacility::HttpFacility()
    : chunk_pool_(std::make_shared<ChunkPool>(kChunkCapacity, kReadAheadChunks + 1)) {}

HttpFacility::~HttpFacility() {
    // The session is empty until install has run.
    if (session_)
        soup_session_abort(session_.get());
}

void HttpFacility::install(const std::string& data_dir, std::string backend_url) {
    backend_url_ = std::move(backend_url);
    g_mkdir_with_parents(data_dir.c_str(), 0700);
    cookie_path_ = data_dir + "/cookies.txt";
    // Runs before the jar opens the file, so the jar finds it already restricted to the user.
    make_private_file(cookie_path_);
    // libsoup allows two connections per host by default; a page that leaves replies unread
    // would then stall every later request to the backend.
    session_.reset(
        soup_session_new_with_options("max-conns-per-host", 16, "max-conns", 64, nullptr));
    SoupCookieJar* jar = soup_cookie_jar_text_new(cookie_path_.c_str(), FALSE);
    soup_cookie_jar_set_accept_policy(jar, SOUP_COOKIE_JAR_ACCEPT_ALWAYS);
    // The handler receives the characters of cookie_path_ itself, not a copy, so that string must
    // not change while the jar can emit the signal.
    g_signal_connect(jar, "changed", G_CALLBACK(on_cookies_changed),
                     const_cast<char*>(cookie_path_.c_str()));
    soup_session_add_feature(session_.get(), SOUP_SESSION_FEATURE(jar));
    g_object_unref(jar);
}

// Asks for the cookies a request to the backend would carry; TRUE includes those marked HttpOnly.
// Before install the answer is false.
bool HttpFacility::holds_backend_cookie(const char* name) const {
    if (!session_)
        return false;
    auto* jar = SOUP_COOKIE_JAR(soup_session_get_feature(session_.get(), SOUP_TYPE_COOKIE_JAR));
    GUri* uri = g_uri_parse(backend_url_.c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr);
    if (!jar || !uri)
        return false;
    // Expired cookies are left out (and dropped from the jar).
    GSList* cookies = soup_cookie_jar_get_cookie_list(jar, uri, TRUE);
    g_uri_unref(uri);
    bool found = false;
    for (GSList* c = cookies; c; c = c->next)
        found =
            found || g_strcmp0(soup_cookie_get_name(static_cast<SoupCookie*>(c->data)), name) == 0;
    g_slist_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    return found;
}

// Only checks and records the request; nothing reaches the network until send. A refused URL or
// header throws, and no id is used up.
std::uint32_t HttpFacility::open(FetchOptions options, PageRef page) {
    if (!url_in_http_scope(options.url, backend_url_))
        throw std::runtime_error(scope_refusal(options.url));
    for (const auto& [name, value] : options.headers)
        if (!valid_header(name, value))
            throw std::runtime_error("invalid header: " + name);
    auto request = std::make_shared<Request>();
    request->options = std::move(options);
    request->page = std::move(page);
    // Requests and bodies draw ids from the same counter.
    const std::uint32_t id = next_id_++;
    requests_[id] = std::move(request);
    return id;
}

void HttpFacility::send(std::uint32_t request_id, SendDone done) {
    auto it = requests_.find(request_id);
    if (it == requests_.end() || it->second->sending) {
        const bool cancelled =
            std::ranges::find(cancelled_requests_, request_id) != cancelled_requests_.end();
        done({std::nullopt, cancelled ? kCancelled : "unknown request id"});
        return;
    }
    // The entry stays in requests_ during the send, so cancel can still find it; fail or succeed
    // removes it.
    it->second->sending = true;
    auto ex = std::make_unique<Exchange>();
    ex->http = this;
    ex->request_id = request_id;
    ex->request = it->second;
    ex->done = std::move(done);
    Exchange::start(std::move(ex));
}

void Exchange::start(std::unique_ptr<Exchange> ex) {
    const FetchOptions& options = ex->request->options;
    ex->message.reset(soup_message_new(options.method.c_str(), options.url.c_str()));
    if (!ex->message) {
        ex->fail("invalid url: " + options.url);
        return;
    }
    SoupMessage* msg = ex->message.get();
    SoupMessageHeaders* headers = soup_message_get_request_headers(msg);
    for (const auto& [name, value] : options.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The content type is passed as null because it comes from the caller's own headers.
    if (options.body && g_bytes_get_size(options.body.get()) > 0)
        soup_message_set_request_body_from_bytes(msg, nullptr, options.body.get());
    // Redirects are followed here, to honour the caller's maximum.
    soup_message_add_flags(msg, SOUP_MESSAGE_NO_REDIRECT);
    // Started once and left running across redirects, so a limit of 5000 ms covers all hops
    // together, up to the final response headers.
    if (options.connect_timeout_ms && ex->timer == 0)
        ex->timer = g_timeout_add(*options.connect_timeout_ms, on_timeout, ex.get());
    // Both are fetched before the call because arguments are evaluated in no fixed order, and ex
    // is null once release() has run. on_sent takes the ownership back.
    SoupSession* session = ex->http->session_.get();
    GCancellable* cancellable = ex->request->cancellable.get();
    soup_session_send_async(session, msg, G_PRIORITY_DEFAULT, cancellable, on_sent, ex.release());
}

gboolean Exchange::on_timeout(gpointer data) {
    auto* ex = static_cast<Exchange*>(data);
    // The source ends with this call, so its id is cleared to keep fail from removing it again.
    // Cancelling makes the send finish in on_sent, where timed_out tells this case from a cancel
    // by the page.
    ex->timer = 0;
    ex->timed_out = true;
    g_cancellable_cancel(ex->request->cancellable.get());
    return G_SOURCE_REMOVE;
}

void Exchange::on_sent(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Exchange> ex(static_cast<Exchange*>(data));
    GError* raw_error = nullptr;
    GObjectPtr<GInputStream> stream(
        soup_session_send_finish(SOUP_SESSION(source), result, &raw_error));
    ErrorPtr error(raw_error);
    if (!stream) {
        if (ex->timed_out)
            ex->fail("connection timed out: " + ex->request->options.url);
        else if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
            ex->fail(kCancelled);
        else
            ex->fail(error ? error->message : "request failed");
        return;
    }
    const unsigned status = soup_message_get_status(ex->message.get());
    const char* location = soup_message_headers_get_one(
        soup_message_get_response_headers(ex->message.get()), "Location");
    const unsigned max = ex->request->options.max_redirections.value_or(kDefaultMaxRedirections);
    // Once the maximum is reached, the redirect reply itself is delivered. With a maximum of 0
    // that is already the first one.
    if (is_redirect(status) && location && ex->redirects < max) {
        const Hop hop = ex->follow(location, status);
        // The body of a followed or refused redirect is of no use to the page. An unusable one
        // keeps its stream, because that reply is delivered below.
        if (hop != Hop::unusable)
            g_input_stream_close(stream.get(), nullptr, nullptr);
        if (hop == Hop::next) {
            start(std::move(ex));
            return;
        }
        if (hop == Hop::out_of_scope) {
            ex->fail(scope_refusal(ex->request->options.url));
            return;
        }
    }
    // Stopped here so that the limit does not cut off a body that takes long to read.
    if (ex->timer) {
        g_source_remove(ex->timer);
        ex->timer = 0;
    }
    ex->succeed(stream.get());
}

// Resolves the location against the current URL, then edits the request's options in place. The
// edits last: an Authorization header dropped on one hop does not return on a later one, even if
// the chain leads back to the first origin.
Exchange::Hop Exchange::follow(const std::string& location, unsigned status) {
    FetchOptions& options = request->options;
    GCharPtr base(g_uri_to_string(soup_message_get_uri(message.get())));
    GUri* next = g_uri_parse_relative(soup_message_get_uri(message.get()), location.c_str(),
                                      GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr);
    if (!next)
        return Hop::unusable;
    GCharPtr next_text(g_uri_to_string(next));
    g_uri_unref(next);
    if (!url_in_http_scope(next_text.get(), http->backend_url_)) {
        // Stored only so that the refusal message names the target; no request is made to it.
        options.url = next_text.get();
        return Hop::out_of_scope;
    }
    // A redirect to another origin never carries the caller's credentials along.
    if (origin_of(next_text.get()) != origin_of(base.get()))
        std::erase_if(options.headers, [](const auto& h) {
            return g_ascii_strcasecmp(h.first.c_str(), "Authorization") == 0;
        });
    // A POST answered with 301, 302 or 303 goes on as a GET without body, while 307 and 308 repeat
    // the method and the body. A HEAD stays a HEAD.
    const bool to_get = (status == 303 && options.method != "HEAD") ||
                        ((status == 301 || status == 302) && options.method == "POST");
    if (to_get) {
        options.method = "GET";
        options.body.reset();
        std::erase_if(options.headers, [](const auto& h) {
            return g_ascii_strcasecmp(h.first.c_str(), "Content-Type") == 0 ||
                   g_ascii_strcasecmp(h.first.c_str(), "Content-Length") == 0;
        });
    }
    options.url = next_text.get();
    ++redirects;
    return Hop::next;
}

void Exchange::fail(const std::string& message_text) {
    if (timer)
        g_source_remove(timer);
    timer = 0;
    // The entry is removed before done runs, so the callback already finds the id finished.
    http->requests_.erase(request_id);
    done({std::nullopt, message_text});
}

void Exchange::succeed(GInputStream* stream) {
    SoupMessage* msg = message.get();
    FetchResponse r;
    r.status = soup_message_get_status(msg);
    r.status_text = soup_message_get_reason_phrase(msg) ? soup_message_get_reason_phrase(msg) : "";
    GCharPtr url(g_uri_to_string(soup_message_get_uri(msg)));
    r.url = url.get();
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_message_get_response_headers(msg));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value))
        r.headers.emplace_back(name, value);

    // A bodyless reply gets an id as well, but no entry, so reading it would yield "unknown body
    // id".
    r.body_id = http->next_id_++;
    // Bodyless replies are never read, so nothing is kept for them.
    if (status_has_no_body(r.status) || request->options.method == "HEAD") {
        g_input_stream_close(stream, nullptr, nullptr);
    } else {
        auto body = std::make_shared<HttpFacility::Body>(http->chunk_pool_);
        body->page = request->page;
        // The stream is borrowed from on_sent, which releases its own reference on return.
        body->stream = ref_object(stream);
        http->bodies_[r.body_id] = std::move(body);
    }
    http->requests_.erase(request_id);
    done({std::move(r), {}});
}

void HttpFacility::read_body(std::uint32_t body_id, ReadDone done) {
    auto it = bodies_.find(body_id);
    if (it == bodies_.end()) {
        const bool cancelled =
            std::ranges::find(cancelled_bodies_, body_id) != cancelled_bodies_.end();
        done({std::nullopt, cancelled ? kCancelled : "unknown body id"});
        return;
    }
    // Holds the body through this call, since answer_waiting may erase the map entry and start
    // still needs the object.
    auto body = it->second;
    if (body->waiting) {
        done({std::nullopt, "a read of this body is already running"});
        return;
    }
    body->waiting = std::move(done);
    // Answering first can free a read-ahead slot or empty the chunk being filled, which gives the
    // network read started next more room.
    BodyPump::answer_waiting(this, body_id, *body);
    BodyPump::start(this, body_id, body);
}

void BodyPump::start(HttpFacility* http, std::uint32_t id,
                     const std::shared_ptr<HttpFacility::Body>& body) {
    HttpFacility::Body& b = *body;
    // Makes start harmless to call at any time: it does nothing while a read runs, after the end,
    // a failure or a cancel, or while the read-ahead is full. A later read_body sets it going
    // again.
    if (b.pumping || b.ended || b.closed || !b.error.empty() || !room_to_fill(b))
        return;
    if (!b.staging)
        b.staging = std::make_unique_for_overwrite<std::uint8_t[]>(kStagingSize);
    // The chunk may be handed to the page while this read runs, so the read lands
    // aside; its size never exceeds the chunk's free space, which only grows meanwhile.
    const std::size_t size = std::min(kStagingSize, b.filling.free_size());
    b.pumping = true;
    auto pump = std::make_unique<BodyPump>(BodyPump{http, id, body});
    g_input_stream_read_async(b.stream.get(), b.staging.get(), size, G_PRIORITY_DEFAULT,
                              b.cancellable.get(), on_read, pump.release());
}

void BodyPump::on_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BodyPump> pump(static_cast<BodyPump*>(data));
    HttpFacility::Body& b = *pump->body;
    GError* raw_error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &raw_error);
    ErrorPtr error(raw_error);
    // Cleared before anything else, because start refuses while it is set.
    b.pumping = false;
    if (n < 0) {
        const bool cancelled = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
        // After cancel_body any failure is reported as a cancellation, whatever the stream's own
        // error says. The text also stops further pumping.
        b.error = cancelled || b.closed ? kCancelled : error->message;
    } else if (n == 0) {
        b.ended = true;
    } else {
        std::memcpy(b.filling.free_space(), b.staging.get(), static_cast<std::size_t>(n));
        b.filling.commit(static_cast<std::size_t>(n));
        drain_available(b);
    }
    // cancel_body left the stream open because a read was running. No new read is started, but a
    // page still waiting gets its answer.
    if (b.closed) {
        g_input_stream_close(b.stream.get(), nullptr, nullptr);
        answer_waiting(pump->http, pump->body_id, b);
        return;
    }
    answer_waiting(pump->http, pump->body_id, b);
    start(pump->http, pump->body_id, pump->body);
}

// Takes whatever else has already arrived without waiting, straight into the chunk,
// so a fast body travels in few large chunks while a slow one is still delivered promptly.
void BodyPump::drain_available(HttpFacility::Body& b) {
    // Streams that cannot be polled are left to the asynchronous reads alone.
    GInputStream* stream = b.stream.get();
    if (!G_IS_POLLABLE_INPUT_STREAM(stream) ||
        !g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream)))
        return;
    while (room_to_fill(b)) {
        const gssize n = g_pollable_input_stream_read_nonblocking(
            G_POLLABLE_INPUT_STREAM(stream), b.filling.free_space(), b.filling.free_size(), nullptr,
            nullptr);
        if (n == 0)
            b.ended = true;
        // A negative result means that nothing is available or that the read failed; either way
        // the draining stops here, and what was collected is kept.
        if (n <= 0)
            return;
        b.filling.commit(static_cast<std::size_t>(n));
    }
}

bool BodyPump::room_to_fill(HttpFacility::Body& b) {
    // Turning over the full chunk first means that whenever this returns true, the chunk has free
    // space. With seven chunks ready and the eighth just filled, it moves that one over and
    // returns false.
    if (b.filling.free_size() == 0)
        b.ready.emplace_back(b.filling.finish_data());
    return b.ready.size() < kReadAheadChunks;
}

// Gives the waiting read what there is: data first, then the end or the failure.
void BodyPump::answer_waiting(HttpFacility* http, std::uint32_t id, HttpFacility::Body& b) {
    if (!b.waiting)
        return;
    if (!b.ready.empty()) {
        // The callback is taken out before it is called, so that it may ask for the next chunk at
        // once.
        auto done = std::exchange(b.waiting, nullptr);
        BytesPtr chunk = std::move(b.ready.front());
        b.ready.pop_front();
        done({std::move(chunk), {}});
    } else if (b.filling.used() > 0) {
        auto done = std::exchange(b.waiting, nullptr);
        done({BytesPtr(b.filling.finish_data()), {}});
    } else if (b.ended || !b.error.empty()) {
        auto done = std::exchange(b.waiting, nullptr);
        const std::string error = b.error;
        // The end or the failure is reported once; afterwards the id is unknown. The caller's
        // shared pointer keeps b valid past this line.
        http->bodies_.erase(id);
        if (error.empty())
            done({BytesPtr(ChunkBuffer::end_marker()), {}});
        else
            done({std::nullopt, error});
    }
}

void HttpFacility::cancel(std::uint32_t request_id) {
    auto it = requests_.find(request_id);
    if (it == requests_.end())
        return;
    g_cancellable_cancel(it->second->cancellable.get());
    // A request not yet sent has no callback to clean it up, so it is removed here and a later
    // send reports the cancellation. One being sent stays until on_sent sees the cancelled
    // operation and calls fail.
    if (!it->second->sending) {
        requests_.erase(it);
        remember_cancelled(cancelled_requests_, request_id);
    }
}

void HttpFacility::cancel_body(std::uint32_t body_id) {
    auto it = bodies_.find(body_id);
    if (it == bodies_.end())
        return;
    auto body = it->second;
    bodies_.erase(it);
    remember_cancelled(cancelled_bodies_, body_id);
    // Closing a body before its end drops the connection, so the server stops sending.
    // A running read is cancelled first; the stream is closed once it has stopped.
    body->closed = true;
    // A page read can be waiting only while a network read runs, so on_read will answer it. With
    // none running nobody waits, and the stream can be closed at once.
    if (body->pumping)
        g_cancellable_cancel(body->cancellable.get());
    else
        g_input_stream_close(body->stream.get(), nullptr, nullptr);
}

// Drops what earlier loads of the same window left behind. For load 3 of a label, loads 1 and 2 of
// that label are cancelled, while load 3 itself and other labels stay.
void HttpFacility::cancel_pages_before(const PageRef& page) {
    auto left_behind = [&page](const PageRef& owner) {
        return owner.label == page.label && owner.load < page.load;
    };
    // The ids are gathered first because cancel and cancel_body erase from the maps, which would
    // invalidate the loops' iterators.
    std::vector<std::uint32_t> requests, bodies;
    for (const auto& [id, request] : requests_)
        if (left_behind(request->page))
            requests.push_back(id);
    for (const auto& [id, body] : bodies_)
        if (left_behind(body->page))
            bodies.push_back(id);
    for (auto id : requests)
        cancel(id);
    for (auto id : bodies)
        cancel_body(id);
}

} // namespace ostrel
