// Mail notices through a real SMTP relay stand-in that turns the first attempts away: the
// outbox keeps them and tries again until the relay takes them.
#include "core/outbox.hpp"
#include "testing/server_process.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ostrel::mail {
namespace {

namespace json = boost::json;

// A plain SMTP relay on loopback: it answers the first `refusals` connections with 421 and
// hangs up, then takes every message and keeps its envelope recipient and text.
class RelayStandIn {
  public:
    // Leaves the port at zero so the system picks a free one, which getsockname then reads back
    // for address(). The socket is listening before the thread starts, so a connection made right
    // after construction waits in the queue instead of failing.
    explicit RelayStandIn(int refusals) : refusals_(refusals) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("relay stand-in cannot listen");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    // The thread has to end before the socket closes, or serve could poll a descriptor that is
    // gone. The join may wait for the current poll or conversation to finish.
    ~RelayStandIn() {
        thread_.request_stop();
        thread_.join();
        ::close(fd_);
    }
    RelayStandIn(const RelayStandIn&) = delete;
    RelayStandIn& operator=(const RelayStandIn&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int refused() const { return refused_; }
    // Returns a copy taken under the lock, since the relay thread may be adding a message at the
    // same moment.
    std::vector<std::pair<std::string, std::string>> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    // Handles one connection at a time on the relay thread, so only this thread changes the
    // refusal count; it is atomic because the test reads it from outside.
    void serve(std::stop_token stop) {
        while (!stop.stop_requested()) {
            pollfd waiting{fd_, POLLIN, 0};
            // The 100 ms limit lets the loop notice a stop request even when nobody connects.
            if (::poll(&waiting, 1, 100) <= 0) {
                continue;
            }
            int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            // Counts connections, not messages: with two refusals, the first and second
            // connections get 421 in place of a greeting and the third is served.
            if (refused_ < refusals_) {
                ++refused_;
                say(client, "421 try again later\r\n");
            } else {
                converse(client);
            }
            ::close(client);
        }
    }

    // MSG_NOSIGNAL keeps a client that has hung up from raising SIGPIPE, which would end the whole
    // test process.
    static void say(int fd, std::string_view text) {
        (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // Reads byte by byte so that nothing past the line end is consumed and no buffer has to be
    // carried to the next call. A closed connection, an error or a timeout gives false, even when
    // part of a line had arrived.
    static bool read_line(int fd, std::string& line) {
        line.clear();
        char c;
        while (::recv(fd, &c, 1, 0) == 1) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                return true;
            }
            line.push_back(c);
        }
        return false;
    }

    void converse(int fd) {
        // A client that falls silent for five seconds ends the conversation. Without this limit it
        // would block the only relay thread and with it the destructor's join.
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        say(fd, "220 stand-in ready\r\n");
        std::string line, recipient;
        while (read_line(fd, line)) {
            if (line.starts_with("RCPT TO:")) {
                recipient = line.substr(9, line.size() - 10);
                say(fd, "250 ok\r\n");
            } else if (line == "DATA") {
                say(fd, "354 go on\r\n");
                std::string text;
                while (read_line(fd, line) && line != ".") {
                    text += line + "\n";
                }
                std::lock_guard lock(mutex_);
                received_.emplace_back(recipient, text);
                say(fd, "250 queued\r\n");
            } else if (line == "QUIT") {
                say(fd, "221 bye\r\n");
                return;
            } else {
                // Greetings and MAIL FROM end up here. The bare 250 announces no extensions, so a
                // client is offered neither encryption nor a login.
                say(fd, "250 ok\r\n");
            }
        }
    }

    int fd_ = -1;
    unsigned short port_ = 0;
    int refusals_;
    std::atomic<int> refused_ = 0;
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> received_;
    // Declared last, so the members that serve uses are built before the thread and destroyed
    // after it.
    std::jthread thread_;
};

// Two notices are owed, one inserted by hand with nine failures behind it and one caused by
// sending a mail, while the relay refuses two connections. Both have to arrive in the end.
TEST(MailNotices, ARefusedNoticeIsTriedAgainUntilTheRelayTakesIt) {
    RelayStandIn relay(2);
    testing::ServerSettings settings;
    settings.serve_args = {"--smtp-relay", relay.address()};
    testing::ServerProcess server(settings);
    auto ids = server.demo();
    auto database = server.open_database();
    // A notice that failed often already (as across a long relay outage) is still owed.
    database->query("INSERT INTO outbox (id, to_address, subject, body_text, created_at, "
                    "attempts, last_error) VALUES ('owed', 'owed@ostrel.test', 'Owed notice', "
                    "'Still owed', '2026-01-01T00:00:00.000Z', 9, 'relay refused')");

    auto admin = server.client();
    ASSERT_EQ(admin.login("admin@ostrel.test").status, 200);
    // The compose page supplies the ids that a sender's form would submit, so the test need not
    // know how the demo data numbers them.
    auto page =
        admin.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/mail/create").json();
    std::string type, to;
    for (const auto& entry : page["mailTypes"].as_array()) {
        if (entry.as_object().at("name") == "Notice") {
            type = std::string(entry.as_object().at("id").as_string());
        }
    }
    for (const auto& org : page["usersByOrg"].as_array()) {
        for (const auto& user : org.as_object().at("users").as_array()) {
            const auto& u = user.as_object();
            if (u.at("email") == "contracts@ostrel.test") {
                // A recipient is sent as the address and the organisation user's id, joined by a
                // bar.
                to = "contracts@ostrel.test|" + std::string(u.at("organisationUserId").as_string());
            }
        }
    }
    ASSERT_FALSE(type.empty());
    ASSERT_FALSE(to.empty());
    auto sent = admin.post("/api/projects/" + ids.riverside + "/mail?action=send",
                           json::object{{"mailType", type},
                                        {"to", json::array{json::string(to)}},
                                        {"subject", "Hoarding moves on Monday"},
                                        {"body", "<p>See the plan.</p>"}});
    ASSERT_EQ(sent.status, 200) << sent.body;
    auto number = std::string(sent.json()["mailNumber"].as_string());

    // Waits for the relay to take both; the outbox tries every few seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    auto pending = [&] {
        return database->scalar("SELECT COUNT(*) FROM outbox WHERE delivered_at IS NULL", {});
    };
    // Stops early once nothing is pending. After the deadline it simply falls through, and the
    // check below reports the failure together with the server's log.
    while (pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(pending(), 0) << server.log();
    EXPECT_EQ(relay.refused(), 2);
    // Keyed by recipient, so if an address got several messages only the last is looked at.
    std::map<std::string, std::string> by_recipient;
    for (const auto& [recipient, text] : relay.received()) {
        by_recipient[recipient] = text;
    }
    ASSERT_TRUE(by_recipient.contains("contracts@ostrel.test"));
    EXPECT_NE(by_recipient["contracts@ostrel.test"].find("Subject: [" + number + "] Hoarding"),
              std::string::npos)
        << by_recipient["contracts@ostrel.test"];
    EXPECT_TRUE(by_recipient.contains("owed@ostrel.test"));
    EXPECT_GE(database->scalar("SELECT MAX(attempts) FROM outbox WHERE to_address = $1",
                               {"contracts@ostrel.test"}),
              1);
}

// The wait is 2 s doubled for each further failure: the ninth gives 2 s times 256, or 512 s. The
// tenth would give 1024 s and is held at 600 s. The case of 1000 failures makes sure a huge count
// stays at that ceiling too.
TEST(MailNotices, TheWaitBeforeAnotherAttemptDoublesUpToTenMinutes) {
    using std::chrono::milliseconds;
    const std::pair<std::int64_t, milliseconds> cases[] = {
        {1, milliseconds(2000)},   {2, milliseconds(4000)},    {3, milliseconds(8000)},
        {9, milliseconds(512000)}, {10, milliseconds(600000)}, {1000, milliseconds(600000)},
    };
    for (const auto& [failures, wait] : cases) {
        EXPECT_EQ(MailRelay::retry_delay(failures), wait) << failures << " failures";
    }
}

} // namespace
} // namespace ostrel::mail
