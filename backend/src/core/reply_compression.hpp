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

// A page may ask (X-Ostrel-Accept-Packed: gzip) for a JSON reply packed: the gzip bytes as
// the body, typed application/gzip, with the JSON type in X-Ostrel-Packed-Type, for the page
// to inflate itself. A browser hands a body to its page far more slowly than it inflates one,
// and Content-Encoding is undone before the page sees a byte; packed, a page-data read of
// megabytes reaches the page as a tenth of the bytes.
inline constexpr std::string_view packed_request_header = "x-ostrel-accept-packed";
inline constexpr std::string_view packed_type_header = "X-Ostrel-Packed-Type";

// Compresses the reply's body in place when the request allows it and the body is text
// worth compressing: packed when asked for, else with Content-Encoding. Marks Vary either way
// it could vary.
void compress_reply(const Request& request, Response& response);

} // namespace ostrel::http
