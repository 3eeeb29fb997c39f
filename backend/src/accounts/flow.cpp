/*
 * Decides where a session goes next, issues email verification codes and builds the user's JSON.
 * The choice of address looks at the account's state first and only then at the requested path,
 * which has to pass the path filter. Codes are stored as hashes; the plain digits go only into the
 * queued mail.
 */
#include "accounts/flow.hpp"

#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/outbox.hpp"

namespace ostrel::accounts {

std::string safe_return_path(std::string_view text) {
    // Browsers read "//host" as another site and treat a backslash like a slash, so both are
    // refused.
    if (text.empty() || text.front() != '/' || text.starts_with("//") ||
        text.find('\\') != std::string_view::npos) {
        return {};
    }
    // Browsers drop tabs and newlines from addresses, so a path with a tab between two slashes
    // would pass the check above and still turn into "//host".
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            return {};
        }
    }
    return std::string(text);
}

std::string next_address(const SessionUser& user, std::string_view return_to) {
    if (!user.verified) {
        return "/auth/verify-email?email=" + http::percent_encode(user.email);
    }
    if (!user.onboarding_complete) {
        return "/onboarding";
    }
    auto path = safe_return_path(return_to);
    // A refused path arrives here empty and falls back to the dashboard, as do "/" and anything
    // starting with "/auth".
    if (path.empty() || path == "/" || path.starts_with("/auth")) {
        return "/dashboard";
    }
    return path;
}

void send_verification_code(App&, db::Connection& tx, const std::string& user_id,
                            const std::string& email) {
    auto code = crypto::random_digits(6);
    // A new code replaces the old one but keeps its count of wrong guesses until the window
    // of that count is over; otherwise asking for codes would reset the guessing limit.
    auto now = now_iso();
    // Each user has one row. A count of 3 with its window open until 11:00 survives a new code
    // sent at 10:30; from 11:00 on, a new code sets it to 0 and starts a new hour. The hash covers
    // the user id as well, so the same digits are stored differently for two users.
    tx.query("INSERT INTO email_codes (user_id, code_hash, expires_at, attempts, attempts_until) "
             "VALUES ($1, $2, $3, 0, $4) ON CONFLICT (user_id) DO UPDATE SET "
             "code_hash = excluded.code_hash, expires_at = excluded.expires_at, "
             "attempts = CASE WHEN email_codes.attempts_until > $5 THEN email_codes.attempts "
             "ELSE 0 END, "
             "attempts_until = CASE WHEN email_codes.attempts_until > $5 "
             "THEN email_codes.attempts_until ELSE excluded.attempts_until END",
             {user_id, crypto::hash_token(user_id + ":" + code), iso_after(code_lifetime),
              iso_after(code_attempt_window), now});
    queue_mail(tx, email, "Your Ostrel verification code",
               "Your Ostrel verification code is " + code +
                   ".\n\nEnter it on the verification page to confirm your email address. "
                   "It expires in 15 minutes.\n\nIf you did not sign up for Ostrel, you can ignore "
                   "this email.\n");
}

json::object user_json(const SessionUser& user) {
    return {{"id", user.id},
            {"firstName", user.first_name},
            {"lastName", user.last_name},
            {"email", user.email},
            {"organisationId", nullable(user.active_organisation_id)},
            {"verified", user.verified},
            {"onboardingComplete", user.onboarding_complete},
            {"avatarUrl", nullable(user.avatar_url)},
            {"jobTitle", nullable(user.job_title)},
            {"phoneNumber", nullable(user.phone_number)}};
}

} // namespace ostrel::accounts
