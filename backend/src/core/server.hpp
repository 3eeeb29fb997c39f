// The HTTP/1.1 server: accepts connections, parses requests, runs each matched handler on a
// worker pool so blocking database and file work never stalls the I/O threads, and writes
// the reply. Optional TLS. SIGTERM and SIGINT stop it gracefully.
#pragma once

#include "core/router.hpp"

#include <chrono>
#include <filesystem>
#include <functional>

namespace ostrel::http {

struct RequestLog {
    std::string_view method;
    std::string_view route;
    int status;
    double milliseconds;
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    unsigned short port = 8787;
    int io_threads = 2;
    int workers = 4;
    std::filesystem::path spool_dir; // large bodies are written here while they arrive
    std::filesystem::path tls_cert;  // both set: serve HTTPS
    std::filesystem::path tls_key;
    std::size_t header_limit = 16 * 1024;
    std::chrono::seconds idle_timeout{60};
    std::chrono::seconds io_timeout{30};
    std::chrono::seconds shutdown_grace{10};
    // A whole request body must arrive within this, however steadily it trickles in.
    std::chrono::seconds request_deadline{1800};
    int spools_per_client = 4; // spooled (large) bodies one client address may send at once
    std::string trusted_proxy; // its X-Forwarded-For and X-Forwarded-Proto are believed
    std::function<void(const RequestLog&)> log_request;
    std::function<void(const std::string&)> log_error;
    std::function<void(unsigned short port)> on_listening;
};

// Runs until SIGTERM or SIGINT. Returns the process exit status.
int run_server(const ServerOptions& options, const Router& router);

} // namespace ostrel::http
