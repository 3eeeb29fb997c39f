#pragma once
// The running shell: the GTK application, its web context and its facilities.
#include "bridge.hpp"
#include "bridge_channel.hpp"
#include "bridge_socket.hpp"
#include "config.hpp"
#include "gobject_ptr.hpp"
#include "http_facility.hpp"
#include "notifier.hpp"
#include "tray.hpp"
#include "updater.hpp"
#include "window_state.hpp"
#include "windows.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace ostrel {

// The deep-link facility's own announcement of a second start's links (a list of URLs).
inline constexpr const char* kNewDeepLinksEvent = "deep-link-new-url";

struct LaunchOptions {
    bool automation = false;
    std::vector<std::string> args; // as handed to the process, for restart
};

class Shell {
  public:
    Shell(Config config, LaunchOptions launch);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs the event loop; returns the process exit status.
    int run();

    const Config& config() const { return config_; }
    bool automation() const { return launch_.automation; }
    GApplication* application() const { return app_.get(); }
    WebKitWebContext* web_context() const { return context_.get(); }
    Windows& windows() { return windows_; }
    HttpFacility& http() { return http_; }
    Notifier& notifier() { return notifier_; }
    Updater& updater() { return updater_; }
    WindowStateKeeper& window_state() { return window_state_; }
    Bridge& bridge() { return bridge_; }
    const BridgeChannel& bridge_channel() const { return channel_; }
    // True when the web processes get the extension that carries bytes over the page socket.
    bool page_socket_attached() const { return socket_attached_; }
    const std::optional<std::vector<std::string>>& current_deep_links() const {
        return deep_links_;
    }
    // The links this process was started with, handed out once: they arrive before any page
    // listens for links, so the first page that asks acts on them and later loads do not.
    std::vector<std::string> take_launch_deep_links() { return std::exchange(launch_links_, {}); }

    // Sends an event to every window, or to the window labelled `target`.
    void emit(const std::string& event, const nlohmann::json& payload,
              const std::string& target = {});
    void show_main();
    void hide_main();
    void quit(int status);
    void restart();
    bool restart_requested() const { return restart_requested_; }
    // The main window has shown its first page: what start-up left until then runs now.
    void main_page_loaded();

  private:
    void install_facilities();
    void setup();
    void create_main_window();
    void on_command_line(GApplicationCommandLine* cmdline);
    void second_instance(const std::vector<std::string>& args);
    // Records the arguments' links as the current deep link; false when there are none.
    bool examine_deep_links(const std::vector<std::string>& args);
    void connect_automation();

    static void on_startup(GApplication*, gpointer self);
    static int on_command_line_cb(GApplication*, GApplicationCommandLine*, gpointer self);
    static void on_shutdown(GApplication*, gpointer self);

    Config config_;
    LaunchOptions launch_;
    GObjectPtr<GApplication> app_;
    GObjectPtr<WebKitWebContext> context_;
    HttpFacility http_;
    WindowStateKeeper window_state_;
    Notifier notifier_;
    Updater updater_{config_};
    Windows windows_;
    Bridge bridge_;
    BridgeChannel channel_;
    BridgeSocket socket_;
    bool socket_attached_ = false;
    Tray tray_;
    std::optional<std::vector<std::string>> deep_links_;
    std::vector<std::string> launch_links_;
    int exit_status_ = 0;
    bool restart_requested_ = false;
    bool started_ = false;
    std::vector<guint> signal_sources_;
    bool setup_done_ = false;
    guint setup_timer_ = 0;
};

} // namespace ostrel
