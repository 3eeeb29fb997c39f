// What every handler can reach: the settings, the database, the object store and the
// shared services. One App lives for the whole process.
#pragma once

#include "core/config.hpp"
#include "core/db.hpp"
#include "core/router.hpp"

#include <memory>

namespace ostrel {

class LocalStore;
class RateLimiter;
class Backoff;
class MailRelay;
namespace files {
class DeletionGuards;
class SpoolingBytes;
} // namespace files
namespace sandbox {
class Runner;
}

struct App {
    explicit App(Config settings);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Config config;
    std::unique_ptr<db::Database> database;
    std::string signing_key;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<RateLimiter> address_limiter; // failed logins per client address
    std::unique_ptr<Backoff> login_backoff;       // failed logins per (account, client address)
    std::unique_ptr<RateLimiter> mail_per_email;  // codes, resets, sign-ups per email address
    std::unique_ptr<RateLimiter> mail_per_client; // the same per client address
    std::unique_ptr<MailRelay> relay;             // only with an SMTP relay
    std::unique_ptr<files::DeletionGuards> deletion_guards; // asked before stored bytes are deleted
    std::unique_ptr<sandbox::Runner> parsers;       // reads untrusted files in helper processes
    std::unique_ptr<files::SpoolingBytes> spooling; // single uploads' bytes being received
};

void add_all_routes(http::Router& router, App& app);

// Removes what interrupted work left behind (see files/cleanup.hpp); at start and periodically.
void clean_up(App& app);

// The hidden sub-command a helper process is started with, and what it runs.
inline constexpr std::string_view helper_command = "parse-worker";
int run_helper();

} // namespace ostrel
