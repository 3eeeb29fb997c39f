#pragma once
// The bridge's channel for bytes: an HTTP server on 127.0.0.1 that only the app's own
// pages can use. The web view reads a response on its custom scheme a few kilobytes per
// main-loop turn, which makes large binary results crawl; over loopback HTTP the web
// engine streams them at network speed.
//
// A call is `POST {base}{token}/invoke/{command}?a={JSON arguments}` with the bytes as
// the raw body. The token is random per window and only ever handed to that window's
// app-origin pages (inside the bridge script), so it names the calling window; the
// Origin and Host headers are checked as well, before the bridge's own permission check.
#include "gobject_ptr.hpp"

#include <array>
#include <libsoup/soup.h>
#include <string>
#include <string_view>

namespace ostrel {

class Shell;

// Commands whose results are bytes: the page sends these over the channel.
inline constexpr std::array<std::string_view, 1> kBytesResultCommands = {"http.fetch_read_body"};

class BridgeChannel {
  public:
    explicit BridgeChannel(Shell& shell) : shell_(shell) {}
    ~BridgeChannel();
    BridgeChannel(const BridgeChannel&) = delete;
    BridgeChannel& operator=(const BridgeChannel&) = delete;

    // Listens on a free loopback port; false (and the channel stays off) when it cannot.
    bool install();
    // "http://127.0.0.1:{port}/", or empty while the channel is off.
    const std::string& base_url() const { return base_url_; }

  private:
    static void on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                           gpointer self);
    // Runs once the headers are in, before any of the body is read.
    static void on_headers(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                           gpointer self);
    void screen(SoupServerMessage* msg, const char* path);
    bool from_app_page(SoupServerMessage* msg) const;
    void serve(SoupServerMessage* msg, const char* path, GHashTable* query);

    Shell& shell_;
    GObjectPtr<SoupServer> server_;
    std::string base_url_;
    std::string host_;
};

} // namespace ostrel
