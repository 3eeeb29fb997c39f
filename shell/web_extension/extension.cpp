// Loaded by the shell into each of its web processes. In the main frame of a page on the
// app's own origin it gives the bridge script one native function that sends a call
// over the shell's page socket, so that bytes reach the page without passing the web
// engine's network loader. Other pages and frames get nothing.
#include "rules.hpp"
#include "shell_link.hpp"

#include <memory>
#include <webkit2/webkit-web-extension.h>

namespace ostrel::ext {

namespace {

// The bridge script takes the function and removes the global before any page script runs.
constexpr const char* kNativeName = "__OSTREL_NATIVE__";

// What the native function knows about its caller: the page and which of its documents.
struct Caller {
    ShellLink* link;
    std::uint64_t page_id;
    std::uint64_t document;
};

void free_caller(gpointer data) {
    std::unique_ptr<Caller>(static_cast<Caller*>(data)).reset();
}

bool is_byte_array(JSCValue* value) {
    return jsc_value_is_typed_array(value) &&
           jsc_value_typed_array_get_type(value) == JSC_TYPED_ARRAY_UINT8;
}

// (command, JSON arguments, bytes or 0, resolve, reject, an array to answer into or 0): true
// when the call went to the shell (the promise is settled later), false when the page must
// take another way.
gboolean native_invoke(JSCValue* command, JSCValue* args, JSCValue* body, JSCValue* resolve,
                       JSCValue* reject, JSCValue* into, gpointer data) {
    const auto* caller = static_cast<Caller*>(data);
    JSCContext* context = jsc_value_get_context(resolve);
    if (!jsc_value_is_string(command) || !jsc_value_is_string(args) ||
        !jsc_value_is_function(resolve) || !jsc_value_is_function(reject)) {
        jsc_context_throw(context, "invalid bridge call");
        return FALSE;
    }
    const std::uint8_t* bytes = nullptr;
    gsize size = 0;
    for (JSCValue* bytes_argument : {body, into}) {
        if (jsc_value_is_typed_array(bytes_argument) && !is_byte_array(bytes_argument)) {
            jsc_context_throw(context, "bridge bytes must be a Uint8Array");
            return FALSE;
        }
    }
    if (is_byte_array(body))
        bytes = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(body, &size));
    std::unique_ptr<char, decltype(&g_free)> name(jsc_value_to_string(command), g_free);
    std::unique_ptr<char, decltype(&g_free)> json(jsc_value_to_string(args), g_free);
    PendingCall call;
    call.context.reset(JSC_CONTEXT(g_object_ref(context)));
    call.resolve.reset(JSC_VALUE(g_object_ref(resolve)));
    call.reject.reset(JSC_VALUE(g_object_ref(reject)));
    if (is_byte_array(into))
        call.into.reset(JSC_VALUE(g_object_ref(into)));
    call.page_id = caller->page_id;
    call.document = caller->document;
    // The bytes are copied into the outgoing frame before this returns.
    return caller->link->send(name.get(), json.get(), bytes, size, std::move(call)) ? TRUE : FALSE;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer data) {
    auto* link = static_cast<ShellLink*>(data);
    if (!webkit_frame_is_main_frame(frame))
        return;
    const std::uint64_t page_id = webkit_web_page_get_id(page);
    const std::uint64_t document = link->new_document(page_id);
    const char* uri = webkit_frame_get_uri(frame);
    if (!uri || !is_app_origin_url(uri))
        return;
    GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    auto caller = std::make_unique<Caller>(Caller{link, page_id, document});
    GObjectPtr<JSCValue> function(jsc_value_new_function(
        context.get(), kNativeName, G_CALLBACK(native_invoke), caller.release(), free_caller,
        G_TYPE_BOOLEAN, 6, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE,
        JSC_TYPE_VALUE, JSC_TYPE_VALUE));
    GObjectPtr<JSCValue> global(jsc_context_get_global_object(context.get()));
    jsc_value_object_define_property_data(global.get(), kNativeName,
                                          JSC_VALUE_PROPERTY_CONFIGURABLE, function.get());
}

void free_link(gpointer link) {
    std::unique_ptr<ShellLink>(static_cast<ShellLink*>(link)).reset();
}

} // namespace

} // namespace ostrel::ext

// The shell hands over "(ss)": the page socket's path and the secret of this shell run.
extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                               const GVariant* user_data) {
    using namespace ostrel::ext;
    auto* data = const_cast<GVariant*>(user_data);
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(ss)")))
        return;
    const char* path = nullptr;
    const char* secret = nullptr;
    g_variant_get(data, "(&s&s)", &path, &secret);
    auto link = std::make_unique<ShellLink>(path, secret);
    ShellLink* raw = link.get();
    // The link lives as long as the extension object, which is as long as the process.
    g_object_set_data_full(G_OBJECT(extension), "ostrel-shell-link", link.release(), free_link);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), raw);
}
