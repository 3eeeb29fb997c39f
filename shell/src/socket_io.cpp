/*
 * Reads and writes sockets without blocking, and tears down one watched by the GLib main loop.
 * Both transfers retry after a signal and return 0 when the call would block, -1 when the
 * connection has ended or failed.
 */
#include "socket_io.hpp"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace ostrel {

// The watches go before the descriptor, so the loop does not poll a closed or reused number;
// cleared fields make a second call do nothing.
void WatchedSocket::close() {
    if (read_watch)
        g_source_remove(std::exchange(read_watch, 0));
    if (write_watch)
        g_source_remove(std::exchange(write_watch, 0));
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

ssize_t send_some(int fd, const iovec* parts, int count) {
    msghdr message{};
    message.msg_iov = const_cast<iovec*>(parts);
    message.msg_iovlen = static_cast<std::size_t>(count);
    for (;;) {
        const ssize_t n = sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

ssize_t receive_some(int fd, void* into, std::size_t size) {
    for (;;) {
        const ssize_t n = recv(fd, into, size, MSG_DONTWAIT);
        if (n > 0)
            return n;
        // End of stream becomes -1, since 0 already means nothing to read yet; size must therefore
        // be above 0.
        if (n == 0)
            return -1;
        if (errno != EINTR)
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

} // namespace ostrel
