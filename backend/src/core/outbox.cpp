/*
 * Stores outgoing mail in the outbox table and delivers it over SMTP from a background thread.
 * queue_mail() only inserts a row; run() picks up undelivered rows, passes each to deliver_one()
 * and writes the outcome back. A row is marked delivered after the relay has answered, so if that
 * update fails the mail is sent again. Retry waits are kept by the thread itself, while attempt
 * counts are kept in the table.
 */
#include "core/outbox.hpp"

#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/log.hpp"

#include <map>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel {

// The insert uses the caller's connection, so within a transaction the mail is queued only if that
// transaction commits.
void queue_mail(db::Connection& connection, std::string_view to, std::string_view subject,
                std::string_view text) {
    connection.query("INSERT INTO outbox (id, to_address, subject, body_text, created_at) VALUES "
                     "($1, $2, $3, $4, $5)",
                     {crypto::random_id(), to, subject, text, now_iso()});
}

// The thread starts during construction and run() uses the other members at once, so they must be
// initialised before thread_.
MailRelay::MailRelay(db::Database& database, std::string relay, std::string from)
    : database_(database), relay_(std::move(relay)), from_(std::move(from)),
      thread_([this](std::stop_token stop) { run(stop); }) {}

// Destroying the jthread requests a stop and joins, so this can block until a delivery in progress
// returns.
MailRelay::~MailRelay() = default;

// A mail the relay refused waits before its next attempt, twice as long after each failure
// up to ten minutes, and is tried again for as long as the server runs: a relay that is down
// for an afternoon delays notices, it never loses them. The waits live in memory, so after a
// restart every undelivered mail is tried at once and its waits start short again.
std::chrono::milliseconds MailRelay::retry_delay(std::int64_t failures) {
    constexpr std::chrono::milliseconds first{2000};
    constexpr std::chrono::milliseconds longest{10 * 60 * 1000};
    auto delay = first;
    // One failure gives 2 s, two give 4 s, nine give 512 s; the tenth would give 1024 s and is cut
    // to 600 s. Stopping at the limit also keeps a large count from overflowing the delay.
    for (std::int64_t i = 1; i < failures && delay < longest; ++i) {
        delay *= 2;
    }
    return std::min(delay, longest);
}

