// Expired sessions, verification codes and one-time tokens are removed, not only ignored.
#include "accounts/purge.hpp"

#include "accounts/flow.hpp"
#include "core/clock.hpp"
#include "core/session.hpp"

namespace ostrel::accounts {

void purge_expired(db::Database& database) {
    database.transaction([](db::Connection& tx) {
        auto now = now_iso();
        purge_expired_sessions(tx);
        // A code outlives its expiry while it still carries the count of wrong guesses.
        tx.query("DELETE FROM email_codes WHERE expires_at <= $1 AND attempts_until <= $1", {now});
        tx.query("DELETE FROM one_time_tokens WHERE expires_at <= $1", {now});
    });
}

} // namespace ostrel::accounts
