#pragma once
// HTTP requests on behalf of the UI: one libsoup session with a persistent cookie
// jar, so the backend's session cookie survives restarts. Requests are opened, sent
// and their bodies read chunk by chunk, each step a separate command.
#include "gobject_ptr.hpp"
#include "page_ref.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <libsoup/soup.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class ChunkPool;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct FetchOptions {
    std::string method = "GET";
    std::string url;
    HeaderList headers;
    BytesPtr body;
    std::optional<unsigned> max_redirections;
    std::optional<unsigned> connect_timeout_ms;
};

struct FetchResponse {
    unsigned status = 0;
    std::string status_text;
    std::string url;
    HeaderList headers;
    std::uint32_t body_id = 0;
};

template <typename T> struct Outcome {
    std::optional<T> value;
    std::string error;
};

class HttpFacility {
  public:
    using SendDone = std::function<void(Outcome<FetchResponse>)>;
    // The bytes are the chunk with its flag byte appended.
    using ReadDone = std::function<void(Outcome<BytesPtr>)>;

    HttpFacility();
    ~HttpFacility();
    HttpFacility(const HttpFacility&) = delete;
    HttpFacility& operator=(const HttpFacility&) = delete;

    // Opens the session and its cookie jar file (mode 0600) under `data_dir`.
    void install(const std::string& data_dir, std::string backend_url);
    // Whether the jar holds an unexpired cookie of this name that it would send to the backend.
    bool holds_backend_cookie(const char* name) const;

    // Throws std::runtime_error with the scope message for a URL outside the scope.
    // The request and its body belong to `page`.
    std::uint32_t open(FetchOptions options, PageRef page);
    void send(std::uint32_t request_id, SendDone done);
    void read_body(std::uint32_t body_id, ReadDone done);
    void cancel(std::uint32_t request_id);
    void cancel_body(std::uint32_t body_id);
    // Cancels the requests and closes the bodies of the window `page.label` that belong to
    // its pages before `page.load`: a page that is gone will never read or cancel them.
    void cancel_pages_before(const PageRef& page);

    struct Request;
    struct Body;

  private:
    friend struct Exchange;
    friend struct BodyPump;

    GObjectPtr<SoupSession> session_;
    std::shared_ptr<ChunkPool> chunk_pool_;
    std::string backend_url_;
    std::string cookie_path_;
    std::uint32_t next_id_ = 1;
    std::map<std::uint32_t, std::shared_ptr<Request>> requests_;
    std::map<std::uint32_t, std::shared_ptr<Body>> bodies_;
    // Bodies cancelled lately. A page's read and its cancel may travel different ways and
    // arrive in either order; a read that comes after the cancel fails as cancelled.
    std::deque<std::uint32_t> cancelled_bodies_;
    // Requests cancelled before they were sent: a later send fails as cancelled.
    std::deque<std::uint32_t> cancelled_requests_;
};

} // namespace ostrel
