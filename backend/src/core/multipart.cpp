/*
 * Turns a multipart/form-data byte stream into callbacks, part by part. feed() appends to pending_
 * and runs step() until it needs more bytes. step() is a state machine that leaves the preamble at
 * the first boundary, then cycles through boundary line, headers and body until a boundary
 * followed by "--". Each state erases what it has consumed, so pending_ holds just the bytes not
 * yet decided. A failure is final: later feeds return false. multipart_boundary() extracts from a
 * Content-Type value the boundary that the constructor takes.
 */
#include "core/multipart.hpp"

#include "core/http.hpp"

#include <algorithm>
#include <functional>

namespace ostrel {

namespace {

constexpr std::size_t header_block_limit = 16 * 1024;
constexpr int part_limit = 100;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Text without a full pair of quotes comes back trimmed but otherwise as it is. Inside quotes a
// backslash is dropped and the character after it kept, so "plan \"A\"" yields plan "A"; a
// backslash in last place stays.
std::string unquote(std::string_view value) {
    value = trim(value);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::string(value);
    }
    std::string out;
    value = value.substr(1, value.size() - 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        out.push_back(value[i]);
    }
    return out;
}

// Splits "a; b=c; d=\"e;f\"" at semicolons outside quotes.
std::vector<std::string_view> split_parameters(std::string_view text) {
    std::vector<std::string_view> out;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A quote after a backslash does not toggle, so the semicolon in filename="plan \"A\";
        // rev.pdf" stays part of the value.
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) {
            quoted = !quoted;
        } else if (text[i] == ';' && !quoted) {
            out.push_back(trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last piece is pushed even when empty, so the result has at least one entry; callers read
    // entry 0 as the leading value and start parameters at 1.
    out.push_back(trim(text.substr(start)));
    return out;
}

std::size_t find(std::string_view haystack, std::string_view needle) {
    auto it = std::search(haystack.begin(), haystack.end(),
                          std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return it == haystack.end() ? std::string_view::npos
                                : static_cast<std::size_t>(it - haystack.begin());
}

} // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
    auto parameters = split_parameters(content_type);
    // The type and the parameter name are compared in lower case, but the boundary keeps its own
    // case because it must match the bytes of the body.
    if (parameters.empty() || http::lower(parameters[0]) != "multipart/form-data") {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        auto eq = parameters[i].find('=');
        if (eq != std::string_view::npos &&
            http::lower(trim(parameters[i].substr(0, eq))) == "boundary") {
            auto boundary = unquote(parameters[i].substr(eq + 1));
            // RFC 2046 limits a boundary to 70 characters.
            if (boundary.empty() || boundary.size() > 70) {
                return std::nullopt;
            }
            return boundary;
        }
    }
    return std::nullopt;
}

// The delimiter starts with CRLF, so pending_ is seeded with one; otherwise a boundary at the very
// start of the input would not match.
MultipartParser::MultipartParser(std::string_view boundary, Callbacks callbacks)
    : delimiter_("\r\n--" + std::string(boundary)), callbacks_(std::move(callbacks)),
      pending_("\r\n") {}

// Returns false so that callers can record the error and leave in one statement.
bool MultipartParser::fail(std::string message) {
    state_ = State::failed;
    error_ = std::move(message);
    return false;
}

bool MultipartParser::feed(std::string_view data) {
    if (state_ == State::failed) {
        return false;
    }
    if (state_ == State::done) {
        return true; // the epilogue is ignored
    }
    pending_.append(data);
    while (step()) {
    }
    return state_ != State::failed;
}

// Consumes what it can of pending_; true when it made progress and may be called again.
bool MultipartParser::step() {
    switch (state_) {
    case State::preamble: {
        auto at = find(pending_, delimiter_);
        if (at == std::string::npos) {
            // The delimiter may be split across feeds, so the newest bytes stay, as many as it is
            // long, and the older preamble is dropped.
            if (pending_.size() > delimiter_.size()) {
                pending_.erase(0, pending_.size() - delimiter_.size());
            }
            return false;
        }
        pending_.erase(0, at + delimiter_.size());
        state_ = State::after_boundary;
        return true;
    }
    case State::after_boundary: {
        auto end = pending_.find("\r\n");
        // Tested before the missing line end, because the closing "--" may be the last bytes of
        // the input with no CRLF after them.
        if (pending_.starts_with("--")) {
            state_ = State::done;
            pending_.clear();
            return false;
        }
        if (end == std::string::npos) {
            if (pending_.size() > 256) {
                return fail("malformed boundary line");
            }
            return false;
        }
        // Only spaces and tabs may stand between the boundary and its line end, so "--b junk" is
        // refused.
        if (!trim(std::string_view(pending_).substr(0, end)).empty()) {
            return fail("malformed boundary line");
        }
        pending_.erase(0, end + 2);
        state_ = State::headers;
        return true;
    }
    case State::headers: {
        // A part without header lines begins with the blank line itself: end is then 0 and 2 bytes
        // are removed below instead of end + 4. parse_headers() refuses such a part for its lack
        // of a disposition.
        std::size_t end = pending_.starts_with("\r\n") ? 0 : pending_.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (pending_.size() > header_block_limit) {
                return fail("part headers too large");
            }
            return false;
        }
        if (++parts_ > part_limit) {
            return fail("too many parts");
        }
        // A copy, because the erase below would invalidate a view into pending_.
        std::string block = pending_.substr(0, end);
        pending_.erase(0, end == 0 ? 2 : end + 4);
        // parse_headers() has already called fail() when it returns false, so the error is set.
        if (!parse_headers(block)) {
            return false;
        }
        state_ = State::body;
        return true;
    }
    case State::body: {
        auto at = find(pending_, delimiter_);
        if (at == std::string::npos) {
            // Keep a tail that could be the start of a delimiter split across feeds.
            if (pending_.size() >= delimiter_.size()) {
                // At most delimiter_.size() - 1 bytes can be an unfinished delimiter. With the
                // 7-byte "\r\n--XyZ" and 20 bytes pending, 14 are handed on and 6 are kept.
                auto safe = pending_.size() - delimiter_.size() + 1;
                if (!callbacks_.on_data(std::string_view(pending_).substr(0, safe))) {
                    return fail("stopped");
                }
                pending_.erase(0, safe);
            }
            return false;
        }
        // An empty body has the delimiter at 0: on_data is skipped, yet on_part_end still runs.
        if (at > 0 && !callbacks_.on_data(std::string_view(pending_).substr(0, at))) {
            return fail("stopped");
        }
        if (!callbacks_.on_part_end()) {
            return fail("stopped");
        }
        // The CRLF before the boundary goes with the delimiter, so it does not count as content.
        pending_.erase(0, at + delimiter_.size());
        state_ = State::after_boundary;
        return true;
    }
    case State::done:
    case State::failed:
        return false;
    }
    return false;
}

