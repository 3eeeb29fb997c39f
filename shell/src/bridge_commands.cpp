// The commands pages may call, grouped by facility.
#include "app.hpp"
#include "bridge.hpp"
#include "rules.hpp"

#include <gdk/gdk.h>
#include <stdexcept>

namespace ostrel {

namespace {

using nlohmann::json;

// An unrealized window has no GdkWindow yet and reports no flags, so the state queries below
// answer false for it.
GdkWindowState window_flags(ShellWindow& w) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
    return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

// Gives the pointer's position in root window coordinates, which the GTK drag calls expect.
// Without a pointer device it returns false and leaves x and y untouched.
bool pointer_position(GtkWindow* window, int& x, int& y) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return false;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return true;
}

// Maps compass letters to the window edge or corner to drag, "nw" being the top left corner. Other
// text throws, which dispatch turns into a failed call.
GdkWindowEdge edge_from(const std::string& edge) {
    if (edge == "n")
        return GDK_WINDOW_EDGE_NORTH;
    if (edge == "s")
        return GDK_WINDOW_EDGE_SOUTH;
    if (edge == "e")
        return GDK_WINDOW_EDGE_EAST;
    if (edge == "w")
        return GDK_WINDOW_EDGE_WEST;
    if (edge == "ne")
        return GDK_WINDOW_EDGE_NORTH_EAST;
    if (edge == "nw")
        return GDK_WINDOW_EDGE_NORTH_WEST;
    if (edge == "se")
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (edge == "sw")
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    throw std::runtime_error("unknown edge: " + edge);
}

json size_json(int width, int height) {
    return {{"width", width}, {"height", height}};
}

HeaderList headers_from(const json& args) {
    HeaderList headers;
    if (!args.contains("headers") || !args["headers"].is_array())
        return headers;
    for (const auto& pair : args["headers"])
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    return headers;
}

json headers_json(const HeaderList& headers) {
    // Pairs instead of an object keep repeated names such as Set-Cookie apart. Starting from an
    // array also makes an empty list come out as [] and not null.
    json out = json::array();
    for (const auto& [name, value] : headers)
        out.push_back({name, value});
    return out;
}

// Builds the options for a new window from a page's arguments. A missing label, a wrong type or a
// URL outside the application throws before any window is created.
WindowOptions window_options_from(const json& args) {
    WindowOptions o;
    o.label = args.at("label").get<std::string>();
    if (!o.label.starts_with("window-"))
        throw std::runtime_error("window label must begin \"window-\": " + o.label);
    std::string url = arg_or<std::string>(args, "url", "/");
    // Reduces the URL to a path in two steps: an app URL loses its origin, then a leading slash is
    // added where it is missing. "settings" becomes "/settings" and "" becomes "/".
    if (is_app_origin_url(url))
        url = url.substr(kAppOrigin.size());
    if (url.empty() || url.front() != '/')
        url = "/" + url;
    if (url.find("://") != std::string::npos)
        throw std::runtime_error("window url must be a path of the application: " + url);
    o.path = url;
    // For this and the options below, arg_or treats null like a missing argument, while a value of
    // the wrong type throws.
    o.title = arg_or<std::string>(args, "title", "Ostrel");
    o.width = arg_or<int>(args, "width", 1200);
    o.height = arg_or<int>(args, "height", 800);
    o.min_width = arg_or<int>(args, "minWidth", 800);
    o.min_height = arg_or<int>(args, "minHeight", 600);
    o.center = arg_or<bool>(args, "center", false);
    o.decorations = arg_or<bool>(args, "decorations", false);
    return o;
}

} // namespace

// The handlers hold `this`, so the bridge must stay at its address for as long as they can run.
void Bridge::add_app_commands() {
    add("app.name", [this](const CallPtr& c) { c->ok(shell_.config().app_name); });
    add("app.version", [this](const CallPtr& c) { c->ok(shell_.config().version); });
    add("app.identifier", [this](const CallPtr& c) { c->ok(shell_.config().app_id); });
    add("app.framework_version", [](const CallPtr& c) {
        // These functions report the WebKitGTK library loaded at run time, which may be newer than
        // the headers used for the build.
        c->ok(std::to_string(webkit_get_major_version()) + "." +
              std::to_string(webkit_get_minor_version()) + "." +
              std::to_string(webkit_get_micro_version()));
    });
    add("event.emit", [this](const CallPtr& c) {
        const auto& a = c->args();
        // The event name is required. A missing payload is sent as null and a missing target as an
        // empty string.
        shell_.emit(a.at("event").get<std::string>(), a.value("payload", json()),
                    arg_or<std::string>(a, "target", ""));
        c->ok();
    });
}

