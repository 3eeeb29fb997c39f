/*
 * Runs the shell's end of a Unix socket on which web processes send calls and receive results as
 * binary frames, all driven by the GLib main loop. install creates the socket, attach then passes
 * its path and secret to the web processes, and on_accept makes one Peer per connection. A Peer
 * feeds what it reads to its frame reader and hands finished requests to serve, which dispatches
 * them with a SocketReply; the answer returns through queue and write_some. peers_ owns the
 * connections, while replies hold only weak references.
 */
#include "bridge_socket.hpp"

#include "app.hpp"
#include "socket_io.hpp"
#include "token.hpp"

#include <cerrno>
#include <cstring>
#include <deque>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {

namespace {

// The leading slash is part of the name: it is appended straight to the directory and counted in
// the length check below.
constexpr const char* kSocketName = "/bridge.sock";
constexpr std::size_t kReadSize = 1024 * 1024;
// What one wake-up of the main loop may take in before other work gets a turn.
constexpr std::size_t kReadBudget = 16 * 1024 * 1024;
// Large enough that a chunk crosses in few wake-ups of either process.
constexpr int kSocketBuffer = 4 * 1024 * 1024;

// The test follows symbolic links, so a link to a regular file counts as well.
bool has_extension(const std::string& dir) {
    const std::string file = dir + "/" + OSTREL_WEB_EXTENSION_FILE;
    return g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR);
}

// A private directory for the socket; the runtime directory unless its path is too long
// for a socket address.
std::string make_private_dir() {
    std::string base = g_get_user_runtime_dir();
    // On Linux sun_path has 108 bytes. The two suffixes take 14 and 12, so a base of 81 characters
    // gives 107 and leaves one byte for the terminator, while 82 gives 108 and moves the socket to
    // the temporary directory.
    if (base.size() + std::strlen("/ostrel-XXXXXX") + std::strlen(kSocketName) >=
        sizeof(sockaddr_un::sun_path))
        base = g_get_tmp_dir();
    std::string dir = base + "/ostrel-XXXXXX";
    // The X's are replaced in place, so dir holds the real name afterwards. An empty result tells
    // install that there is no directory.
    if (!g_mkdtemp_full(dir.data(), 0700))
        return {};
    return dir;
}

// The status is judged first: with anything but 200 even an octet-stream body is sent as an error.
// The prefix test lets parameters follow the media type, and other types count as JSON.
frame::PayloadKind kind_of(const char* content_type, int status) {
    if (status != 200)
        return frame::PayloadKind::Error;
    if (g_str_has_prefix(content_type, "application/octet-stream"))
        return frame::PayloadKind::Bytes;
    return frame::PayloadKind::Json;
}

} // namespace

