#pragma once
// The updater facility: reads the update manifest, downloads the offered package while
// reporting progress, refuses it unless its minisign signature verifies against the configured
// public key, and installs it with the system's package tool behind a graphical password
// prompt.
#include "config.hpp"
#include "gobject_ptr.hpp"
#include "update_manifest.hpp"

#include <functional>
#include <libsoup/soup.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The prompt shown by the graphical password dialogs (and the polkit action's message).
inline constexpr const char* kUpdatePromptTitle = "Authentication Required";
inline constexpr const char* kUpdatePromptText = "Enter your password to install the update:";

// The command that installs `package` (with its detached `signature`, which the helper checks
// again on its own copy) with the rights it needs: the installer helper run
// directly when the process already has them, else through pkexec, else through sudo with a
// zenity or kdialog prompt. Empty when no way to ask for the password exists.
struct InstallCommand {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> environment;
};
struct InstallTools {
    bool privileged = false;  // already root: no privilege step
    std::string helper;       // the installer helper
    std::string askpass;      // the sudo prompt helper
    std::string pkexec, sudo; // found programs, or empty
    bool zenity_or_kdialog = false;
};
std::optional<InstallCommand> install_command(const InstallTools& tools, const std::string& package,
                                              const std::string& signature);

class Updater {
  public:
    using CheckDone =
        std::function<void(std::optional<UpdateOffer> offer, const std::string& error)>;
    // {"event":"Started","data":{"contentLength":N}}, {"event":"Progress","data":
    // {"chunkLength":N}}, {"event":"Finished"}.
    using Progress = std::function<void(const nlohmann::json& event)>;
    using Done = std::function<void(const std::string& error)>; // empty: installed

    explicit Updater(const Config& config);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    void check(CheckDone done);
    // Downloads, verifies and installs the update the last check found.
    void download_and_install(Progress progress, Done done);
    const std::optional<UpdateOffer>& last_offer() const { return offer_; }

  private:
    struct CheckJob;
    struct Download;
    static void on_manifest(GObject* source, GAsyncResult* result, gpointer data);
    static void on_sent(GObject* source, GAsyncResult* result, gpointer data);
    static void on_read(GObject* source, GAsyncResult* result, gpointer data);
    static void on_installed(GObject* source, GAsyncResult* result, gpointer data);
    void read_next(std::unique_ptr<Download> job);
    void downloaded(std::unique_ptr<Download> job);
    InstallTools tools() const;

    const Config& config_;
    GObjectPtr<SoupSession> session_;
    std::optional<UpdateOffer> offer_;
    bool busy_ = false;
    std::shared_ptr<bool> alive_;
};

} // namespace ostrel
