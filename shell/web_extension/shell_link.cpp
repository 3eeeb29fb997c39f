/*
 * Carries page calls to the shell as frames on a Unix stream socket and hands each answer to the
 * promise waiting for it. send() connects when no link is open, parks the call in pending_ under
 * its id and queues the frame in out_; write_some() drains that queue and on_writable() continues
 * when the socket was full. Incoming data alternates between a fixed-size header and its payload:
 * begin_payload() takes the call out of pending_, and settle() resolves or rejects it. A broken
 * link ends in close(), which resets the connection state and rejects the waiting calls of current
 * documents, so a later send() can connect again.
 */
#include "shell_link.hpp"

#include "socket_io.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace ostrel::ext {

namespace {

// What one wake-up of the main loop may take off the socket before the page gets a turn.
constexpr std::size_t kReadBudget = 32 * 1024 * 1024;
constexpr int kSocketBuffer = 4 * 1024 * 1024;
constexpr const char* kLinkLost = "the shell link closed";

// Runs page code synchronously, and that code may come straight back into send(). Callers
// therefore move the message or call out of the link's members before they get here.
void call_function(JSCContext* context, JSCValue* function, JSCValue* argument) {
    GObjectPtr<JSCValue> result(
        jsc_value_function_call(function, JSC_TYPE_VALUE, argument, G_TYPE_NONE));
    // A throwing handler is the page's business; the link carries on.
    jsc_context_clear_exception(context);
}

// Where a bytes answer of `size` bytes lands: a view at the start of the caller's own array
// when it is large enough, so that a reader which reuses one array allocates nothing per
// answer; otherwise a new array.
GObjectPtr<JSCValue> answer_array(const PendingCall& call, std::size_t size) {
    JSCContext* context = call.context.get();
    // The view starts at the lent array's own offset in its buffer: a 300-byte answer to a call
    // that lent 1000 bytes gives a 300-byte view of the first 300, and the page reads the size
    // from the view's length.
    if (call.into && jsc_value_typed_array_get_length(call.into.get()) >= size) {
        GObjectPtr<JSCValue> buffer(jsc_value_typed_array_get_buffer(call.into.get()));
        if (buffer)
            return GObjectPtr<JSCValue>(jsc_value_new_typed_array_with_buffer(
                buffer.get(), JSC_TYPED_ARRAY_UINT8,
                jsc_value_typed_array_get_offset(call.into.get()), static_cast<gssize>(size)));
    }
    return GObjectPtr<JSCValue>(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size));
}

} // namespace

ShellLink::ShellLink(std::string socket_path, std::string secret)
    : socket_path_(std::move(socket_path)), secret_(std::move(secret)) {}

ShellLink::~ShellLink() = default;

// Counting starts at 1 for a page's first document, so the default document 0 in a PendingCall
// never counts as current. Each increase makes the page's earlier calls stale without searching
// pending_.
std::uint64_t ShellLink::new_document(std::uint64_t page_id) {
    return ++documents_[page_id];
}

bool ShellLink::current(const PendingCall& call) const {
    const auto it = documents_.find(call.page_id);
    return it != documents_.end() && it->second == call.document;
}

bool ShellLink::connect_once() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too: the zeroed byte after the copied path is its
    // terminator.
    if (socket_path_.empty() || socket_path_.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socket_path_.data(), socket_path_.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
    // Set only after connect(), which may therefore block until it has an outcome; from here on,
    // reads and writes must not stall the main loop.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    socket_.fd = fd;
    socket_.read_watch =
        g_unix_fd_add(socket_.fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_readable, this);
    // The queue is empty at this point, so the hello goes out ahead of the request that send()
    // appends next.
    out_.push_back(frame::hello(secret_));
    return true;
}