// One web process's connection.
class BridgeSocket::Peer : public std::enable_shared_from_this<Peer> {
  public:
    Peer(BridgeSocket& owner, int fd)
        : owner_(owner), socket_(fd), reader_(owner.secret_),
          buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kReadSize)) {}

    // Kept apart from the constructor because on_readable calls shared_from_this, which needs a
    // shared_ptr that already owns the peer.
    void start() {
        socket_.read_watch = g_unix_fd_add(socket_.fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                           on_readable, this);
    }

    // `payload` is borrowed; the peer keeps its own reference until it is sent.
    void queue(std::uint32_t call_id, frame::PayloadKind kind, GBytes* payload) {
        // Replies may arrive long after the call, so a closed connection is normal here and the
        // payload is simply not taken.
        if (!socket_.open())
            return;
        Outgoing out;
        out.header = frame::encode(frame::ResponseHeader{call_id, kind, g_bytes_get_size(payload)});
        out.payload.reset(g_bytes_ref(payload));
        out_.push_back(std::move(out));
        // With a write watch set, on_writable will reach this entry in its turn. Otherwise the
        // data goes out at once. The caller must hold a shared reference, since close() gives up
        // the owner's.
        if (!socket_.write_watch && !write_some())
            close();
    }

  private:
    struct Outgoing {
        std::array<std::uint8_t, frame::kResponseHeaderSize> header;
        BytesPtr payload;
        // Counts header and payload together. With a header of, say, 16 bytes, a value of 20 means
        // the header and four payload bytes have gone out.
        std::size_t sent = 0;
    };

    static gboolean on_readable(gint, GIOCondition, gpointer data) {
        // This reference keeps the peer alive to the end of the callback, although close() removes
        // it from peers_.
        auto self = static_cast<Peer*>(data)->shared_from_this();
        if (self->read_some())
            return G_SOURCE_CONTINUE;
        // Returning G_SOURCE_REMOVE destroys the source, so its id is cleared before close() looks
        // at the socket.
        self->socket_.read_watch = 0;
        self->close();
        return G_SOURCE_REMOVE;
    }

    static gboolean on_writable(gint, GIOCondition, gpointer data) {
        auto self = static_cast<Peer*>(data)->shared_from_this();
        if (self->write_some() && !self->out_.empty())
            return G_SOURCE_CONTINUE;
        self->socket_.write_watch = 0;
        // Entries left at this point mean that write_some failed; a full socket has already
        // returned above.
        if (!self->out_.empty())
            self->close();
        return G_SOURCE_REMOVE;
    }

    // False when the connection has ended or broke the protocol.
    bool read_some() {
        // When the budget runs out with data still unread, the descriptor stays readable and the
        // main loop calls again. At 1 MiB a read, that is after 16 full reads.
        std::size_t budget = kReadBudget;
        while (budget > 0 && socket_.open()) {
            const ssize_t n = receive_some(socket_.fd, buffer_.get(), kReadSize);
            // Zero means nothing more to read for now, so the connection stays; a negative count
            // ends it.
            if (n <= 0)
                return n == 0;
            budget -= std::min(budget, static_cast<std::size_t>(n));
            std::vector<frame::Request> requests;
            if (!reader_.feed(buffer_.get(), static_cast<std::size_t>(n), requests))
                return false;
            // Serving a request can answer it at once, and a failed write then closes the socket,
            // so this is checked again before each request of the batch.
            for (auto& request : requests)
                if (socket_.open())
                    owner_.serve(*this, std::move(request));
        }
        return socket_.open();
    }

    // False when the connection broke; a full socket leaves the rest to on_writable.
    bool write_some() {
        while (!out_.empty()) {
            Outgoing& out = out_.front();
            gsize size = 0;
            const auto* payload =
                static_cast<const std::uint8_t*>(g_bytes_get_data(out.payload.get(), &size));
            const std::size_t total = out.header.size() + size;
            iovec parts[2];
            int count = 0;
            // Skips what earlier calls have sent: the rest of the header, if any, then the rest of
            // the payload, in one system call. An empty payload adds no part, so only the header
            // is sent.
            if (out.sent < out.header.size())
                parts[count++] = {out.header.data() + out.sent, out.header.size() - out.sent};
            const std::size_t payload_sent =
                out.sent > out.header.size() ? out.sent - out.header.size() : 0;
            if (size > payload_sent)
                parts[count++] = {const_cast<std::uint8_t*>(payload) + payload_sent,
                                  size - payload_sent};
            const ssize_t n = send_some(socket_.fd, parts, count);
            if (n < 0)
                return false;
            if (n == 0) {
                socket_.wait_writable(on_writable, this);
                return true;
            }
            // After a partial send the entry stays at the front and the loop goes on from the new
            // offset, so frames never mix on the wire.
            out.sent += static_cast<std::size_t>(n);
            if (out.sent == total)
                out_.pop_front();
        }
        return true;
    }

    // drop comes last because it may release the final reference and destroy this peer.
    void close() {
        socket_.close();
        out_.clear();
        owner_.drop(this);
    }

    BridgeSocket& owner_;
    WatchedSocket socket_;
    frame::RequestReader reader_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::deque<Outgoing> out_;
};

namespace {

// Answers on the connection the call came from; dropped if that connection has gone.
class SocketReply final : public ReplySink {
  public:
    SocketReply(std::weak_ptr<BridgeSocket::Peer> peer, std::uint32_t call_id)
        : peer_(std::move(peer)), call_id_(call_id) {}

