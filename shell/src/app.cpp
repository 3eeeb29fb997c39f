#include "app.hpp"

#include "application.hpp"
#include "asset_scheme.hpp"
#include "icon.hpp"
#include "rules.hpp"

#include <csignal>
#include <cstring>
#include <glib-unix.h>

namespace ostrel {

namespace {

// Under "C" or "POSIX" the web view would report the language tag "C", which the
// UI's formatting cannot use.
bool environment_locale_is_c() {
    const gchar* const* names = g_get_language_names();
    if (!names || !names[0])
        return true;
    const std::string first = names[0];
    return first == "C" || first == "POSIX" || first.starts_with("C.");
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    ShellWindow* main = shell->windows().find("main");
    return main ? main->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell->config().app_name.c_str());
    webkit_application_info_set_version(info, 0, 2, 2);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), shell);
}

std::vector<std::string> command_line_args(GApplicationCommandLine* cmdline) {
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(cmdline, &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    g_strfreev(argv);
    return args;
}

// The tray waits for the main window's first page, so that building it does not hold up the
// page's start; a page that never finishes loading must not leave the program without it.
constexpr guint kSetupAtLatestMs = 3000;

gboolean on_terminate(gpointer self) {
    // A session that ends, or a service manager that stops the program, sends a signal rather
    // than Quit: leave the same way, so that what is kept on exit is written.
    static_cast<Shell*>(self)->quit(0);
    return G_SOURCE_CONTINUE;
}

} // namespace

Shell::Shell(Config config, LaunchOptions launch)
    : config_(std::move(config)), launch_(std::move(launch)), windows_(*this), bridge_(*this),
      channel_(*this), socket_(*this) {
    auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    // A browser under test automation is started afresh for every session. Tests of
    // the single-instance guard ask for uniqueness explicitly.
    const char* single = g_getenv("OSTREL_SINGLE_INSTANCE");
    if (launch_.automation && !(single && std::strcmp(single, "1") == 0))
        flags = GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE);
    app_.reset(application_new(config_.app_id.c_str(), flags));
    g_signal_connect(app_.get(), "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(app_.get(), "command-line", G_CALLBACK(on_command_line_cb), this);
    g_signal_connect(app_.get(), "shutdown", G_CALLBACK(on_shutdown), this);
}

Shell::~Shell() {
    for (guint id : signal_sources_)
        g_source_remove(id);
    if (setup_timer_)
        g_source_remove(setup_timer_);
}

int Shell::run() {
    GError* raw = nullptr;
    bool remote = false;
    if (g_application_register(G_APPLICATION(app_.get()), nullptr, &raw)) {
        // Read now: once the application has run, it is no longer registered.
        remote = g_application_get_is_remote(G_APPLICATION(app_.get()));
    } else {
        // Without a session bus there is no single-instance guard, but the
        // application itself must still start.
        ErrorPtr error(raw);
        g_warning("running without the single-instance guard: %s",
                  error ? error->message : "registration failed");
        g_application_set_flags(
            G_APPLICATION(app_.get()),
            GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_NON_UNIQUE));
    }
    std::vector<char*> argv;
    std::string program = "ostrel";
    argv.push_back(program.data());
    for (auto& a : launch_.args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status =
        g_application_run(G_APPLICATION(app_.get()), int(argv.size() - 1), argv.data());
    if (remote)
        return status;
    return exit_status_;
}

void Shell::on_startup(GApplication*, gpointer self) {
    // Ends the process with a message when there is no display, as before any window exists.
    gtk_init(nullptr, nullptr);
    static_cast<Shell*>(self)->install_facilities();
}

