/*
 * Starts the process in one of several modes chosen from the command line: a helper, a version or
 * help text, demo seeding, migration, or the HTTP server. The arguments are parsed into a Config,
 * which is moved into the one App that seeding, the routes and the janitor thread share. Serving
 * clears leftovers first, then registers routes, starts the janitor and blocks in the server. Bad
 * usage exits with 2 and an exception while setting up or serving with 1.
 */
#include "accounts/purge.hpp"
#include "app.hpp"
#include "core/crypto.hpp"
#include "core/log.hpp"
#include "core/server.hpp"
#include "core/static_files.hpp"
#include "files/cleanup.hpp"
#include "files/routes.hpp"
#include "seed/demo.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

using namespace ostrel;

namespace {

// Periodic housekeeping: abandoned multipart uploads expire and are removed, and so do
// expired sessions, codes and tokens; every hour the leftovers of interrupted work are cleaned up.
void run_janitor(App& app, std::stop_token stop) {
    // Counting from 1 puts the first clean_up at round 60, about an hour in; serve() has already
    // done one at startup.
    for (int round = 1; !stop.stop_requested(); ++round) {
        // Each job has its own try, so a failure in one doesn't skip the other. An exception
        // leaving the thread function would terminate the process.
        try {
            files::remove_expired_uploads(app);
            if (round % 60 == 0) {
                clean_up(app);
            }
        } catch (const std::exception& e) {
            log::error(std::string("cleaning up failed: ") + e.what());
        }
        try {
            accounts::purge_expired(*app.database);
        } catch (const std::exception& e) {
            log::error(std::string("purging expired sessions failed: ") + e.what());
        }
        // 600 naps of 100 ms make a round of about a minute, while a stop request is still noticed
        // within roughly one nap.
        for (int i = 0; i < 600 && !stop.stop_requested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

int serve(App& app) {
    // Nothing is listening yet, so whatever the spool holds was left by an earlier run.
    files::sweep_scratch(app.config.data_dir);
    // A failure here is only logged and the server still starts, whereas an exception from
    // sweep_scratch above reaches main and ends the process.
    try {
        clean_up(app);
    } catch (const std::exception& e) {
        log::error(std::string("cleaning up failed: ") + e.what());
    }
    http::Router router;
    add_all_routes(router, app);
    // Without a UI folder only the API is served: no file outside it is ever reachable.
    if (!app.config.ui_dir.empty()) {
        router.set_fallback(static_files(app.config.ui_dir));
    }

    http::ServerOptions options;
    options.host = app.config.host;
    options.port = app.config.port;
    options.workers = app.config.workers;
    options.io_threads = app.config.io_threads;
    options.spool_dir = app.config.data_dir / "tmp";
    options.tls_cert = app.config.tls_cert;
    options.tls_key = app.config.tls_key;
    options.trusted_proxy = app.config.trusted_proxy;
    options.request_deadline = std::chrono::seconds(app.config.request_seconds);
    options.log_request = [](const http::RequestLog& entry) {
        log::request(entry.method, entry.route, entry.status, entry.milliseconds);
    };
    options.log_error = [](const std::string& message) { log::error(message); };
    options.on_listening = [&](unsigned short port) {
        auto scheme = app.config.tls_cert.empty() ? "http" : "https";
        log::info(std::string("listening on ") + scheme + "://" + app.config.host + ":" +
                  std::to_string(port));
    };
    // Declared last so that it is destroyed first: when run_server returns or throws, the jthread
    // requests a stop and joins, so the janitor is finished before main destroys the App it refers
    // to.
    std::jthread janitor([&app](std::stop_token stop) { run_janitor(app, stop); });
    return http::run_server(options, router);
}

} // namespace

int main(int argc, char** argv) {
    // Writing to a connection the peer has closed then fails with EPIPE instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    // Checked before the configuration is parsed, so the helper runs without one.
    if (args.size() == 1 && args[0] == helper_command) {
        return run_helper();
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "ostrel-server " << OSTREL_VERSION << "\n";
        return 0;
    }
    auto parsed = parse_config(args, [](const char* name) { return std::getenv(name); });
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "ostrel-server: " << *error << "\nTry ostrel-server --help\n";
        return 2;
    }
    Config config = std::get<Config>(std::move(parsed));
    if (config.command == "help") {
        std::cout << help_text();
        return 0;
    }
    try {
        crypto::initialise();
        // Must come before the next line, which moves config away; from there on settings are read
        // from app.config.
        log::set_request_logging(config.log_requests);
        App app(std::move(config));
        if (app.config.command == "seed") {
            if (!app.config.demo) {
                std::cerr << "ostrel-server: seed needs --demo\n";
                return 2;
            }
            seed_demo(app);
            log::info("demo data is in place");
            return 0;
        }
        // Constructing the App is all that happens for this command; it returns before anything
        // listens.
        if (app.config.command == "migrate") {
            return 0;
        }
        return serve(app);
    } catch (const std::exception& e) {
        log::error(e.what());
        return 1;
    }
}