    void send(GBytes* bytes, const char* content_type, int status) override {
        // The locked pointer also keeps the peer alive through queue, which may close the
        // connection.
        if (auto peer = peer_.lock())
            peer->queue(call_id_, kind_of(content_type, status), bytes);
    }

  private:
    std::weak_ptr<BridgeSocket::Peer> peer_;
    std::uint32_t call_id_;
};

} // namespace

// The listener goes first so that no new peer appears. The socket file must be removed before its
// directory, as rmdir takes only an empty one.
BridgeSocket::~BridgeSocket() {
    listener_.close();
    peers_.clear();
    if (!path_.empty())
        g_unlink(path_.c_str());
    if (!dir_.empty())
        g_rmdir(dir_.c_str());
}

bool BridgeSocket::install() {
    dir_ = make_private_dir();
    if (dir_.empty()) {
        g_warning("page socket off: no private directory");
        return false;
    }
    path_ = dir_ + kSocketName;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.data(), path_.size());
    // Non-blocking matters: on_accept calls accept4 until it fails, and a blocking listener would
    // hang the main loop there.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
        g_warning("page socket off: %s", g_strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Set only once listening works, because attach takes an open listener as the sign that
    // install succeeded.
    listener_.fd = fd;
    // Must precede the watch: each Peer hands this secret to its frame reader when it is
    // constructed.
    secret_ = random_token();
    listener_.read_watch = g_unix_fd_add(listener_.fd, G_IO_IN, on_accept, this);
    return true;
}

bool BridgeSocket::attach(WebKitWebContext* context) {
    if (!listener_.open())
        return false;
    const std::string dir = web_extension_dir();
    if (dir.empty()) {
        g_debug("no web extension found: bytes travel on the loopback channel");
        return false;
    }
    // WebKit reads these settings when it starts a web process, so attach has to run before the
    // context loads its first page. The extension must unpack the same pair of strings, path
    // first, then secret.
    webkit_web_context_set_web_extensions_directory(context, dir.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new("(ss)", path_.c_str(), secret_.c_str()));
    return true;
}

gboolean BridgeSocket::on_accept(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<BridgeSocket*>(data);
    // One wake-up can stand for several waiting connections. Any failure ends the loop, but the
    // watch stays for later ones.
    for (;;) {
        const int fd = accept4(self->listener_.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
        auto peer = std::make_shared<Peer>(*self, fd);
        // The map entry is the owning reference and has to exist before the peer starts, because
        // the local one ends with this pass.
        self->peers_[peer.get()] = peer;
        peer->start();
    }
    return G_SOURCE_CONTINUE;
}

void BridgeSocket::drop(Peer* peer) {
    peers_.erase(peer);
}

// The window is looked up anew for each call and may be null when no window has that page id. The
// reply gets a weak pointer, so a slow command does not keep a dead connection alive.
void BridgeSocket::serve(Peer& peer, frame::Request request) {
    ShellWindow* caller = shell_.windows().find_by_page_id(request.page_id);
    shell_.bridge().dispatch(std::make_unique<SocketReply>(peer.weak_from_this(), request.call_id),
                             request.command, caller, nullptr, request.args,
                             BytesPtr(request.take_body()));
}

std::string web_extension_dir() {
    // A set variable is final: if it is empty or its directory lacks the extension, the other
    // places are not tried.
    if (const char* chosen = g_getenv("OSTREL_WEB_EXTENSION_DIR"))
        return *chosen && has_extension(chosen) ? chosen : "";
    if (GCharPtr exe{g_file_read_link("/proc/self/exe", nullptr)}) {
        GCharPtr dir(g_path_get_dirname(exe.get()));
        const std::string beside = std::string(dir.get()) + "/web-extension";
        if (has_extension(beside))
            return beside;
    }
    return has_extension(OSTREL_WEB_EXTENSION_INSTALL_DIR) ? OSTREL_WEB_EXTENSION_INSTALL_DIR : "";
}

} // namespace ostrel