void Bridge::add_window_commands() {
    // Window commands act on the calling window.
    auto on_window = [this](const std::string& name, auto action) {
        // The action is copied into the stored handler, because on_window and its parameters are
        // gone when the command runs. The window is looked up by label on each call, so a handler
        // keeps no pointer to a window that may have closed.
        add(name, [this, action](const CallPtr& c) {
            ShellWindow* w = shell_.windows().find(c->label());
            if (!w)
                throw std::runtime_error("window not found: " + c->label());
            action(*w, c);
        });
    };
    // Wraps GTK calls that take just the window. The ok means the request was made, not that the
    // desktop has carried it out.
    auto simple = [on_window](const std::string& name, void (*fn)(GtkWindow*)) {
        on_window(name, [fn](ShellWindow& w, const CallPtr& c) {
            fn(w.window);
            c->ok();
        });
    };
    simple("window.minimize", gtk_window_iconify);
    simple("window.maximize", gtk_window_maximize);
    simple("window.unmaximize", gtk_window_unmaximize);
    // Asks for a close through GTK's delete event, which arrives from the main loop later and can
    // be intercepted, unlike window.destroy.
    simple("window.close", gtk_window_close);
    on_window("window.toggle_maximize", [](ShellWindow& w, const CallPtr& c) {
        if (window_flags(w) & GDK_WINDOW_STATE_MAXIMIZED)
            gtk_window_unmaximize(w.window);
        else
            gtk_window_maximize(w.window);
        c->ok();
    });
    on_window("window.show", [](ShellWindow& w, const CallPtr& c) {
        gtk_widget_show(GTK_WIDGET(w.window));
        c->ok();
    });
    on_window("window.hide", [](ShellWindow& w, const CallPtr& c) {
        gtk_widget_hide(GTK_WIDGET(w.window));
        c->ok();
    });
    on_window("window.set_focus", [](ShellWindow& w, const CallPtr& c) {
        Windows::present(w);
        c->ok();
    });
    on_window("window.destroy", [](ShellWindow& w, const CallPtr& c) {
        // Answers first, because destroying the window takes its web view, and so the waiting
        // page, with it.
        c->ok();
        gtk_widget_destroy(GTK_WIDGET(w.window));
    });
    on_window("window.intercept_close", [](ShellWindow& w, const CallPtr& c) {
        // A missing or non-boolean argument throws here and leaves the flag as it was.
        w.intercept_close = c->args().at("enabled").get<bool>();
        c->ok();
    });
    on_window("window.is_maximized", [](ShellWindow& w, const CallPtr& c) {
        // Without the conversion the masked flag would reach the page as a number: a maximized
        // window would answer 4 instead of true.
        c->ok(bool(window_flags(w) & GDK_WINDOW_STATE_MAXIMIZED));
    });
    on_window("window.is_minimized", [](ShellWindow& w, const CallPtr& c) {
        c->ok(bool(window_flags(w) & GDK_WINDOW_STATE_ICONIFIED));
    });
    on_window("window.is_fullscreen", [](ShellWindow& w, const CallPtr& c) {
        c->ok(bool(window_flags(w) & GDK_WINDOW_STATE_FULLSCREEN));
    });
    on_window("window.is_visible", [](ShellWindow& w, const CallPtr& c) {
        // Reports the widget's show flag, not whether the user can see the window: a minimized or
        // covered window still counts as visible.
        c->ok(bool(gtk_widget_get_visible(GTK_WIDGET(w.window))));
    });
    on_window("window.is_focused", [](ShellWindow& w, const CallPtr& c) {
        c->ok(bool(gtk_window_is_active(w.window)));
    });
    on_window("window.set_fullscreen", [](ShellWindow& w, const CallPtr& c) {
        if (c->args().at("fullscreen").get<bool>())
            gtk_window_fullscreen(w.window);
        else
            gtk_window_unfullscreen(w.window);
        c->ok();
    });
    on_window("window.start_dragging", [](ShellWindow& w, const CallPtr& c) {
        int x = 0, y = 0;
        // The 1 passed below is the primary mouse button. Without a pointer no drag starts, and
        // the call still succeeds.
        if (pointer_position(w.window, x, y))
            gtk_window_begin_move_drag(w.window, 1, x, y, GDK_CURRENT_TIME);
        c->ok();
    });
    on_window("window.start_resize_dragging", [](ShellWindow& w, const CallPtr& c) {
        // Read before the pointer is queried, so an unknown edge fails the call even when no drag
        // could start.
        const GdkWindowEdge edge = edge_from(c->args().at("edge").get<std::string>());
        int x = 0, y = 0;
        if (pointer_position(w.window, x, y))
            gtk_window_begin_resize_drag(w.window, edge, 1, x, y, GDK_CURRENT_TIME);
        c->ok();
    });
    on_window("window.inner_size", [](ShellWindow& w, const CallPtr& c) {
        GtkAllocation a;
        // Measures the web view, not the window, in logical pixels: 800 at a scale factor of 2
        // covers 1600 device pixels.
        gtk_widget_get_allocation(GTK_WIDGET(w.view), &a);
        c->ok(size_json(a.width, a.height));
    });
    on_window("window.outer_size", [](ShellWindow& w, const CallPtr& c) {
        int width = 0, height = 0;
        gtk_window_get_size(w.window, &width, &height);
        c->ok(size_json(width, height));
    });
    on_window("window.scale_factor", [](ShellWindow& w, const CallPtr& c) {
        // GTK 3 gives whole numbers here, even where the desktop scales by a fraction.
        c->ok(gtk_widget_get_scale_factor(GTK_WIDGET(w.window)));
    });
    on_window("window.title", [](ShellWindow& w, const CallPtr& c) {
        // GTK returns null for a window without a title, and a JSON string cannot be built from a
        // null pointer.
        const char* title = gtk_window_get_title(w.window);
        c->ok(title ? title : "");
    });
    on_window("window.set_title", [](ShellWindow& w, const CallPtr& c) {
        gtk_window_set_title(w.window, c->args().at("title").get<std::string>().c_str());
        c->ok();
    });
    on_window("webview.set_zoom", [](ShellWindow& w, const CallPtr& c) {
        const double value = c->args().at("value").get<double>();
        // Written as a negation so that NaN is refused too; `value <= 0` would let it pass.
        if (!(value > 0))
            throw std::runtime_error("zoom must be positive");
        webkit_web_view_set_zoom_level(w.view, value);
        c->ok();
    });
    on_window("webview.zoom", [](ShellWindow& w, const CallPtr& c) {
        c->ok(webkit_web_view_get_zoom_level(w.view));
    });
    add("window.all", [this](const CallPtr& c) { c->ok(shell_.windows().labels()); });
    add("window.create", [this](const CallPtr& c) {
        const WindowOptions o = window_options_from(c->args());
        // Labels must be unique, because handlers find their window by label alone.
        if (shell_.windows().find(o.label))
            throw std::runtime_error("a window labelled " + o.label + " already exists");
        shell_.windows().create(o);
        c->ok();
    });
}

