/*
 * Speaks HTTP/1.1 over plain blocking loopback sockets, so that tests control the bytes sent and
 * see the reply as it came. Client::request builds the text of a request, sends it on a new
 * Socket, reads until the server closes, parses the result and updates its cookies from the reply;
 * post and login are built on it. The cookie map is the state that lasts between requests, so a
 * login affects the later calls on the same Client. OpenConnection and raw_exchange bypass the
 * parsing and cookies, for partial or malformed requests.
 */
#include "testing/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::testing {

namespace {

// A connected socket to the test server on loopback; throws (closing it) when nobody answers.
int connect_loopback(unsigned short port) {
    // SOCK_CLOEXEC keeps the descriptor from being inherited by server processes the tests spawn,
    // which could otherwise hold the connection open.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The fd test comes first, so connect is not called when socket failed, and close below runs
    // only for a descriptor that was opened.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("cannot connect to the test server");
    }
    return fd;
}

// Owns one descriptor for the length of an exchange. Copying is deleted because two owners would
// close the same descriptor twice.
class Socket {
  public:
    explicit Socket(unsigned short port) : fd_(connect_loopback(port)) {}
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    void send_all(std::string_view data) {
        while (!data.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE
            // would end the whole test program. send may take only part of the data, hence the
            // loop.
            auto n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return; // the server may refuse early; read its reply anyway
            }
            data.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    std::string read_all() {
        std::string out;
        char buffer[65536];
        for (;;) {
            auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero means the server closed its side, a negative value an error; both end the reply
            // with what has arrived. This is why request sends "Connection: close": otherwise the
            // loop could wait on a connection kept alive.
            if (n <= 0) {
                return out;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_;
};

Reply parse_reply(const std::string& raw) {
    Reply reply;
    auto head_end = raw.find("\r\n\r\n");
    // Without a complete head the default Reply goes back, so a connection closed without an
    // answer shows as status 0.
    if (head_end == std::string::npos) {
        return reply;
    }
    std::string_view head(raw.data(), head_end);
    auto line_end = head.find("\r\n");
    auto status_line = head.substr(0, line_end);
    // "HTTP/1.1 " takes nine characters, so in "HTTP/1.1 200 OK" positions 9 to 11 hold "200".
    reply.status = std::stoi(std::string(status_line.substr(9, 3)));
    head = line_end == std::string_view::npos ? std::string_view{} : head.substr(line_end + 2);
    while (!head.empty()) {
        auto end = head.find("\r\n");
        auto line = head.substr(0, end);
        // The head was cut before the blank line, so its last line has no line break; npos then
        // empties `head` and ends the loop.
        head = end == std::string_view::npos ? std::string_view{} : head.substr(end + 2);
        auto colon = line.find(':');
        auto value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        // Repeated names stay separate entries, which matters for several Set-Cookie lines.
        // "Content-Type: text/html" is stored as "content-type" and "text/html".
        reply.headers.emplace_back(http::lower(line.substr(0, colon)), std::string(value));
    }
    reply.body = raw.substr(head_end + 4);
    return reply;
}

} // namespace

std::optional<std::string> Reply::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Stored names are already in lower case, so only the requested one is converted. With
        // repeated headers the first wins.
        if (key == http::lower(name)) {
            return value;
        }
    }
    return std::nullopt;
}

boost::json::object Reply::json() const {
    boost::system::error_code ec;
    // The error_code overload reports bad JSON without throwing, so an HTML or empty body gives an
    // empty object.
    auto value = boost::json::parse(body, ec);
    if (ec || !value.is_object()) {
        return {};
    }
    return value.as_object();
}

Reply Client::request(std::string_view method, std::string_view target, std::string_view body,
                      http::Headers headers) {
    // Content-Length is sent even for an empty body, as 0, so the server knows where the request
    // ends.
    std::string text = std::string(method) + " " + std::string(target) +
                       " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       "Connection: close\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
    if (!cookies_.empty()) {
        text += "Cookie: ";
        for (const auto& [name, value] : cookies_) {
            text += name + "=" + value + "; ";
        }
        text += "\r\n";
    }
    for (const auto& [name, value] : headers) {
        text += name + ": " + value + "\r\n";
    }
    text += "\r\n";
    Socket socket(port_);
    socket.send_all(text);
    socket.send_all(body);
    auto reply = parse_reply(socket.read_all());
    for (const auto& [name, value] : reply.headers) {
        if (name != "set-cookie") {
            continue;
        }
        auto eq = value.find('=');
        auto end = value.find(';');
        auto cookie_name = value.substr(0, eq);
        // For "sid=abc; Path=/", eq is 3 and end is 7, so three characters from position 4 give
        // "abc". Without a semicolon end is npos, and substr stops at the end of the text.
        auto cookie_value = value.substr(eq + 1, end - eq - 1);
        // An empty value or Max-Age=0 is how a server deletes a cookie, so it leaves the jar and
        // is not sent again.
        if (cookie_value.empty() || value.find("Max-Age=0") != std::string::npos) {
            cookies_.erase(cookie_name);
        } else {
            cookies_[cookie_name] = cookie_value;
        }
    }
    return reply;
}

Reply Client::post(std::string_view target, const boost::json::value& body) {
    return request("POST", target, boost::json::serialize(body),
                   {{"Content-Type", "application/json"}});
}

Reply Client::login(std::string_view email, std::string_view password) {
    // The cookie is kept by request itself. A refused login does not throw, so a caller who cares
    // must look at the status.
    return post("/api/auth/login", boost::json::object{{"email", email}, {"password", password}});
}

OpenConnection::OpenConnection(unsigned short port) : fd_(connect_loopback(port)) {}

OpenConnection::~OpenConnection() {
    ::close(fd_);
}

bool OpenConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Bytes from earlier rounds have already been handed over, so false does not mean that
        // nothing was sent.
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string OpenConnection::read(std::chrono::milliseconds limit, bool* closed) {
    std::string out;
    // Fixed once, so a server that trickles data cannot stretch the limit: with 200 ms allowed and
    // a chunk after 150, the next poll waits at most about 50.
    auto deadline = std::chrono::steady_clock::now() + limit;
    if (closed) {
        *closed = false;
    }
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wanted{fd_, POLLIN, 0};
        // The count is checked before poll because a negative timeout would make poll wait without
        // end.
        if (left.count() <= 0 || ::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) {
            return out;
        }
        char buffer[65536];
        auto n = ::recv(fd_, buffer, sizeof buffer, 0);
        // poll reported the socket ready, so zero bytes means the server closed it; a receive
        // error is counted as closed too.
        if (n <= 0) {
            if (closed) {
                *closed = true;
            }
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string raw_exchange(unsigned short port, std::string_view bytes) {
    Socket socket(port);
    socket.send_all(bytes);
    // Returns when the server closes, so the bytes sent must be such that it does.
    return socket.read_all();
}

std::string target_of(std::string_view url) {
    auto scheme = url.find("://");
    auto slash = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    return std::string(slash == std::string_view::npos ? "/" : url.substr(slash));
}

} // namespace ostrel::testing
