/*
 * Builds each log entry as one complete JSON line and writes it to stderr under one mutex, so
 * lines from different threads do not mix. Request lines pass a switch that can be flipped at run
 * time; info and error lines ignore it.
 */
#include "core/log.hpp"

#include "core/clock.hpp"

#include <atomic>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <cstdio>
#include <mutex>

namespace ostrel::log {

namespace {
std::mutex output;
std::atomic<bool> requests_enabled{true};

// Boost.JSON adds the surrounding quotes and the escapes, so a newline in a message cannot split
// the log line.
std::string quoted(std::string_view text) {
    return boost::json::serialize(boost::json::string(text));
}

void line(std::string_view level, std::string_view message) {
    auto text = "{\"time\":\"" + now_iso() + "\",\"level\":\"" + std::string(level) +
                "\",\"message\":" + quoted(message) + "}\n";
    std::lock_guard lock(output);
    std::fputs(text.c_str(), stderr);
}
} // namespace

void set_request_logging(bool enabled) {
    requests_enabled = enabled;
}

void request(std::string_view method, std::string_view route, int status, double milliseconds) {
    if (!requests_enabled) {
        return;
    }
    char duration[32];
    // Goes into the line unquoted, as a JSON number: 12.5 is written as 12.50.
    std::snprintf(duration, sizeof duration, "%.2f", milliseconds);
    auto text = "{\"time\":\"" + now_iso() + "\",\"method\":" + quoted(method) +
                ",\"route\":" + quoted(route) + ",\"status\":" + std::to_string(status) +
                ",\"ms\":" + duration + "}\n";
    std::lock_guard lock(output);
    std::fputs(text.c_str(), stderr);
}

void info(std::string_view message) {
    line("info", message);
}
void error(std::string_view message) {
    line("error", message);
}

} // namespace ostrel::log
