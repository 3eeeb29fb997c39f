#pragma once
// Commands from pages to the shell. Every call is checked against the permission
// set (window label and page origin) before its handler runs.
#include "gobject_ptr.hpp"
#include "page_ref.hpp"

#include <cstdint>
#include <functional>
#include <glib.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace ostrel {

class Shell;
struct ShellWindow;

// Where a call's answer goes: the web view's request on the app scheme, or a
// request on the loopback channel. `bytes` is borrowed.
class ReplySink {
  public:
    virtual ~ReplySink() = default;
    virtual void send(GBytes* bytes, const char* content_type, int status) = 0;
};

// One command call in flight. Handlers may answer later: they keep the shared
// pointer until they do. A call is answered exactly once.
class Call {
  public:
    Call(std::unique_ptr<ReplySink> sink, std::string command, PageRef page, nlohmann::json args,
         BytesPtr body);
    ~Call();

    const std::string& command() const { return command_; }
    const std::string& label() const { return page_.label; }
    const PageRef& page() const { return page_; }
    const nlohmann::json& args() const { return args_; }
    GBytes* body() const { return body_.get(); }

    void ok(const nlohmann::json& result = nullptr);
    // Takes ownership of `bytes`.
    void ok_bytes(GBytes* bytes);
    void fail(const std::string& message);
    bool answered() const { return answered_; }

  private:
    void finish(GBytes* bytes, const char* content_type, int status);

    std::unique_ptr<ReplySink> sink_;
    std::string command_;
    PageRef page_;
    nlohmann::json args_;
    BytesPtr body_;
    bool answered_ = false;
};

using CallPtr = std::shared_ptr<Call>;
using CommandHandler = std::function<void(const CallPtr&)>;

class Bridge {
  public:
    explicit Bridge(Shell& shell) : shell_(shell) {}
    void register_commands();
    // Serves a request for "/__ostrel__/invoke/<command>".
    void handle(WebKitURISchemeRequest* request, const std::string& path);
    // Runs `command` for a page of `caller`; refuses it unless the window and its page may
    // call commands. Every transport hands its calls over here as they came: `origin` is the
    // Origin the request announced (null: none), `args` the JSON text of the arguments, and a
    // caller of null is refused (a transport passes null for a request it does not accept).
    void dispatch(std::unique_ptr<ReplySink> sink, const std::string& command, ShellWindow* caller,
                  const char* origin, std::string_view args, BytesPtr body);

    static constexpr const char* kInvokePrefix = "/__ostrel__/invoke/";

  private:
    void add(const std::string& name, CommandHandler handler);
    void add_app_commands();
    void add_window_commands();
    void add_http_commands();
    void add_misc_commands();
    bool allowed(ShellWindow* caller, const char* origin) const;

    Shell& shell_;
    std::map<std::string, CommandHandler> commands_;
};

// Convenience for handlers: the argument `name` as T, or `fallback` when absent.
template <typename T> T arg_or(const nlohmann::json& args, const char* name, T fallback) {
    if (!args.is_object() || !args.contains(name) || args[name].is_null())
        return fallback;
    return args[name].get<T>();
}

} // namespace ostrel