bool ShellLink::send(std::string_view command, std::string_view args, const std::uint8_t* body,
                     std::size_t body_size, PendingCall call) {
    // Checked before anything is queued or connected, so a refusal leaves the link untouched and
    // the promise with the caller.
    if (command.empty() || command.size() > frame::kMaxCommand || args.size() > frame::kMaxArgs ||
        body_size > frame::kMaxBody)
        return false;
    if (!socket_.open() && !connect_once())
        return false;
    // Ids run from 1 and skip 0 when the 32-bit counter wraps.
    const std::uint32_t id = next_call_++;
    if (next_call_ == 0)
        next_call_ = 1;
    frame::RequestHeader header;
    header.call_id = id;
    header.page_id = call.page_id;
    header.command_size = static_cast<std::uint32_t>(command.size());
    header.args_size = static_cast<std::uint32_t>(args.size());
    header.body_size = body_size;
    const auto head = frame::encode(header);
    std::string out;
    out.reserve(head.size() + command.size() + args.size() + body_size);
    out.append(reinterpret_cast<const char*>(head.data()), head.size());
    out.append(command);
    out.append(args);
    if (body_size > 0)
        out.append(reinterpret_cast<const char*>(body), body_size);
    out_.push_back(std::move(out));
    // Registered before the first write, so that if writing fails close() finds this call and
    // rejects it with the others. That is also why the result is true even then: the link has
    // taken over the promise, and the caller must not send the call another way.
    pending_.emplace(id, std::move(call));
    if (!write_some())
        close(kLinkLost);
    return true;
}

bool ShellLink::write_some() {
    while (!out_.empty()) {
        const std::string& front = out_.front();
        // Resumes inside a partly sent frame: with 60 of 100 bytes gone, the part covers the last
        // 40.
        const iovec part = {const_cast<char*>(front.data()) + out_sent_, front.size() - out_sent_};
        const ssize_t n = send_some(socket_.fd, &part, 1);
        if (n < 0)
            return false;
        // The socket takes no more for now. The frame and out_sent_ stay as they are for
        // on_writable() to pick up.
        if (n == 0) {
            socket_.wait_writable(on_writable, this);
            return true;
        }
        out_sent_ += static_cast<std::size_t>(n);
        if (out_sent_ == front.size()) {
            out_.pop_front();
            out_sent_ = 0;
        }
    }
    return true;
}

gboolean ShellLink::on_writable(gint, GIOCondition, gpointer self) {
    auto* link = static_cast<ShellLink*>(self);
    if (!link->write_some()) {
        // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten before close() deals
        // with the socket's watches.
        link->socket_.write_watch = 0;
        link->close(kLinkLost);
        return G_SOURCE_REMOVE;
    }
    // Still more to send, so the same watch stays in place.
    if (!link->out_.empty())
        return G_SOURCE_CONTINUE;
    link->socket_.write_watch = 0;
    return G_SOURCE_REMOVE;
}

gboolean ShellLink::on_readable(gint, GIOCondition, gpointer self) {
    auto* link = static_cast<ShellLink*>(self);
    if (link->read_some())
        return G_SOURCE_CONTINUE;
    link->socket_.read_watch = 0;
    link->close(kLinkLost);
    return G_SOURCE_REMOVE;
}

bool ShellLink::read_some() {
    std::size_t budget = kReadBudget;
    // Openness is tested each round because settling an answer runs page code, whose own send()
    // may fail and close the link.
    while (budget > 0 && socket_.open()) {
        const ssize_t n = incoming_ ? read_payload() : read_header();
        if (n < 0)
            return false;
        if (n == 0)
            return true; // nothing more there for now
        // A single payload read may be larger than what is left of the budget; the min() stops the
        // unsigned value from wrapping round to a huge one.
        budget -= std::min(budget, static_cast<std::size_t>(n));
    }
    return true;
}

ssize_t ShellLink::read_header() {
    const ssize_t n =
        receive_some(socket_.fd, header_.data() + header_got_, header_.size() - header_got_);
    if (n <= 0)
        return n;
    header_got_ += static_cast<std::size_t>(n);
    // A header can arrive in pieces; header_got_ keeps the position until the rest comes.
    if (header_got_ < header_.size())
        return n;
    header_got_ = 0;
    const auto header = frame::decode_response(header_.data());
    if (!header)
        return -1;
    incoming_.emplace();
    incoming_->header = *header;
    begin_payload();
    // An empty payload is settled here, as a read of zero bytes would look like "nothing there
    // yet" and the answer would never complete. The exchange empties incoming_ first, so page code
    // run by settle() finds the link ready for the next header.
    if (incoming_->header.size == 0)
        settle(*std::exchange(incoming_, std::nullopt));
    return n;
}

