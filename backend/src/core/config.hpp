// Settings of ostrel-server, from the command line or the environment (OSTREL_…).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

struct Config {
    std::string command; // "serve", "seed", "migrate" or "help"
    std::string host = "127.0.0.1";
    unsigned short port = 8787;
    std::filesystem::path data_dir = "data";
    std::filesystem::path ui_dir;
    std::string public_url = "http://127.0.0.1:8787";
    std::string database_url; // empty: SQLite file in the data directory
    std::string storage = "local";
    std::uint64_t storage_allowance = 50ULL * 1024 * 1024 * 1024;
    std::filesystem::path tls_cert;
    std::filesystem::path tls_key;
    int workers = 4;
    int io_threads = 2;
    std::string smtp_relay; // host:port; empty keeps mail in the local mailbox
    std::string mail_from = "Ostrel <no-reply@ostrel.test>";
    // Development conveniences (the mailbox pages, the provider stand-in) exist only with
    // --dev, which also keeps the server on a loopback address.
    bool dev = false;
    bool dev_mailbox = false;
    bool provider_stand_in = false;
    std::string trusted_proxy;  // the one peer whose X-Forwarded-For/-Proto are believed
    int request_seconds = 1800; // total time to receive one request, headers and body
    bool log_requests = true;
    std::string signing_key; // empty: generated once and kept in the data directory
    int part_url_seconds = 3600;
    int multipart_expiry_seconds = 24 * 3600;
    int cleanup_age_seconds = 24 * 3600; // leftovers younger than this are never removed
    bool demo = false;                   // seed --demo

    std::string database_location() const;
};

using ConfigResult = std::variant<Config, std::string>; // the settings, or an error message
using Environment = std::function<const char*(const char*)>;

ConfigResult parse_config(const std::vector<std::string>& args, const Environment& environment);
bool is_loopback(std::string_view host);
std::string help_text();

} // namespace ostrel