// Collects the headers of one part and calls on_part_begin once the whole block has been read.
// Headers other than the two named here are ignored, but a line without a colon fails the parse.
bool MultipartParser::parse_headers(std::string_view block) {
    PartHeaders headers;
    bool disposition = false;
    while (!block.empty()) {
        auto end = block.find("\r\n");
        // On the last line end is npos, and substr then takes the whole rest.
        auto line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 2);
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return fail("malformed part header");
        }
        auto name = http::lower(trim(line.substr(0, colon)));
        auto value = trim(line.substr(colon + 1));
        if (name == "content-type") {
            headers.content_type = std::string(value);
        } else if (name == "content-disposition") {
            disposition = true;
            auto parameters = split_parameters(value);
            std::optional<std::string> extended_name;
            for (std::size_t i = 1; i < parameters.size(); ++i) {
                auto eq = parameters[i].find('=');
                if (eq == std::string_view::npos) {
                    continue;
                }
                auto key = http::lower(trim(parameters[i].substr(0, eq)));
                auto raw = parameters[i].substr(eq + 1);
                if (key == "name") {
                    headers.name = unquote(raw);
                } else if (key == "filename") {
                    headers.filename = unquote(raw);
                } else if (key == "filename*") {
                    auto text = unquote(raw);
                    // The value looks like UTF-8''caf%C3%A9.txt: what precedes the two quotes is
                    // cut off and the rest percent-decoded.
                    auto quote = text.find("''");
                    extended_name = http::percent_decode(
                        quote == std::string::npos ? text : text.substr(quote + 2));
                }
            }
            // Applied after the loop so that filename* wins over filename whichever comes first.
            if (extended_name) {
                headers.filename = extended_name;
            }
        }
    }
    if (!disposition) {
        return fail("part without Content-Disposition");
    }
    if (!callbacks_.on_part_begin(headers)) {
        return fail("stopped");
    }
    return true;
}

} // namespace ostrel
