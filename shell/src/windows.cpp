#include "windows.hpp"

#include "app.hpp"
#include "bridge_channel.hpp"
#include "bridge_script.hpp"
#include "rules.hpp"
#include "token.hpp"

namespace ostrel {

namespace {

// How long after bringing a dead page back the shell will not do so again.
constexpr gint64 kPageRecoveryPause = 30 * G_USEC_PER_SEC;

struct SignalData {
    Windows* windows;
    Shell* shell;
    std::string label;
};

void free_signal_data(gpointer data, GClosure*) {
    std::unique_ptr<SignalData>(static_cast<SignalData*>(data)).reset();
}

template <typename F>
void connect(gpointer instance, const char* signal, F handler, Windows* windows, Shell* shell,
             const std::string& label) {
    // Owned by the closure: released by GLib when the signal is disconnected.
    auto data = std::make_unique<SignalData>(SignalData{windows, shell, label});
    g_signal_connect_data(instance, signal, G_CALLBACK(handler), data.release(), free_signal_data,
                          GConnectFlags(0));
}

} // namespace

WebKitWebView* Windows::create_view(const ShellWindow& w) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    add_bridge_script(content, shell_.config(), w.label,
                      BridgeChannelAccess{shell_.bridge_channel().base_url(), w.channel_token});
    WebKitSettings* settings = webkit_settings_new();
    // Zoom keys stay off: the web view binds none, and the UI does its own zoom.
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                              shell_.web_context(), "user-content-manager", content,
                                              "settings", settings, "is-controlled-by-automation",
                                              shell_.automation() ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    return view;
}

ShellWindow& Windows::create(const WindowOptions& o) {
    auto w = std::make_unique<ShellWindow>();
    w->label = o.label;
    w->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // Each window keeps the application running; it ends once none is left.
    g_application_hold(shell_.application());
    w->channel_token = random_token();
    w->view = create_view(*w);
    gtk_window_set_title(w->window, o.title.c_str());
    gtk_window_set_default_size(w->window, o.width, o.height);
    // The minimum is the web view's: window hints would also count client-side borders.
    gtk_widget_set_size_request(GTK_WIDGET(w->view), o.min_width, o.min_height);
    set_decorated(*w, o.decorations, o.shadow);
    if (o.center)
        gtk_window_set_position(w->window, GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));
    gtk_widget_show(GTK_WIDGET(w->view));

    auto& ref = *w;
    windows_[o.label] = std::move(w);
    connect_signals(ref);
    if (shell_.window_state().restore(ref))
        gtk_widget_show(GTK_WIDGET(ref.window));
    webkit_web_view_load_uri(ref.view, (std::string(kAppOrigin) + o.path).c_str());
    return ref;
}

void Windows::set_decorated(ShellWindow& w, bool decorated, bool shadow) {
    w.decorated = decorated;
    if (decorated) {
        gtk_window_set_titlebar(w.window, nullptr);
        gtk_window_set_decorated(w.window, TRUE);
    } else if (shadow) {
        // An empty client-side title bar: no system frame, but the toolkit still draws
        // the window shadow and resize borders where a compositor is running.
        GtkWidget* empty = gtk_event_box_new();
        gtk_widget_set_size_request(empty, -1, 0);
        gtk_window_set_titlebar(w.window, empty);
    } else {
        gtk_window_set_decorated(w.window, FALSE);
    }
}

void Windows::connect_signals(ShellWindow& w) {
    connect(w.window, "delete-event", on_delete, this, &shell_, w.label);
    connect(w.window, "destroy", on_destroy, this, &shell_, w.label);
    connect(w.window, "configure-event", on_configure, this, &shell_, w.label);
    connect(w.window, "window-state-event", on_window_state, this, &shell_, w.label);
    connect(w.view, "close", on_view_close, this, &shell_, w.label);
    connect(w.view, "load-changed", on_load_changed, this, &shell_, w.label);
    connect(w.view, "web-process-terminated", on_web_process_terminated, this, &shell_, w.label);
    connect(w.view, "decide-policy", on_decide_policy, this, &shell_, w.label);
    connect(w.view, "create", on_create, this, &shell_, w.label);
}

ShellWindow* Windows::find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

ShellWindow* Windows::find_by_view(WebKitWebView* view) {
    for (auto& [_, w] : windows_)
        if (w->view == view)
            return w.get();
    return nullptr;
}

ShellWindow* Windows::find_by_channel_token(std::string_view token) {
    for (auto& [_, w] : windows_)
        if (same_token(w->channel_token, token))
            return w.get();
    return nullptr;
}

ShellWindow* Windows::find_by_page_id(std::uint64_t page_id) {
    for (auto& [_, w] : windows_)
        if (webkit_web_view_get_page_id(w->view) == page_id)
            return w.get();
    return nullptr;
}

