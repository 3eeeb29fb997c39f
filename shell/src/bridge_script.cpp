/*
 * Builds the JavaScript bridge through which a page calls the shell, and registers it with WebKit
 * as a user script. The template holds four placeholders that add_bridge_script fills with JSON,
 * which JavaScript reads as plain expressions. In the page, calls go through invoke: one that
 * carries bytes tries the native function first, and if that declines it falls back to send, which
 * picks the loopback channel or the app scheme. The reply's Content-Type decides between a
 * Uint8Array and parsed JSON. emit is an ordinary invoke, while listen and unlisten only change
 * the in-page map that dispatch reads.
 */
#include "bridge_script.hpp"

#include "bridge_channel.hpp"
#include "rules.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

// Commands travel as POST requests to the app's own scheme: JSON arguments in a
// header, bytes as the raw request body, and bytes back as the raw response, so
// nothing is ever encoded as text on the way. Calls that carry bytes either way take a
// faster road: the shell's extension in this web process (a native function it leaves on
// the window for this script alone), else the loopback channel (arguments in the query).
constexpr const char* kBridgeSource = R"JS(
(() => {
  const native = typeof window.__OSTREL_NATIVE__ === 'function' ? window.__OSTREL_NATIVE__ : null;
  delete window.__OSTREL_NATIVE__;
  if (window.__OSTREL__) return;
  const base = 'ostrel-app://localhost/__ostrel__/invoke/';
  const channel = __CHANNEL__;
  const bytesResults = new Set(__BYTES_RESULTS__);
  const notTaken = Symbol('not taken');
  const listeners = new Map();
  let nextListener = 1;

  // Resolves with the result, or with notTaken when the extension cannot reach the shell.
  // No bytes travel as 0, not null: the engine turns each argument of a native function into
  // an object, and for null that costs a thrown and discarded exception, stack trace included.
  function viaExtension(command, json, bytes, into) {
    return new Promise((resolve, reject) => {
      const taken = native(command, json, bytes ?? 0, resolve, (message) => reject(new Error(message)),
        into ?? 0);
      if (!taken) resolve(notTaken);
    });
  }

  function send(command, json, bytes) {
    const init = { method: 'POST', cache: 'no-store', credentials: 'omit' };
    if (bytes) init.body = bytes;
    if (channel && (bytes || bytesResults.has(command))) {
      // No custom header and no Content-Type: a plain cross-origin POST, with no preflight.
      const url = channel + encodeURIComponent(command) + '?a=' + encodeURIComponent(json);
      return fetch(url, init);
    }
    init.headers = { 'X-Ostrel-Args': encodeURIComponent(json) };
    return fetch(base + encodeURIComponent(command), init);
  }

  // `options.into`: a Uint8Array a bytes result may be written into (the result is then a
  // view at its start), so that a reader reusing one array allocates nothing per call.
  async function invoke(command, args, body, options) {
    const bytes = body === undefined || body === null ? undefined
      : body instanceof Uint8Array ? body : new Uint8Array(body);
    const into = options?.into instanceof Uint8Array ? options.into : undefined;
    const json = JSON.stringify(args ?? {});
    if (native && (bytes || bytesResults.has(command))) {
      const result = await viaExtension(command, json, bytes, into);
      if (result !== notTaken) return result;
    }
    const response = await send(command, json, bytes);
    if (!response.ok) throw new Error(await response.text());
    const type = response.headers.get('Content-Type') || '';
    if (type.startsWith('application/octet-stream')) {
      return new Uint8Array(await response.arrayBuffer());
    }
    const text = await response.text();
    return text ? JSON.parse(text) : null;
  }

  function dispatch(event, payload) {
    const handlers = listeners.get(event);
    if (!handlers) return;
    for (const [id, handler] of [...handlers]) {
      try {
        handler({ event, id, payload });
      } catch (error) {
        console.error('[Shell bridge]', error);
      }
    }
  }

  async function listen(event, handler) {
    const id = nextListener++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return id;
  }

  async function unlisten(event, id) {
    listeners.get(event)?.delete(id);
  }

  function emit(event, payload, target) {
    return invoke('event.emit', { event, payload: payload ?? null, target: target ?? null });
  }

  Object.defineProperty(window, '__OSTREL_INTERNALS__', {
    // `bytesTransport` names the road calls with bytes take, for diagnostics and tests.
    value: Object.freeze({ invoke, dispatch,
      bytesTransport: native ? 'extension' : channel ? 'loopback' : 'scheme' }),
    enumerable: false
  });
  Object.defineProperty(window, '__OSTREL__', {
    value: Object.freeze({
      invoke, listen, unlisten, emit,
      config: Object.freeze(__CONFIG__),
      windowLabel: __LABEL__
    }),
    enumerable: false
  });
})();
)JS";

// Only the first occurrence is replaced, so a placeholder may stand just once in the template.
// Text without it comes back unchanged and with no error, so a misspelt placeholder would reach
// the page as an undefined name.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

void add_bridge_script(WebKitUserContentManager* content, const Config& config,
                       const std::string& window_label, const BridgeChannelAccess& channel) {
    // These keys are the properties a page reads from the frozen config object, so renaming one
    // changes the page's interface. The update endpoint and its public key are not passed on.
    const nlohmann::json cfg = {
        {"appName", config.app_name},
        {"version", config.version},
        {"identifier", config.app_id},
        {"backendUrl", config.backend_url},
        {"deepLinkScheme", config.deep_link_scheme},
        {"productSite", config.product_site},
        {"supportEmail", config.support_email},
    };
    // dump() adds the quotes and escapes, so a quotation mark inside a setting stays part of its
    // string. It throws when a value is not valid UTF-8.
    std::string source = replace_once(kBridgeSource, "__CONFIG__", cfg.dump());
    source = replace_once(source, "__LABEL__", nlohmann::json(window_label).dump());
    // An empty base becomes JSON null, which is falsy in the script, so send then uses the app
    // scheme for bytes too. Otherwise the parts are joined as they are: the base must bring its
    // own separator before the token, and the script appends the encoded command after the last
    // slash.
    const nlohmann::json channel_url =
        channel.base_url.empty() ? nlohmann::json()
                                 : nlohmann::json(channel.base_url + channel.token + "/invoke/");
    source = replace_once(source, "__CHANNEL__", channel_url.dump());
    nlohmann::json bytes_results = nlohmann::json::array();
    // A listed command takes the faster road even when it has no request body. One that returns
    // bytes but is absent here still works, since invoke goes by the Content-Type; without a body
    // it just travels over the app scheme.
    for (std::string_view command : kBytesResultCommands)
        bytes_results.push_back(command);
    source = replace_once(source, "__BYTES_RESULTS__", bytes_results.dump());
    const std::string origin_pattern = std::string(kAppOrigin) + "/*";
    // WebKit expects the list of URL patterns to end with a null pointer.
    const char* allow[] = {origin_pattern.c_str(), nullptr};
    // Document start matters: the script has to take the native function off the window before
    // page code could see it. Subframes get no bridge.
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The manager holds its own reference, so the one from creation is given back.
    webkit_user_script_unref(script);
}

} // namespace ostrel
