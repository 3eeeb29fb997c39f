/*
 * Answers requests for the app's own scheme. Paths under the bridge's prefix go to the bridge; the
 * rest are resolved to a table key, decompressed whole in memory and returned with the headers for
 * that key. Because resolving falls back to index.html, an unknown path normally gets that page
 * with status 200, and an error is left for a table without it or a file that does not decompress.
 */
#include "asset_scheme.hpp"

#include "app.hpp"
#include "asset_resolve.hpp"
#include "asset_table.hpp"
#include "brotli_codec.hpp"

#include <libsoup/soup.h>

namespace ostrel {

namespace {

void fail_request(WebKitURISchemeRequest* request, const char* message) {
    ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// The loopback channel's origin, without the trailing "/" of its base URL.
std::string loopback_origin(const Shell& shell) {
    std::string origin = shell.bridge_channel().base_url();
    if (!origin.empty() && origin.back() == '/')
        origin.pop_back();
    return origin;
}

void serve_asset(const Shell& shell, WebKitURISchemeRequest* request, const std::string& path) {
    const auto key = resolve_asset_key(
        path, [](std::string_view k) { return assets::find(k).has_value(); },
        [](const std::string& line) { g_debug("%s", line.c_str()); });
    if (!key) {
        fail_request(request, "no such file");
        return;
    }
    // Holds a value without a check: resolve_asset_key returns only keys that this same lookup has
    // accepted.
    const auto file = assets::find(*key);
    BytesPtr bytes(brotli_decompress(file->bytes, file->original_size));
    if (!bytes) {
        fail_request(request, "corrupt embedded file");
        return;
    }
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get())));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type_for(*key).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : asset_reply_headers(*key, loopback_origin(shell)))
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The response takes ownership of the headers, so they are not freed here, while our reference
    // to the response itself is dropped below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    const std::string path = raw_path ? raw_path : "/";
    if (path.starts_with(Bridge::kInvokePrefix))
        shell->bridge().handle(request, path);
    else
        serve_asset(*shell, request, path);
}

} // namespace

void register_app_scheme(Shell& shell, WebKitWebContext* context) {
    // `shell` is handed over as a bare pointer with no destroy callback, so it must outlive the
    // requests made in this context.
    webkit_web_context_register_uri_scheme(context, kAppScheme, on_request, &shell, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

} // namespace ostrel
