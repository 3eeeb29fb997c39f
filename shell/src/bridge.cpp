/*
 * Turns requests on the app scheme into command calls and answers them. Bridge::handle takes the
 * command name, calling window, arguments and body out of a request and passes them to dispatch,
 * which checks permission, wraps them in a Call and runs the handler found in the command table.
 * The handler answers through the Call, which sends the first answer to its ReplySink and drops
 * later ones. Commands must be registered before calls arrive, because an unknown name is refused
 * just like a forbidden one.
 */
#include "bridge.hpp"

#include "app.hpp"
#include "asset_resolve.hpp"
#include "rules.hpp"

#include <libsoup/soup.h>

namespace ostrel {

namespace {

// Reads in blocking steps of up to 64 KiB. A request without a body stream gives null, an empty
// stream gives bytes of length zero, so handlers have to test for both.
BytesPtr read_request_body(WebKitURISchemeRequest* request) {
    GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    if (!stream)
        return nullptr;
    GByteArray* buffer = g_byte_array_new();
    guint8 chunk[64 * 1024];
    for (;;) {
        const gssize n = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
        if (n <= 0)
            break;
        g_byte_array_append(buffer, chunk, static_cast<guint>(n));
    }
    // Takes over the array's storage without a copy and frees the array itself, so buffer needs no
    // unref.
    return BytesPtr(g_byte_array_free_to_bytes(buffer));
}

// The arguments travel percent-encoded in a header.
std::string read_args(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* raw = headers ? soup_message_headers_get_one(headers, "X-Ostrel-Args") : nullptr;
    // Unescaping gives null for broken percent-encoding, which ends up as "" just like a missing
    // header. "%7B%22rid%22%3A7%7D" becomes {"rid":7}.
    GCharPtr decoded(raw ? g_uri_unescape_string(raw, nullptr) : nullptr);
    return decoded ? decoded.get() : "";
}

// Arguments that are missing or not a JSON object count as none.
nlohmann::json parse_args(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value, which is no object: "" and
    // "[1]" both end as {}.
    auto args = nlohmann::json::parse(text, nullptr, false);
    return args.is_object() ? args : nlohmann::json::object();
}

// Answers through the web view's request on the app scheme.
class SchemeReply final : public ReplySink {
  public:
    explicit SchemeReply(WebKitURISchemeRequest* request) : request_(ref_object(request)) {}

    void send(GBytes* bytes, const char* content_type, int status) override {
        GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(
            stream.get(), static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_status(response, status, nullptr);
        webkit_uri_scheme_response_set_content_type(response, content_type);
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", content_type);
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
        webkit_uri_scheme_request_finish_with_response(request_.get(), response);
        // The request holds its own reference to the response by now; this drops the one from
        // creation.
        g_object_unref(response);
    }

  private:
    GObjectPtr<WebKitURISchemeRequest> request_;
};

} // namespace

Call::Call(std::unique_ptr<ReplySink> sink, std::string command, PageRef page, nlohmann::json args,
           BytesPtr body)
    : sink_(std::move(sink)), command_(std::move(command)), page_(std::move(page)),
      args_(std::move(args)), body_(std::move(body)) {}

Call::~Call() {
    // Runs when the last CallPtr goes, while the sink is still alive, so a handler that forgets to
    // answer cannot leave the page waiting.
    if (!answered_)
        fail("command ended without a reply: " + command_);
}

void Call::ok(const nlohmann::json& result) {
    const std::string text = result.dump();
    finish(g_bytes_new(text.data(), text.size()), "application/json", 200);
}

void Call::ok_bytes(GBytes* bytes) {
    finish(bytes, "application/octet-stream", 200);
}

void Call::fail(const std::string& message) {
    finish(g_bytes_new(message.data(), message.size()), "text/plain; charset=utf-8", 400);
}

void Call::finish(GBytes* bytes, const char* content_type, int status) {
    // Owns the bytes from here on, so they are released after sending and also when a second
    // answer is dropped.
    BytesPtr owned(bytes);
    if (answered_)
        return;
    // Set before sending, so an answer attempted during send is dropped too.
    answered_ = true;
    sink_->send(bytes, content_type, status);
}

void Bridge::add(const std::string& name, CommandHandler handler) {
    commands_[name] = std::move(handler);
}

void Bridge::register_commands() {
    add_app_commands();
    add_window_commands();
    add_http_commands();
    add_misc_commands();
}

bool Bridge::allowed(ShellWindow* caller, const char* origin) const {
    if (!caller || !window_label_allowed(caller->label))
        return false;
    const char* page = webkit_web_view_get_uri(caller->view);
    if (!page || !is_app_origin_url(page))
        return false;
    // Frames of other origins inside an app page announce themselves by their Origin.
    return !origin || std::string_view(origin) == kAppOrigin;
}

void Bridge::handle(WebKitURISchemeRequest* request, const std::string& path) {
    // The path must begin with kInvokePrefix, as its length is cut off unchecked:
    // "/__ostrel__/invoke/app.name" gives "app.name".
    const std::string command = percent_decode(path.substr(std::string(kInvokePrefix).size()));
    ShellWindow* caller =
        shell_.windows().find_by_view(webkit_uri_scheme_request_get_web_view(request));
    const bool is_post = g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") == 0;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    // A null caller is refused by allowed, so other methods share the refusal below.
    if (!is_post)
        caller = nullptr;
    // A caller that may not call gets its refusal before its body is read: a foreign frame
    // must not make the shell buffer what it sends.
    if (!commands_.contains(command) || !allowed(caller, origin)) {
        dispatch(std::make_unique<SchemeReply>(request), command, nullptr, origin, "", nullptr);
        return;
    }
    dispatch(std::make_unique<SchemeReply>(request), command, caller, origin, read_args(request),
             read_request_body(request));
}

void Bridge::dispatch(std::unique_ptr<ReplySink> sink, const std::string& command,
                      ShellWindow* caller, const char* origin, std::string_view args,
                      BytesPtr body) {
    auto handler = commands_.find(command);
    if (handler == commands_.end() || !allowed(caller, origin)) {
        // This temporary Call answers on the spot, with the same text for an unknown command as
        // for a forbidden caller.
        Call(std::move(sink), command, {}, nullptr, nullptr)
            .fail("command not allowed: " + command);
        return;
    }
    auto call =
        std::make_shared<Call>(std::move(sink), command, PageRef{caller->label, caller->page_load},
                               parse_args(args), std::move(body));
    try {
        // Exceptions reach the catch just while the handler itself runs; callbacks that answer
        // later must call fail themselves.
        handler->second(call);
    } catch (const std::exception& e) {
        call->fail(e.what());
    }
}

} // namespace ostrel