// Decides where the payload goes: a waiting call's bytes straight into a Uint8Array of its
// page, its text into a string, anything nobody waits for nowhere.
void ShellLink::begin_payload() {
    Incoming& in = *incoming_;
    const auto it = pending_.find(in.header.call_id);
    if (it != pending_.end()) {
        // A call from a replaced document leaves pending_ as well, but in.call stays empty and its
        // payload is read and thrown away.
        if (current(it->second))
            in.call = std::move(it->second);
        pending_.erase(it);
    }
    if (!in.call)
        return;
    if (in.header.kind == frame::PayloadKind::Bytes) {
        in.array = answer_array(*in.call, static_cast<std::size_t>(in.header.size));
        jsc_context_clear_exception(in.call->context.get());
        // Without an array the answer turns into an error. The text stays empty, so landing()
        // returns null, the bytes are discarded, and settle() supplies the message.
        if (!in.array || !jsc_value_is_typed_array(in.array.get())) {
            in.array.reset();
            in.header.kind = frame::PayloadKind::Error;
        }
    } else {
        // Sized in full up front, so reads write straight into the string; landing() relies on the
        // size matching the header.
        in.text.resize(static_cast<std::size_t>(in.header.size));
    }
}

std::uint8_t* ShellLink::Incoming::landing() {
    if (array) {
        // Asked afresh each time: the engine may move the memory between reads, and the page
        // may have detached the array it lent for the answer meanwhile.
        gsize length = 0;
        auto* data =
            static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array.get(), &length));
        // A detached array reports length 0, which no longer matches the header, so the rest is
        // dropped and the promise rejected.
        if (data && length == header.size)
            return data + got;
        array.reset();
        header.kind = frame::PayloadKind::Error;
        return nullptr;
    }
    if (call && header.kind != frame::PayloadKind::Bytes && text.size() == header.size)
        return reinterpret_cast<std::uint8_t*>(text.data()) + got;
    return nullptr;
}

ssize_t ShellLink::read_payload() {
    Incoming& in = *incoming_;
    const std::uint64_t missing = in.header.size - in.got;
    // Unwanted payloads are still read to their end, 64 KiB at most per read, because the next
    // header begins right after them in the stream.
    std::uint8_t scratch[64 * 1024];
    std::uint8_t* into = in.landing();
    std::size_t room = static_cast<std::size_t>(missing);
    if (!into) {
        into = scratch;
        room = static_cast<std::size_t>(std::min<std::uint64_t>(missing, sizeof scratch));
    }
    const ssize_t n = receive_some(socket_.fd, into, room);
    if (n <= 0)
        return n;
    in.got += static_cast<std::uint64_t>(n);
    if (in.got == in.header.size)
        settle(*std::exchange(incoming_, std::nullopt));
    return n;
}

void ShellLink::settle(Incoming in) {
    if (!in.call)
        return;
    JSCContext* context = in.call->context.get();
    switch (in.header.kind) {
    case frame::PayloadKind::Bytes:
        call_function(context, in.call->resolve.get(), in.array.get());
        return;
    case frame::PayloadKind::Json: {
        GObjectPtr<JSCValue> value(jsc_value_new_from_json(context, in.text.c_str()));
        // Text that does not parse leaves an exception in the page's context; it is cleared here,
        // and the call falls through to the rejection below.
        jsc_context_clear_exception(context);
        if (value) {
            call_function(context, in.call->resolve.get(), value.get());
            return;
        }
        in.text = "the shell sent an unreadable reply";
        break;
    }
    case frame::PayloadKind::Error:
        if (in.text.empty())
            in.text = "the page could not take the shell's reply";
        break;
    }
    GObjectPtr<JSCValue> message(jsc_value_new_string(context, in.text.c_str()));
    call_function(context, in.call->reject.get(), message.get());
}

void ShellLink::close(const char* why) {
    socket_.close();
    // Half-sent and half-read frames are discarded too, since a new connection starts at a frame
    // boundary in both directions.
    out_.clear();
    out_sent_ = 0;
    header_got_ = 0;
    // Everything is reset before any page code runs, so a call it makes meanwhile
    // starts a fresh link.
    std::optional<Incoming> cut = std::exchange(incoming_, std::nullopt);
    auto waiting = std::exchange(pending_, {});
    // begin_payload() already took this call out of pending_, so it is put back among the waiting
    // ones to be rejected with them.
    if (cut && cut->call)
        waiting.emplace(cut->header.call_id, std::move(*cut->call));
    for (auto& [id, call] : waiting) {
        // Promises of a replaced document are let go without running their handlers. The loop
        // walks a local map, so calls added by a handler do not disturb it.
        if (!current(call))
            continue;
        GObjectPtr<JSCValue> message(jsc_value_new_string(call.context.get(), why));
        call_function(call.context.get(), call.reject.get(), message.get());
    }
}

} // namespace ostrel::ext
