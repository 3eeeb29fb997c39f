/*
 * Shrinks text replies with gzip just before they go out, replacing the body in place.
 * compress_reply drives the rest: replies it could not compress for anyone leave untouched, the
 * others get their Vary entries, and then size and the request's headers decide. A client that
 * asks for packed JSON gets the gzip bytes as the content itself; otherwise accepts_gzip judges
 * Accept-Encoding and the body goes out as an encoding. Nothing is kept between calls.
 */
#include "core/reply_compression.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <zlib.h>

namespace ostrel::http {
namespace {

// Below about one packet the saving is nothing and the header costs more.
constexpr std::size_t kMinimumBody = 1024;
// zlib's fastest level that still compresses; level 0 would only store the bytes.
constexpr int kLevel = 1;
constexpr int kGzipWindowBits = 15 + 16; // 15-bit window, gzip wrapper

// The result is a view into the caller's text. The casts are needed because isspace is undefined
// for the negative values a plain char may hold.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// "q=0", "q=0.0", "q=0.000" refuse the coding; any other weight allows it.
bool refused(std::string_view parameters) {
    while (!parameters.empty()) {
        auto semicolon = parameters.find(';');
        auto parameter = trim(parameters.substr(0, semicolon));
        // Without a further semicolon the rest becomes empty, which ends the loop after this
        // parameter.
        parameters = semicolon == std::string_view::npos ? "" : parameters.substr(semicolon + 1);
        if (parameter.size() < 2 || lower(parameter.substr(0, 2)) != "q=") {
            continue;
        }
        auto weight = trim(parameter.substr(2));
        // The first q parameter decides. "0.000" holds nothing but zeros and dots and refuses;
        // "0.5" has a 5 and allows, as does an empty weight.
        return !weight.empty() && weight.find_first_not_of("0.") == std::string_view::npos;
    }
    return false;
}

// Parameters are cut off first, so "text/html; charset=utf-8" is judged as "text/html".
bool compressible_type(std::string_view content_type) {
    auto type = lower(content_type.substr(0, content_type.find(';')));
    return type == "application/json" || type.starts_with("text/") ||
           type == "application/javascript" || type == "image/svg+xml";
}

// Extends an earlier Vary instead of replacing it: "Origin" becomes "Origin, Accept-Encoding". A
// name already present, in whatever case, is not added again.
void add_vary(Response& response, std::string_view name) {
    auto vary = response.header("Vary");
    if (!vary) {
        response.set_header("Vary", std::string(name));
    } else if (lower(*vary).find(lower(name)) == std::string::npos) {
        response.set_header("Vary", std::string(*vary) + ", " + std::string(name));
    }
}

bool is_json(std::string_view content_type) {
    return lower(content_type.substr(0, content_type.find(';'))) == "application/json";
}

} // namespace

bool accepts_gzip(std::string_view accept_encoding) {
    bool any = false;
    bool explicit_gzip = false;
    bool gzip_allowed = false;
    while (!accept_encoding.empty()) {
        auto comma = accept_encoding.find(',');
        auto item = accept_encoding.substr(0, comma);
        accept_encoding = comma == std::string_view::npos ? "" : accept_encoding.substr(comma + 1);
        auto semicolon = item.find(';');
        auto coding = lower(trim(item.substr(0, semicolon)));
        auto parameters = semicolon == std::string_view::npos ? "" : item.substr(semicolon + 1);
        if (coding == "gzip" || coding == "x-gzip") {
            explicit_gzip = true;
            gzip_allowed = !refused(parameters);
        } else if (coding == "*") {
            any = !refused(parameters);
        }
    }
    // A gzip entry outranks the wildcard wherever the two stand in the list, so "gzip;q=0, *" is
    // refused.
    return explicit_gzip ? gzip_allowed : any;
}

std::string gzip(std::string_view data) {
    z_stream stream{};
    if (deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip: cannot start the compressor");
    }
    // JSON shrinks to a tenth or less: the output grows as it fills instead of being sized
    // for the worst case, which would touch (and fault in) as many bytes as the input.
    std::string out;
    // An eighth of the input, but at least 4096 bytes: 80,000 bytes in start with 10,000 out. The
    // floor also gives the doubling below something to double when the input is empty.
    out.resize(std::max<std::size_t>(data.size() / 8, 4096));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    // The length must fit 32 bits or the cast cuts it; compress_reply checks this before it calls.
    stream.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    // With Z_FINISH, deflate returns Z_OK when it ran out of output space, so each further round
    // adds room and goes on where the last one stopped.
    while (result == Z_OK) {
        if (stream.total_out == out.size()) {
            out.resize(out.size() * 2);
        }
        // Set anew each round, since resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        result = deflate(&stream, Z_FINISH);
    }
    out.resize(stream.total_out);
    // Comes before the result is checked, so zlib's memory is released on the throwing path too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("gzip: the compressor did not finish");
    }
    return out;
}

void compress_reply(const Request& request, Response& response) {
    if (!response.file.empty() || response.header("Content-Encoding")) {
        return;
    }
    auto type_header = response.header("Content-Type");
    if (!type_header || !compressible_type(*type_header)) {
        return;
    }
    // A copy: adding headers below may move the one it was read from.
    const std::string type(*type_header);
    // Set before the size and the request are looked at: a cache must learn that the reply depends
    // on these headers even when this copy goes out plain.
    add_vary(response, "Accept-Encoding");
    if (is_json(type)) {
        add_vary(response, "X-Ostrel-Accept-Packed");
    }
    // zlib counts in 32-bit lengths; replies that large are not JSON we produce.
    if (response.body.size() < kMinimumBody || response.body.size() > 0xFFFF'FFFFull) {
        // 1023 bytes stop here, 1024 go on.
        return;
    }
    auto packed = request.header(packed_request_header);
    // Checked before Accept-Encoding, so a client that sends both headers gets the packed form.
    if (packed && lower(*packed) == "gzip" && is_json(type)) {
        response.body = gzip(response.body);
        response.set_header(std::string(packed_type_header), type);
        response.set_header("Content-Type", "application/gzip");
        return;
    }
    auto accepted = request.header("accept-encoding");
    if (!accepted || !accepts_gzip(*accepted)) {
        return;
    }
    // gzip finishes before the body or Content-Encoding changes, so if it throws, the body is
    // still the plain one and labelled as such.
    response.body = gzip(response.body);
    response.set_header("Content-Encoding", "gzip");
}

} // namespace ostrel::http