void Shell::install_facilities() {
    const std::string data_dir = user_data_dir(config_);
    http_.install(data_dir, config_.backend_url);
    window_state_.install(user_config_dir(config_));
    notifier_.install(config_.app_name);
    bridge_.register_commands();
    channel_.install();

    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", (data_dir + "/webview").c_str(), "base-cache-directory",
        (std::string(g_get_user_cache_dir()) + "/" + config_.app_id + "/webview").c_str(), nullptr);
    context_.reset(webkit_web_context_new_with_website_data_manager(data));
    g_object_unref(data);
    register_app_scheme(*this, context_.get());
    socket_attached_ = socket_.install() && socket_.attach(context_.get());
    if (environment_locale_is_c()) {
        const char* languages[] = {"en-US", nullptr};
        webkit_web_context_set_preferred_languages(context_.get(), languages);
    }
    if (launch_.automation) {
        webkit_web_context_set_automation_allowed(context_.get(), TRUE);
        g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started),
                         this);
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        signal_sources_.push_back(g_unix_signal_add(signal, on_terminate, this));
    GdkPixbuf* icon = app_icon_pixbuf();
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
}

int Shell::on_command_line_cb(GApplication*, GApplicationCommandLine* cmdline, gpointer self) {
    static_cast<Shell*>(self)->on_command_line(cmdline);
    return 0;
}

void Shell::on_command_line(GApplicationCommandLine* cmdline) {
    const auto args = command_line_args(cmdline);
    if (g_application_command_line_get_is_remote(cmdline)) {
        second_instance(args);
        return;
    }
    examine_deep_links(args);
    if (!started_) {
        started_ = true;
        launch_links_ = deep_link_arguments(args, config_.deep_link_scheme);
        create_main_window();
        setup_timer_ = g_timeout_add(
            kSetupAtLatestMs,
            [](gpointer self) -> gboolean {
                auto* shell = static_cast<Shell*>(self);
                shell->setup_timer_ = 0;
                shell->main_page_loaded();
                return G_SOURCE_REMOVE;
            },
            this);
    }
}

void Shell::main_page_loaded() {
    if (setup_done_)
        return;
    setup_done_ = true;
    if (setup_timer_) {
        g_source_remove(setup_timer_);
        setup_timer_ = 0;
    }
    setup();
}

void Shell::create_main_window() {
    WindowOptions main;
    main.label = "main";
    // Without a session the start page would only load the whole application to learn that
    // and send the user on to sign in. The sign-in page is also a finished document of its
    // own, drawn before the application's code has loaded: open it directly.
    if (!http_.holds_backend_cookie(kSessionCookie))
        main.path = kSignedOutStartPath;
    windows_.create(main);
    if (ShellWindow* w = windows_.find("main"))
        gtk_window_present(w->window);
}

void Shell::setup() {
    const std::string icon_dir =
        std::string(g_get_user_runtime_dir()) + "/" + config_.app_id + "-tray";
    tray_.build(config_.app_id, icon_dir,
                {[this] { show_main(); }, [this] { hide_main(); }, [this] { quit(0); }});
    tray_.watch_primary_click(g_application_get_dbus_connection(G_APPLICATION(app_.get())));
}

bool Shell::examine_deep_links(const std::vector<std::string>& args) {
    auto links = deep_link_arguments(args, config_.deep_link_scheme);
    if (links.empty())
        return false;
    deep_links_ = std::move(links);
    return true;
}

void Shell::second_instance(const std::vector<std::string>& args) {
    // The same links also go out one by one below; the UI acts on each arrival once.
    if (examine_deep_links(args))
        emit(kNewDeepLinksEvent, *deep_links_);
    show_main();
    for (const auto& link : deep_link_arguments(args, config_.deep_link_scheme))
        emit("deep-link-received", link);
}

void Shell::emit(const std::string& event, const nlohmann::json& payload,
                 const std::string& target) {
    for (ShellWindow* w : windows_.all())
        if (target.empty() || w->label == target)
            windows_.emit_to(*w, event, payload);
}

void Shell::show_main() {
    if (ShellWindow* w = windows_.find("main"))
        Windows::present(*w);
}

void Shell::hide_main() {
    if (ShellWindow* w = windows_.find("main"))
        gtk_widget_hide(GTK_WIDGET(w->window));
}

void Shell::quit(int status) {
    exit_status_ = status;
    g_application_quit(G_APPLICATION(app_.get()));
}

void Shell::restart() {
    restart_requested_ = true;
    quit(0);
}

void Shell::on_shutdown(GApplication*, gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    shell->window_state_.save(shell->windows_.all());
    // Copied text outlives the program where a clipboard manager is running to keep it.
    gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

} // namespace ostrel
