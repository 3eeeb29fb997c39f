#pragma once
// The shell's web-view windows, found by label.
#include <cstdint>
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <webkit2/webkit2.h>

namespace ostrel {

class Shell;

struct WindowOptions {
    std::string label;
    std::string path = "/"; // on the app's origin
    std::string title = "Ostrel";
    int width = 1200;
    int height = 800;
    int min_width = 800;
    int min_height = 600;
    bool center = false;
    bool decorations = false;
    bool shadow = true;
};

struct ShellWindow {
    std::string label;
    GtkWindow* window = nullptr; // owned by the toolkit until destroyed
    WebKitWebView* view = nullptr;
    bool intercept_close = false;
    bool decorated = false;
    // Counts the pages this window has shown; calls carry the count of their page.
    std::uint64_t page_load = 0;
    // Proves on the loopback channel that a call comes from this window's app pages.
    std::string channel_token;
    // When the window's page was last loaded again after its web process died (monotonic).
    std::int64_t page_recovered_at = 0;
};

class Windows {
  public:
    explicit Windows(Shell& shell) : shell_(shell) {}

    ShellWindow& create(const WindowOptions& options);
    ShellWindow* find(const std::string& label);
    ShellWindow* find_by_view(WebKitWebView* view);
    ShellWindow* find_by_channel_token(std::string_view token);
    // The window whose web view shows the web engine's page `page_id`.
    ShellWindow* find_by_page_id(std::uint64_t page_id);
    std::vector<std::string> labels() const;
    std::vector<ShellWindow*> all();

    // Delivers an event to the page of one window, if that page is the app's.
    void emit_to(ShellWindow& w, const std::string& event, const nlohmann::json& payload);

    static void present(ShellWindow& w);
    static void set_decorated(ShellWindow& w, bool decorated, bool shadow = true);

  private:
    WebKitWebView* create_view(const ShellWindow& w);
    // Ends what the window's pages before `load` left running (all of them: UINT64_MAX).
    void end_pages_before(const std::string& label, std::uint64_t load);
    void connect_signals(ShellWindow& w);

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
    static void on_destroy(GtkWidget*, gpointer data);
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data);
    static gboolean on_window_state(GtkWidget*, GdkEvent*, gpointer data);
    static void on_view_close(WebKitWebView*, gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer data);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer data);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer data);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer data);

    Shell& shell_;
    std::map<std::string, std::unique_ptr<ShellWindow>> windows_;
};

} // namespace ostrel
