#include "bridge_channel.hpp"

#include "app.hpp"
#include "asset_resolve.hpp"
#include "rules.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>

namespace ostrel {

namespace {

constexpr std::string_view kInvokeSegment = "/invoke/";

void set_cors(SoupServerMessage* msg) {
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(headers, "Access-Control-Allow-Origin", kAppOrigin.data());
    soup_message_headers_replace(headers, "Vary", "Origin");
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
}

void answer_text(SoupServerMessage* msg, unsigned status, const std::string& text) {
    soup_server_message_set_status(msg, status, nullptr);
    soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY,
                                     text.data(), text.size());
}

// Answers through a paused request of the channel. The request may be gone by then
// (the page left): the answer is dropped.
class ChannelReply final : public ReplySink {
  public:
    explicit ChannelReply(SoupServerMessage* msg) : msg_(ref_object(msg)) {
        soup_server_message_pause(msg);
        g_signal_connect(msg, "disconnected", G_CALLBACK(on_disconnected), gone_.get());
    }
    ~ChannelReply() override { g_signal_handlers_disconnect_by_data(msg_.get(), gone_.get()); }

    void send(GBytes* bytes, const char* content_type, int status) override {
        if (*gone_)
            return;
        SoupServerMessage* msg = msg_.get();
        set_cors(msg);
        soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Content-Type",
                                     content_type);
        // The chunk's buffer is handed on, not copied.
        soup_message_body_append_bytes(soup_server_message_get_response_body(msg), bytes);
        soup_server_message_unpause(msg);
    }

  private:
    static void on_disconnected(SoupServerMessage*, gpointer gone) {
        *static_cast<bool*>(gone) = true;
    }

    GObjectPtr<SoupServerMessage> msg_;
    std::unique_ptr<bool> gone_ = std::make_unique<bool>(false);
};

// "/{token}/invoke/{command}"; leaves both empty for any other path.
void split_invoke_path(std::string_view path, std::string_view& token, std::string& command) {
    const auto segment = path.find(kInvokeSegment);
    if (!path.starts_with('/') || segment == std::string_view::npos || segment < 2)
        return;
    token = path.substr(1, segment - 1);
    command = percent_decode(path.substr(segment + kInvokeSegment.size()));
}

// The arguments travel in the query, which the server has already decoded.
std::string_view args_from(GHashTable* query) {
    const char* raw = query ? static_cast<const char*>(g_hash_table_lookup(query, "a")) : nullptr;
    return raw ? raw : "";
}

BytesPtr body_of(SoupServerMessage* msg) {
    SoupMessageBody* body = soup_server_message_get_request_body(msg);
    if (!body || body->length == 0)
        return nullptr;
    return BytesPtr(soup_message_body_flatten(body));
}

// Refuses a request at once, before its body is read: the connection is taken from the
// server, answered and closed, so a caller without the token cannot make the shell take
// in a body of any size.
void refuse_unread(SoupServerMessage* msg) {
    GObjectPtr<GIOStream> stream(soup_server_message_steal_connection(msg));
    if (!stream)
        return;
    static constexpr std::string_view kForbidden = "HTTP/1.1 403 Forbidden\r\n"
                                                   "Content-Type: text/plain; charset=utf-8\r\n"
                                                   "Content-Length: 9\r\n"
                                                   "Connection: close\r\n\r\n"
                                                   "forbidden";
    g_output_stream_write_all(g_io_stream_get_output_stream(stream.get()), kForbidden.data(),
                              kForbidden.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(stream.get(), nullptr, nullptr);
}

} // namespace

BridgeChannel::~BridgeChannel() {
    if (server_)
        soup_server_disconnect(server_.get());
}

bool BridgeChannel::install() {
    server_.reset(static_cast<SoupServer*>(g_object_new(SOUP_TYPE_SERVER, nullptr)));
    soup_server_add_early_handler(server_.get(), nullptr, on_headers, this, nullptr);
    soup_server_add_handler(server_.get(), nullptr, on_request, this, nullptr);
    GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    GObjectPtr<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), 0));
    GError* raw = nullptr;
    if (!soup_server_listen(server_.get(), address.get(), SoupServerListenOptions(0), &raw)) {
        ErrorPtr error(raw);
        g_warning("bridge channel off: %s", error ? error->message : "cannot listen");
        server_.reset();
        return false;
    }
    GSList* uris = soup_server_get_uris(server_.get());
    const int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    host_ = "127.0.0.1:" + std::to_string(port);
    base_url_ = "http://" + host_ + "/";
    return true;
}

void BridgeChannel::on_request(SoupServer*, SoupServerMessage* msg, const char* path,
                               GHashTable* query, gpointer self) {
    static_cast<BridgeChannel*>(self)->serve(msg, path, query);
}

void BridgeChannel::on_headers(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                               gpointer self) {
    static_cast<BridgeChannel*>(self)->screen(msg, path);
}

bool BridgeChannel::from_app_page(SoupServerMessage* msg) const {
    SoupMessageHeaders* in = soup_server_message_get_request_headers(msg);
    const char* host = soup_message_headers_get_one(in, "Host");
    const char* origin = soup_message_headers_get_one(in, "Origin");
    // Only pages of the app, reaching this very address (not a name rebound to it).
    return host && host_ == host && origin && std::string_view(origin) == kAppOrigin;
}

void BridgeChannel::screen(SoupServerMessage* msg, const char* path) {
    // A preflight carries no body and is answered in full by `serve`.
    if (std::string_view(soup_server_message_get_method(msg)) == "OPTIONS" && from_app_page(msg))
        return;
    std::string_view token;
    std::string command;
    split_invoke_path(path ? path : "", token, command);
    if (!from_app_page(msg) || !shell_.windows().find_by_channel_token(token))
        refuse_unread(msg);
}

void BridgeChannel::serve(SoupServerMessage* msg, const char* path, GHashTable* query) {
    // A reply goes out as headers, then body: without this, the second write waits for the
    // peer's delayed acknowledgement of the first, tens of milliseconds per call.
    if (GSocket* socket = soup_server_message_get_socket(msg))
        g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
    if (!from_app_page(msg)) {
        answer_text(msg, SOUP_STATUS_FORBIDDEN, "forbidden");
        return;
    }
    const char* origin =
        soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Origin");
    const std::string_view method = soup_server_message_get_method(msg);
    if (method == "OPTIONS") {
        set_cors(msg);
        soup_message_headers_replace(soup_server_message_get_response_headers(msg),
                                     "Access-Control-Allow-Methods", "POST");
        soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
        return;
    }
    std::string_view token;
    std::string command;
    split_invoke_path(path ? path : "", token, command);
    ShellWindow* caller =
        method == "POST" ? shell_.windows().find_by_channel_token(token) : nullptr;
    shell_.bridge().dispatch(std::make_unique<ChannelReply>(msg), command, caller, origin,
                             args_from(query), caller ? body_of(msg) : nullptr);
}

} // namespace ostrel