void Windows::end_pages_before(const std::string& label, std::uint64_t load) {
    shell_.http().cancel_pages_before(PageRef{label, load});
}

std::vector<std::string> Windows::labels() const {
    std::vector<std::string> out;
    for (const auto& [label, _] : windows_)
        out.push_back(label);
    return out;
}

std::vector<ShellWindow*> Windows::all() {
    std::vector<ShellWindow*> out;
    for (auto& [_, w] : windows_)
        out.push_back(w.get());
    return out;
}

void Windows::emit_to(ShellWindow& w, const std::string& event, const nlohmann::json& payload) {
    const char* uri = webkit_web_view_get_uri(w.view);
    if (!uri || !is_app_origin_url(uri))
        return;
    const std::string script =
        "window.__OSTREL_INTERNALS__&&window.__OSTREL_INTERNALS__.dispatch(" +
        nlohmann::json(event).dump() + "," + payload.dump() + ")";
    webkit_web_view_evaluate_javascript(w.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void Windows::present(ShellWindow& w) {
    gtk_widget_show(GTK_WIDGET(w.window));
    gtk_window_present(w.window);
}

gboolean Windows::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* d = static_cast<SignalData*>(data);
    ShellWindow* w = d->windows->find(d->label);
    if (!w || !w->intercept_close)
        return FALSE;
    d->windows->emit_to(*w, "window-close-requested", nullptr);
    return TRUE;
}

void Windows::on_destroy(GtkWidget*, gpointer data) {
    auto* d = static_cast<SignalData*>(data);
    if (ShellWindow* w = d->windows->find(d->label))
        d->shell->window_state().forget_window(*w);
    d->windows->end_pages_before(d->label, UINT64_MAX);
    d->windows->windows_.erase(d->label);
    g_application_release(d->shell->application());
}

gboolean Windows::on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    auto* d = static_cast<SignalData*>(data);
    ShellWindow* w = d->windows->find(d->label);
    if (!w)
        return FALSE;
    d->shell->window_state().track(*w);
    // The event's own size includes client-side shadow margins; the window size does not.
    int width = 0, height = 0;
    gtk_window_get_size(w->window, &width, &height);
    d->windows->emit_to(*w, "window-resized", {{"width", width}, {"height", height}});
    return FALSE;
}

gboolean Windows::on_window_state(GtkWidget*, GdkEvent*, gpointer data) {
    auto* d = static_cast<SignalData*>(data);
    if (ShellWindow* w = d->windows->find(d->label))
        d->shell->window_state().track(*w);
    return FALSE;
}

void Windows::on_view_close(WebKitWebView*, gpointer data) {
    auto* d = static_cast<SignalData*>(data);
    if (ShellWindow* w = d->windows->find(d->label))
        gtk_widget_destroy(GTK_WIDGET(w->window));
}

void Windows::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* d = static_cast<SignalData*>(data);
    // Once a new page is committed the old one is gone: nothing will read what it left open.
    if (event == WEBKIT_LOAD_COMMITTED) {
        if (ShellWindow* w = d->windows->find(d->label)) {
            // Interception belongs to the page that asked for it, which is gone.
            w->intercept_close = false;
            d->windows->end_pages_before(d->label, ++w->page_load);
        }
    }
    if (event == WEBKIT_LOAD_FINISHED) {
        g_debug("window %s loaded %s", d->label.c_str(), webkit_web_view_get_uri(view));
        if (d->label == "main")
            d->shell->main_page_loaded();
    }
}

void Windows::on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* d = static_cast<SignalData*>(data);
    ShellWindow* w = d->windows->find(d->label);
    if (!w)
        return;
    // A dead page can no longer answer a close request: the window must close again.
    w->intercept_close = false;
    d->windows->end_pages_before(d->label, ++w->page_load);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    // A dead page leaves an empty window behind: say so, and bring the page back, unless it
    // has just died the same way (a page that cannot run must not spin).
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ran out of memory";
    const gint64 now = g_get_monotonic_time();
    if (w->page_recovered_at != 0 && now - w->page_recovered_at < kPageRecoveryPause) {
        g_warning("the page of window %s %s again; leaving it", d->label.c_str(), why);
        return;
    }
    w->page_recovered_at = now;
    g_warning("the page of window %s %s; loading it again", d->label.c_str(), why);
    webkit_web_view_reload(view);
}

gboolean Windows::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A file dropped on the window must reach the page as a drop event, never
    // replace the application with the file.
    if (uri && g_str_has_prefix(uri, "file:")) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

GtkWidget* Windows::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    // Links that ask for a new browser window go to the system browser, by the
    // opener's rule; the shell opens its own windows only through window.create.
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && opener_allows(uri))
        g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
    return nullptr;
}

} // namespace ostrel
