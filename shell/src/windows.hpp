#pragma once
// The shell's web-view windows, found by label.
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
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
    GtkWindow* window = nullptr; // owned by the application
    WebKitWebView* view = nullptr;
    bool intercept_close = false;
    bool decorated = false;
};

class Windows {
  public:
    explicit Windows(Shell& shell) : shell_(shell) {}

    ShellWindow& create(const WindowOptions& options);
    ShellWindow* find(const std::string& label);
    ShellWindow* find_by_view(WebKitWebView* view);
    std::vector<std::string> labels() const;
    std::vector<ShellWindow*> all();

    // Delivers an event to the page of one window, if that page is the app's.
    void emit_to(ShellWindow& w, const std::string& event, const nlohmann::json& payload);

    static void present(ShellWindow& w);
    static void set_decorated(ShellWindow& w, bool decorated, bool shadow = true);

  private:
    WebKitWebView* create_view(const std::string& label);
    void connect_signals(ShellWindow& w);

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
    static void on_destroy(GtkWidget*, gpointer data);
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data);
    static gboolean on_window_state(GtkWidget*, GdkEvent*, gpointer data);
    static void on_view_close(WebKitWebView*, gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer data);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer data);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer data);

    Shell& shell_;
    std::map<std::string, std::unique_ptr<ShellWindow>> windows_;
};

} // namespace ostrel