void Bridge::add_http_commands() {
    // First step of a fetch: it registers the request and answers with a "rid". The page passes
    // that to http.fetch_send, whose answer carries the response head and another "rid" for the
    // body, to be used with http.fetch_read_body and http.fetch_cancel_body.
    add("http.fetch", [this](const CallPtr& c) {
        const auto& a = c->args();
        FetchOptions options;
        options.method = arg_or<std::string>(a, "method", "GET");
        options.url = a.at("url").get<std::string>();
        options.headers = headers_from(a);
        // An empty body counts as none. The extra reference lets the options keep the bytes after
        // the Call, which owns its own reference, has gone.
        if (c->body() && g_bytes_get_size(c->body()) > 0)
            options.body.reset(g_bytes_ref(c->body()));
        // Both limits are set just when the page sends a number; otherwise the defaults in
        // FetchOptions stand.
        if (a.contains("maxRedirections") && a["maxRedirections"].is_number())
            options.max_redirections = a["maxRedirections"].get<unsigned>();
        if (a.contains("connectTimeout") && a["connectTimeout"].is_number())
            options.connect_timeout_ms = a["connectTimeout"].get<unsigned>();
        // Proxy and relaxed certificate options are not honoured: requests always
        // go direct and always verify the server's certificate.
        c->ok({{"rid", shell_.http().open(std::move(options), c->page())}});
    });
    add("http.fetch_send", [this](const CallPtr& c) {
        // The callback holds the Call, which keeps the page's request open until the response
        // arrives. If the callback is destroyed without having run, the Call's destructor reports
        // the failure.
        shell_.http().send(c->args().at("rid").get<std::uint32_t>(), [c](Outcome<FetchResponse> r) {
            if (!r.value)
                return c->fail(r.error);
            // Sends the head of the response without its body; the "rid" here is the body's id,
            // not the id this command was called with.
            c->ok({{"status", r.value->status},
                   {"statusText", r.value->status_text},
                   {"url", r.value->url},
                   {"headers", headers_json(r.value->headers)},
                   {"rid", r.value->body_id}});
        });
    });
    add("http.fetch_read_body", [this](const CallPtr& c) {
        shell_.http().read_body(c->args().at("rid").get<std::uint32_t>(), [c](Outcome<BytesPtr> r) {
            if (!r.value)
                return c->fail(r.error);
            // ok_bytes takes ownership, so the pointer has to be released; with get() the bytes
            // would be freed twice. This command answers with raw bytes instead of JSON, which is
            // why kBytesResultCommands lists it for the loopback channel.
            c->ok_bytes(r.value->release());
        });
    });
    add("http.fetch_cancel", [this](const CallPtr& c) {
        // The ok does not tell the page whether there was still anything to cancel.
        shell_.http().cancel(c->args().at("rid").get<std::uint32_t>());
        c->ok();
    });
    add("http.fetch_cancel_body", [this](const CallPtr& c) {
        shell_.http().cancel_body(c->args().at("rid").get<std::uint32_t>());
        c->ok();
    });
}

