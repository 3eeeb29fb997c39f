// Gzip for text replies. Register reads run to megabytes of repetitive JSON, and browsers
// take such bodies in far slower than they inflate them, so compressing pays even on
// loopback. Files are left alone: their bytes are mostly compressed already, and they are
// served in ranges.
#pragma once

#include "core/http.hpp"

#include <string>
#include <string_view>

namespace ostrel::http {

// Whether an Accept-Encoding value allows gzip (listed, or "*", without q=0).
bool accepts_gzip(std::string_view accept_encoding);

// The gzip member for `data`, at a level fast enough to stay well below the time the bytes
// save on the way.
std::string gzip(std::string_view data);

// Compresses the reply's body in place when the request allows it and the body is text
// worth compressing; marks it with Content-Encoding and Vary either way it could vary.
void compress_reply(const Request& request, Response& response);

} // namespace ostrel::http
