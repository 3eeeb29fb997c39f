// Outgoing e-mail is written to the outbox table inside the caller's transaction. Without
// an SMTP relay it stays there and the development mailbox lists it; with a relay, the
// delivery thread sends it.
#pragma once

#include "core/db.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace ostrel {

void queue_mail(db::Connection& connection, std::string_view to, std::string_view subject,
                std::string_view text);

// Sends queued mail to an SMTP relay (host:port, plain SMTP on a trusted network) until stopped.
class MailRelay {
  public:
    MailRelay(db::Database& database, std::string relay, std::string from);
    ~MailRelay();
    MailRelay(const MailRelay&) = delete;
    MailRelay& operator=(const MailRelay&) = delete;

    // How long a mail waits after its `failures`-th failed attempt.
    static std::chrono::milliseconds retry_delay(std::int64_t failures);

  private:
    void run(std::stop_token stop);
    bool deliver_one(const std::string& to, const std::string& subject, const std::string& text);

    db::Database& database_;
    std::string relay_;
    std::string from_;
    std::jthread thread_;
};

} // namespace ostrel