void MailRelay::run(std::stop_token stop) {
    struct Waiting {
        std::int64_t failures = 0;
        std::chrono::steady_clock::time_point until;
    };
    // Only this thread touches the map, so it needs no lock. An entry appears at a mail's first
    // failure and goes when it is delivered.
    std::map<std::string, Waiting> waiting;
    while (!stop.stop_requested()) {
        try {
            // Fresh mail first, so that mail the relay keeps refusing never holds it back.
            auto rows = database_.query("SELECT id, to_address, subject, body_text FROM outbox "
                                        "WHERE delivered_at IS NULL "
                                        "ORDER BY attempts, created_at LIMIT 200");
            auto now = std::chrono::steady_clock::now();
            for (const auto& row : rows) {
                if (stop.stop_requested()) {
                    break;
                }
                auto id = row.text(0);
                auto wait = waiting.find(id);
                if (wait != waiting.end() && wait->second.until > now) {
                    continue;
                }
                if (deliver_one(row.text(1), row.text(2), row.text(3))) {
                    database_.query("UPDATE outbox SET delivered_at = $2, attempts = attempts + 1 "
                                    "WHERE id = $1",
                                    {id, now_iso()});
                    waiting.erase(id);
                } else {
                    database_.query(
                        "UPDATE outbox SET attempts = attempts + 1, last_error = $2 WHERE id = $1",
                        {id, "relay refused or unreachable"});
                    auto& entry = waiting[id];
                    // The clock is read again because deliveries earlier in the pass may have
                    // taken long. A new entry starts at 0 failures and is raised to 1 first, so
                    // its first wait is 2 s.
                    entry.until = std::chrono::steady_clock::now() + retry_delay(++entry.failures);
                }
            }
        } catch (const std::exception& e) {
            // An exception ends this pass but not the thread; the next pass reads the undelivered
            // rows again.
            log::error(std::string("mail delivery: ") + e.what());
        }
        // The pause of about a second is cut into 100 ms steps so that a stop request is noticed
        // soon.
        for (int i = 0; i < 10 && !stop.stop_requested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

namespace {

// Owns one descriptor, with a negative value meaning none. Copying is deleted because two owners
// would close the same descriptor twice.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Splits at the last colon, so "mail:2525" means port 2525 and a bare host gets port 25. The
// resolved addresses are tried in order until one connects; the caller owns the descriptor
// returned, and -1 means none could be reached.
int connect_to(const std::string& relay) {
    auto colon = relay.rfind(':');
    std::string host = relay.substr(0, colon);
    std::string port = colon == std::string::npos ? "25" : relay.substr(colon + 1);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        return -1;
    }
    int fd = -1;
    for (auto* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            break;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        // Reset so that running out of addresses returns -1 and not a closed descriptor.
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

// Reads one SMTP reply (possibly multi-line) and returns its code.
int read_reply(int fd) {
    std::string buffer;
    char c;
    std::string line;
    // Reading byte by byte stops exactly at the end of the reply, so nothing meant for the next
    // call is swallowed.
    while (::read(fd, &c, 1) == 1) {
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        // "250-" marks a line with more to follow, while "250 " marks the last one.
        if (line.size() >= 4 && line[3] == '-') {
            line.clear();
            continue;
        }
        return line.size() >= 3 ? std::atoi(line.substr(0, 3).c_str()) : -1;
    }
    return -1;
}

bool command(int fd, const std::string& text, int expected) {
    // MSG_NOSIGNAL turns a connection closed by the relay into an error return; without it SIGPIPE
    // could end the process.
    if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        return false;
    }
    // The division leaves the reply class: 250 gives 2 and 354 gives 3. A failed read, -1, gives 0
    // and matches none of the expected classes.
    return read_reply(fd) / 100 == expected;
}

std::string address_of(const std::string& from) {
    auto open = from.find('<');
    auto close = from.find('>');
    return open == std::string::npos ? from : from.substr(open + 1, close - open - 1);
}

// Lines starting with a dot are doubled so the message cannot end early.
std::string dot_stuffed(const std::string& text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        if (line_start && c == '.') {
            out.push_back('.');
        }
        // Newlines go out as CRLF, the SMTP line end, and the next character counts as a line
        // start: ".a\n.b" becomes "..a\r\n..b".
        if (c == '\n') {
            out += "\r\n";
            line_start = true;
            continue;
        }
        out.push_back(c);
        line_start = false;
    }
    return out;
}

} // namespace

// Runs one SMTP session per mail, starting with the relay's greeting, which must be a 2xx reply.
bool MailRelay::deliver_one(const std::string& to, const std::string& subject,
                            const std::string& text) {
    Socket socket(connect_to(relay_));
    if (socket.get() < 0 || read_reply(socket.get()) / 100 != 2) {
        return false;
    }
    int fd = socket.get();
    // A CR or LF inside an address or a subject would end the line and begin another command or
    // header, so both are removed.
    auto clean = [](std::string s) {
        std::erase(s, '\r');
        std::erase(s, '\n');
        return s;
    };
    // The && chain sends each command only after the one before got the expected reply. DATA must
    // answer 3xx before the message goes out, and the lone dot ends the message.
    return command(fd, "HELO ostrel\r\n", 2) &&
           command(fd, "MAIL FROM:<" + clean(address_of(from_)) + ">\r\n", 2) &&
           command(fd, "RCPT TO:<" + clean(to) + ">\r\n", 2) && command(fd, "DATA\r\n", 3) &&
           command(fd,
                   "From: " + clean(from_) + "\r\nTo: " + clean(to) + "\r\nSubject: " +
                       clean(subject) + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
                       dot_stuffed(text) + "\r\n.\r\n",
                   2) &&
           command(fd, "QUIT\r\n", 2);
}

} // namespace ostrel
