// Structured log lines on stderr. Request lines carry the path template, never the raw
// path or query, so tokens and keys in URLs do not reach the log.
#pragma once

#include <string_view>

namespace ostrel::log {

void set_request_logging(bool enabled);
void request(std::string_view method, std::string_view route, int status, double milliseconds);
void info(std::string_view message);
void error(std::string_view message);

} // namespace ostrel::log
