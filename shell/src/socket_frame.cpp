/*
 * Packs and unpacks the socket's binary headers and rebuilds whole requests from a byte stream cut
 * at arbitrary points. feed drives step, which handles one state at a time: Hello once, then
 * Header, Command, Args and Body in a circle. Partial hello and header bytes gather in pending_,
 * command and arguments in current_ and the body in body_, so a request can span many feed calls.
 * A refused hello or header leads to Broken, which is final.
 */
#include "socket_frame.hpp"

#include "token.hpp"

#include <algorithm>
#include <utility>

namespace ostrel::frame {

namespace {

// Shifts rather than a memory copy make the byte order independent of the host: 0x01020304 is
// stored as 04 03 02 01.
void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put64(std::uint8_t* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | at[i];
    return v;
}

std::uint64_t get64(const std::uint8_t* at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | at[i];
    return v;
}

const std::uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

} // namespace

// The secret must be 64 characters long, as the reader waits for exactly 72 bytes and takes what
// follows as a header.
std::string hello(std::string_view secret) {
    return std::string(kHelloMagic) + std::string(secret);
}

std::array<std::uint8_t, kRequestHeaderSize> encode(const RequestHeader& h) {
    std::array<std::uint8_t, kRequestHeaderSize> out{};
    put32(&out[0], h.call_id);
    put32(&out[4], h.command_size);
    put64(&out[8], h.page_id);
    put32(&out[16], h.args_size);
    // Bytes 20 to 23 stay zero and the decoder skips them, so the body size starts at a multiple
    // of eight.
    put64(&out[24], h.body_size);
    return out;
}

std::array<std::uint8_t, kResponseHeaderSize> encode(const ResponseHeader& h) {
    std::array<std::uint8_t, kResponseHeaderSize> out{};
    put32(&out[0], h.call_id);
    put32(&out[4], static_cast<std::uint32_t>(h.kind));
    put64(&out[8], h.size);
    return out;
}

RequestHeader decode_request(const std::uint8_t* bytes) {
    RequestHeader h;
    h.call_id = get32(&bytes[0]);
    h.command_size = get32(&bytes[4]);
    h.page_id = get64(&bytes[8]);
    h.args_size = get32(&bytes[16]);
    h.body_size = get64(&bytes[24]);
    return h;
}

std::optional<ResponseHeader> decode_response(const std::uint8_t* bytes) {
    ResponseHeader h;
    h.call_id = get32(&bytes[0]);
    const std::uint32_t kind = get32(&bytes[4]);
    h.size = get64(&bytes[8]);
    // Checked before the cast, so that no value outside the enum's 0 to 2 becomes a PayloadKind.
    if (kind > static_cast<std::uint32_t>(PayloadKind::Error) || h.size > kMaxPayload)
        return std::nullopt;
    h.kind = static_cast<PayloadKind>(kind);
    return h;
}

// Nulling the source's body leaves a single owner for the reference; otherwise both destructors
// would drop it.
Request::Request(Request&& other) noexcept
    : call_id(other.call_id), page_id(other.page_id), command(std::move(other.command)),
      args(std::move(other.args)), body(std::exchange(other.body, nullptr)) {}

Request& Request::operator=(Request&& other) noexcept {
    if (this != &other) {
        if (body)
            g_bytes_unref(body);
        call_id = other.call_id;
        page_id = other.page_id;
        command = std::move(other.command);
        args = std::move(other.args);
        body = std::exchange(other.body, nullptr);
    }
    return *this;
}

Request::~Request() {
    if (body)
        g_bytes_unref(body);
}

GBytes* Request::take_body() {
    return std::exchange(body, nullptr);
}

RequestReader::RequestReader(std::string secret) : secret_(std::move(secret)) {}

RequestReader::~RequestReader() {
    if (body_)
        g_byte_array_unref(body_);
}

bool RequestReader::fill(std::string& into, std::size_t want, const std::uint8_t*& data,
                         std::size_t& size) {
    // into must not already hold more than want, or the subtraction wraps. A want of 0 is complete
    // at once, which lets empty arguments pass.
    const std::size_t take = std::min(want - into.size(), size);
    into.append(reinterpret_cast<const char*>(data), take);
    data += take;
    size -= take;
    return into.size() == want;
}

bool RequestReader::feed(const std::uint8_t* data, std::size_t size, std::vector<Request>& out) {
    // A request without arguments or body completes without consuming more bytes, so the
    // loop runs while there is input or a step still to finish.
    while (state_ != State::Broken) {
        const std::size_t before = size;
        const State was = state_;
        if (!step(data, size, out)) {
            state_ = State::Broken;
            break;
        }
        // Progress means bytes taken or a state change. After a request with no arguments or body,
        // Args and Body pass without input, and the loop ends once Header finds no bytes left.
        if (size == before && state_ == was)
            break;
    }
    return state_ != State::Broken;
}

bool RequestReader::step(const std::uint8_t*& data, std::size_t& size, std::vector<Request>& out) {
    switch (state_) {
    case State::Hello:
        // True here means only that the peer has broken no rule yet; the partial bytes wait in
        // pending_ for the next call.
        if (!fill(pending_, kHelloSize, data, size))
            return true;
        if (std::string_view(pending_).substr(0, kHelloMagic.size()) != kHelloMagic ||
            !same_token(std::string_view(pending_).substr(kHelloMagic.size()), secret_))
            return false;
        pending_.clear();
        state_ = State::Header;
        return true;
    case State::Header:
        if (!fill(pending_, kRequestHeaderSize, data, size))
            return true;
        header_ = decode_request(bytes_of(pending_));
        pending_.clear();
        return start_request();
    case State::Command:
        if (fill(current_.command, header_.command_size, data, size))
            state_ = State::Args;
        return true;
    case State::Args:
        if (fill(current_.args, header_.args_size, data, size))
            state_ = State::Body;
        return true;
    case State::Body: {
        const std::uint64_t missing = header_.body_size - (body_ ? body_->len : 0);
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(missing, size));
        // body_ is null when the header gave size 0; take is then 0 too, so the append is skipped
        // and the request finishes.
        if (take > 0) {
            g_byte_array_append(body_, data, static_cast<guint>(take));
            data += take;
            size -= take;
        }
        if (take == missing)
            finish_request(out);
        return true;
    }
    case State::Broken:
        return false;
    }
    return false;
}

bool RequestReader::start_request() {
    // The limits come before any allocation, and they keep the body size, at most 2^30, within the
    // guint that GLib's byte arrays use.
    if (header_.command_size == 0 || header_.command_size > kMaxCommand ||
        header_.args_size > kMaxArgs || header_.body_size > kMaxBody)
        return false;
    current_ = Request{};
    current_.call_id = header_.call_id;
    current_.page_id = header_.page_id;
    current_.command.reserve(header_.command_size);
    current_.args.reserve(header_.args_size);
    if (header_.body_size > 0)
        body_ = g_byte_array_sized_new(static_cast<guint>(header_.body_size));
    state_ = State::Command;
    return true;
}

void RequestReader::finish_request(std::vector<Request>& out) {
    // The conversion consumes the array's reference, so body_ is nulled to keep the destructor
    // from dropping it again.
    if (body_)
        current_.body = g_byte_array_free_to_bytes(std::exchange(body_, nullptr));
    out.push_back(std::move(current_));
    current_ = Request{};
    state_ = State::Header;
}

} // namespace ostrel::frame
