#pragma once
// Non-blocking reads and writes on the page socket, for both of its ends.
#include <cstddef>
#include <glib-unix.h>
#include <glib.h>
#include <sys/types.h>
#include <sys/uio.h>

namespace ostrel {

// A socket and the main-loop watches on it, released together.
struct WatchedSocket {
    int fd = -1;
    guint read_watch = 0;
    guint write_watch = 0;

    WatchedSocket() = default;
    explicit WatchedSocket(int socket) : fd(socket) {}
    ~WatchedSocket() { close(); }
    WatchedSocket(const WatchedSocket&) = delete;
    WatchedSocket& operator=(const WatchedSocket&) = delete;

    bool open() const { return fd >= 0; }
    // Has `ready` called while the socket takes more bytes, until it removes its source.
    void wait_writable(GUnixFDSourceFunc ready, gpointer data) {
        if (!write_watch)
            write_watch = g_unix_fd_add(fd, G_IO_OUT, ready, data);
    }
    // Removes the watches and closes the socket; nothing happens when it is closed already.
    void close();
};

// Bytes sent, 0 when the socket is full for now, -1 when the connection is broken.
// Never raises SIGPIPE.
ssize_t send_some(int fd, const iovec* parts, int count);
// Bytes received, 0 when nothing is there for now, -1 when the peer has gone or failed.
ssize_t receive_some(int fd, void* into, std::size_t size);

} // namespace ostrel
