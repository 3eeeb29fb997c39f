// A small blocking HTTP/1.1 client for API tests: one connection per request, and a cookie
// jar that keeps the session cookie like a browser would.
#pragma once

#include "core/http.hpp"

#include <boost/json.hpp>
#include <chrono>

namespace ostrel::testing {

struct Reply {
    int status = 0;
    http::Headers headers; // names in lower case
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
    boost::json::object json() const; // empty object when the body is not a JSON object
};

class Client {
  public:
    explicit Client(unsigned short port) : port_(port) {}

    Reply request(std::string_view method, std::string_view target, std::string_view body = {},
                  http::Headers headers = {});
    Reply get(std::string_view target) { return request("GET", target); }
    Reply post(std::string_view target, const boost::json::value& body);
    Reply del(std::string_view target) { return request("DELETE", target); }
    // Signs in with a demo account (or any account) and keeps the session cookie.
    Reply login(std::string_view email, std::string_view password = "Ostrel-demo-1");

    void forget_cookies() { cookies_.clear(); }
    const std::map<std::string, std::string>& cookies() const { return cookies_; }

  private:
    unsigned short port_;
    std::map<std::string, std::string> cookies_;
};

// A connection the test holds open, to send a request in pieces or keep it unfinished.
class OpenConnection {
  public:
    explicit OpenConnection(unsigned short port);
    ~OpenConnection();
    OpenConnection(const OpenConnection&) = delete;
    OpenConnection& operator=(const OpenConnection&) = delete;

    // False once the server has closed its side.
    bool send(std::string_view bytes);
    // What arrives until the server closes the connection or `limit` passes; `closed` tells which.
    std::string read(std::chrono::milliseconds limit, bool* closed = nullptr);

  private:
    int fd_;
};

// Sends raw bytes and returns the raw reply (for malformed-request tests).
std::string raw_exchange(unsigned short port, std::string_view bytes);

// Splits "http://127.0.0.1:PORT/path?query" into the path-and-query part.
std::string target_of(std::string_view url);

} // namespace ostrel::testing