void Bridge::add_misc_commands() {
    add("opener.open", [](const CallPtr& c) {
        const std::string url = c->args().at("url").get<std::string>();
        // Checked before the launch, because the desktop would start whatever program is
        // registered for the URL's scheme.
        if (!opener_allows(url))
            throw std::runtime_error("url not allowed by the opener: " + url);
        GError* raw = nullptr;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
            // Owns the GError while the exception copies its message, then frees it as the
            // exception leaves the scope.
            ErrorPtr error(raw);
            throw std::runtime_error(error ? error->message : "cannot open " + url);
        }
        c->ok();
    });
    add("deep_link.get_current", [this](const CallPtr& c) {
        const auto& links = shell_.current_deep_links();
        // An empty json() is null, so the page gets null when no links are held.
        c->ok(links ? json(*links) : json());
    });
    add("deep_link.take_launch", [this](const CallPtr& c) {
        auto links = shell_.take_launch_deep_links();
        // An empty list is sent as null and not [], so the page can test for null as with
        // deep_link.get_current.
        c->ok(links.empty() ? json() : json(links));
    });
    // This and the next command answer with constants; the desktop is not asked, and the user sees
    // no prompt.
    add("notification.is_permission_granted", [](const CallPtr& c) { c->ok(true); });
    add("notification.request_permission", [](const CallPtr& c) { c->ok("granted"); });
    add("notification.notify", [this](const CallPtr& c) {
        shell_.notifier().notify(c->args().at("title").get<std::string>(),
                                 arg_or<std::string>(c->args(), "body", ""),
                                 [c](const std::string& error) {
                                     // An empty string stands for success. The call stays open
                                     // until the notifier reports back.
                                     if (error.empty())
                                         c->ok();
                                     else
                                         c->fail(error);
                                 });
    });
    add("process.exit", [this](const CallPtr& c) {
        // Answers before quitting, since the process may be gone before a later answer could be
        // sent.
        c->ok();
        shell_.quit(arg_or<int>(c->args(), "code", 0));
    });
    add("updater.check", [this](const CallPtr& c) {
        shell_.updater().check(
            [c](const std::optional<UpdateOffer>& offer, const std::string& error) {
                // Three outcomes: an error fails the call, no offer answers null, and an offer
                // answers with its details. The error is tested first, so a failed check does not
                // look like being up to date.
                if (!error.empty())
                    return c->fail(error);
                if (!offer)
                    return c->ok();
                c->ok({{"version", offer->version},
                       {"currentVersion", offer->current_version},
                       {"date", offer->date},
                       {"body", offer->body},
                       {"rawJson", offer->raw}});
            });
    });
    // Installs the update the last check found; a page cannot name a package of its own.
    // Progress goes to the calling window as "updater-progress" events.
    add("updater.download_and_install", [this](const CallPtr& c) {
        // The progress callback needs just the label, so it copies that and leaves the Call to the
        // completion callback. The call is answered once, at the end, while any number of progress
        // events may come before.
        const std::string label = c->label();
        shell_.updater().download_and_install(
            [this, label](const json& event) { shell_.emit("updater-progress", event, label); },
            [c](const std::string& error) {
                if (error.empty())
                    c->ok();
                else
                    c->fail(error);
            });
    });
    add("process.restart", [this](const CallPtr& c) {
        // Answered first for the same reason as in process.exit.
        c->ok();
        shell_.restart();
    });
    add("window_state.filename",
        [this](const CallPtr& c) { c->ok(shell_.window_state().filename()); });
    add("window_state.save", [this](const CallPtr& c) {
        // Saves the state of all windows, not just the caller's. A false result becomes an
        // exception, so the page learns that nothing dependable was written.
        if (!shell_.window_state().save(shell_.windows().all()))
            throw std::runtime_error("cannot write " + shell_.window_state().filename());
        c->ok();
    });
    add("window_state.restore", [this](const CallPtr& c) {
        // Defaults to the calling window, but a page may name another one by its label.
        const std::string label = arg_or<std::string>(c->args(), "label", c->label());
        ShellWindow* w = shell_.windows().find(label);
        if (!w)
            throw std::runtime_error("window not found: " + label);
        // Must come before restore, which then works from the reloaded state.
        shell_.window_state().reload();
        // The window is shown just when restore reports success; otherwise its visibility stays as
        // it was, and the call still answers ok.
        if (shell_.window_state().restore(*w))
            gtk_widget_show(GTK_WIDGET(w->window));
        c->ok();
    });
}

} // namespace ostrel
