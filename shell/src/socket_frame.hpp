#pragma once
// The framing spoken on the shell's page socket, between the shell and the extension it
// loads into its web processes. Both ends run on the same machine, but the fields are
// little-endian all the same, so that the format does not depend on where it is built.
//
//   extension -> shell, once:  "OSTRLNK1" + the 64-character secret of this shell run
//   extension -> shell:        request header (32 bytes) + command + JSON arguments + body
//   shell -> extension:        response header (16 bytes) + payload
#include <array>
#include <cstddef>
#include <cstdint>
#include <glib.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::frame {

inline constexpr std::string_view kHelloMagic = "OSTRLNK1";
inline constexpr std::size_t kSecretSize = 64;
inline constexpr std::size_t kHelloSize = kHelloMagic.size() + kSecretSize;
inline constexpr std::size_t kRequestHeaderSize = 32;
inline constexpr std::size_t kResponseHeaderSize = 16;

// Above these the peer is broken or hostile: the connection is closed.
inline constexpr std::size_t kMaxCommand = 128;
inline constexpr std::size_t kMaxArgs = 1024 * 1024;
inline constexpr std::uint64_t kMaxBody = 1ull << 30;
inline constexpr std::uint64_t kMaxPayload = 1ull << 30;

struct RequestHeader {
    std::uint32_t call_id = 0;
    std::uint64_t page_id = 0;
    std::uint32_t command_size = 0;
    std::uint32_t args_size = 0;
    std::uint64_t body_size = 0;
};

enum class PayloadKind : std::uint32_t { Json = 0, Bytes = 1, Error = 2 };

struct ResponseHeader {
    std::uint32_t call_id = 0;
    PayloadKind kind = PayloadKind::Json;
    std::uint64_t size = 0;
};

std::string hello(std::string_view secret);

std::array<std::uint8_t, kRequestHeaderSize> encode(const RequestHeader& h);
std::array<std::uint8_t, kResponseHeaderSize> encode(const ResponseHeader& h);
RequestHeader decode_request(const std::uint8_t* bytes);
// Empty for an unknown kind or a payload over the limit.
std::optional<ResponseHeader> decode_response(const std::uint8_t* bytes);

// One complete request as the shell receives it.
struct Request {
    std::uint32_t call_id = 0;
    std::uint64_t page_id = 0;
    std::string command;
    std::string args;
    GBytes* body = nullptr; // owned; null when the request carries no bytes

    Request() = default;
    Request(Request&& other) noexcept;
    Request& operator=(Request&& other) noexcept;
    ~Request();
    // Hands the body over (the caller unrefs it).
    GBytes* take_body();
};

// Turns the bytes a connection delivers, cut anywhere, into requests. The first bytes
// must be the hello with the expected secret.
class RequestReader {
  public:
    explicit RequestReader(std::string secret);
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // Appends the requests completed by `data` to `out`. False once the peer has broken
    // the protocol (wrong secret, sizes over the limits); the connection must then close.
    bool feed(const std::uint8_t* data, std::size_t size, std::vector<Request>& out);
    bool greeted() const { return state_ != State::Hello; }

  private:
    enum class State { Hello, Header, Command, Args, Body, Broken };
    // Moves up to `want` bytes into `into`; true once it holds `want`.
    static bool fill(std::string& into, std::size_t want, const std::uint8_t*& data,
                     std::size_t& size);
    bool step(const std::uint8_t*& data, std::size_t& size, std::vector<Request>& out);
    bool start_request();
    void finish_request(std::vector<Request>& out);

    std::string secret_;
    State state_ = State::Hello;
    std::string pending_;
    RequestHeader header_;
    Request current_;
    GByteArray* body_ = nullptr;
};

} // namespace ostrel::frame
