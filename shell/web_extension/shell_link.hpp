#pragma once
// The web process's end of the page socket: sends the bridge calls of this process's
// pages to the shell and settles their promises with the answers. Everything here runs
// on the web process's main thread, from the page's own calls or from the main loop, so
// no JavaScript ever runs concurrently with it.
#include "gobject_ptr.hpp"
#include "socket_frame.hpp"
#include "socket_io.hpp"

#include <cstdint>
#include <deque>
#include <glib.h>
#include <jsc/jsc.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

namespace ostrel::ext {

// A call's promise, held until the shell answers. The references keep the functions and
// their context alive (and out of the collector's reach) meanwhile.
struct PendingCall {
    GObjectPtr<JSCContext> context;
    GObjectPtr<JSCValue> resolve;
    GObjectPtr<JSCValue> reject;
    // A Uint8Array of the page that a bytes answer may be written into, or null.
    GObjectPtr<JSCValue> into;
    std::uint64_t page_id = 0;
    std::uint64_t document = 0;
};

class ShellLink {
  public:
    ShellLink(std::string socket_path, std::string secret);
    ~ShellLink();
    ShellLink(const ShellLink&) = delete;
    ShellLink& operator=(const ShellLink&) = delete;

    // Queues a call to the shell. False when the shell cannot be reached: the caller then
    // takes another way, and the promise is left to it.
    bool send(std::string_view command, std::string_view args, const std::uint8_t* body,
              std::size_t body_size, PendingCall call);

    // A page's main frame starts a new document: answers to calls of the old one are dropped.
    std::uint64_t new_document(std::uint64_t page_id);

  private:
    struct Incoming {
        frame::ResponseHeader header;
        std::optional<PendingCall> call; // empty: nobody waits any more
        GObjectPtr<JSCValue> array;      // where bytes for a waiting call land
        std::string text;                // JSON or error text, or bytes nobody waits for
        std::uint64_t got = 0;

        // Where the next payload bytes go, or null when they are dropped.
        std::uint8_t* landing();
    };

    bool connect_once();
    void close(const char* why);
    static gboolean on_readable(gint fd, GIOCondition condition, gpointer self);
    static gboolean on_writable(gint fd, GIOCondition condition, gpointer self);
    bool read_some();
    // Bytes taken off the socket, 0 when none are there now, -1 when the link is broken.
    ssize_t read_header();
    ssize_t read_payload();
    void begin_payload();
    void settle(Incoming incoming);
    bool write_some();
    bool current(const PendingCall& call) const;

    std::string socket_path_;
    std::string secret_;
    WatchedSocket socket_;
    std::uint32_t next_call_ = 1;
    std::map<std::uint32_t, PendingCall> pending_;
    std::unordered_map<std::uint64_t, std::uint64_t> documents_;
    std::deque<std::string> out_;
    std::size_t out_sent_ = 0;
    std::array<std::uint8_t, frame::kResponseHeaderSize> header_{};
    std::size_t header_got_ = 0;
    std::optional<Incoming> incoming_;
};

} // namespace ostrel::ext
