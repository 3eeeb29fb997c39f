/*
 * Keeps login sessions in the sessions table and ties them to browsers through a cookie. The
 * browser holds a random token and the table only its hash, so each lookup or delete hashes the
 * cookie's value first. start_session creates the row and cookie, session_user turns later
 * requests back into a user, and end_session removes both. A session lapses at its fixed expiry or
 * after too long without use, whichever comes first.
 */
#include "core/session.hpp"

#include "core/clock.hpp"
#include "core/crypto.hpp"

namespace ostrel {

namespace {

// The order matters: read_user picks columns by position, 0 to 10, and session_user appends
// last_seen_at as column 11.
constexpr const char* user_columns =
    "u.id, u.email, u.first_name, u.last_name, u.job_title, u.phone_number, u.avatar_url, "
    "u.verified, "
    "u.onboarding_complete, u.active_organisation_id, u.primary_organisation_id";

SessionUser read_user(const db::Row& row) {
    SessionUser user;
    user.id = row.text(0);
    user.email = row.text(1);
    user.first_name = row.text(2);
    user.last_name = row.text(3);
    user.job_title = row.optional_text(4);
    user.phone_number = row.optional_text(5);
    user.avatar_url = row.optional_text(6);
    user.verified = row.flag(7);
    user.onboarding_complete = row.flag(8);
    user.active_organisation_id = row.optional_text(9);
    user.primary_organisation_id = row.optional_text(10);
    return user;
}

// A max_age of 0 makes the browser drop the cookie at once.
std::string cookie(std::string_view value, const http::Request& request, int max_age) {
    std::string text = std::string(session_cookie_name) + "=" + std::string(value) +
                       "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(max_age);
    if (request.secure) {
        text += "; Secure";
    }
    return text;
}

} // namespace

std::optional<SessionUser> load_user(db::Connection& connection, std::string_view user_id) {
    auto row = connection.first(
        std::string("SELECT ") + user_columns + " FROM users u WHERE u.id = $1", {user_id});
    if (!row) {
        return std::nullopt;
    }
    return read_user(*row);
}

std::optional<SessionUser> session_user(db::Database& database, const http::Request& request) {
    auto token = request.cookie(session_cookie_name);
    if (!token || token->empty() || token->size() > 128) {
        return std::nullopt;
    }
    static const std::string sql =
        std::string("SELECT ") + user_columns +
        ", s.last_seen_at FROM sessions s JOIN users u ON u.id = s.user_id"
        " WHERE s.token_hash = $1 AND s.expires_at > $2"
        " AND s.last_seen_at > $3";
    auto hash = crypto::hash_token(*token);
    auto now = std::chrono::system_clock::now();
    auto row = database.first(sql, {hash, iso_time(now), iso_time(now - session_idle_limit)});
    if (!row) {
        return std::nullopt;
    }
    // Writes only when the stored time is older than the touch interval, sparing most requests an
    // UPDATE. The interval must stay below session_idle_limit, or a session in steady use would
    // lapse before its first touch. Times are compared as text, so iso_time's format must sort
    // chronologically.
    if (row->text(11) < iso_time(now - session_touch_interval)) {
        database.query("UPDATE sessions SET last_seen_at = $2 WHERE token_hash = $1",
                       {hash, iso_time(now)});
    }
    return read_user(*row);
}

void start_session(db::Connection& connection, std::string_view user_id,
                   const http::Request& request, http::Response& response) {
    // Logging in again retires the session this browser already had, so its old token stops
    // working.
    if (auto old = request.cookie(session_cookie_name); old && !old->empty()) {
        connection.query("DELETE FROM sessions WHERE token_hash = $1", {crypto::hash_token(*old)});
    }
    auto token = crypto::random_token();
    auto now = now_iso();
    connection.query("INSERT INTO sessions (token_hash, user_id, created_at, expires_at, "
                     "last_seen_at) VALUES ($1, $2, $3, $4, $3)",
                     {crypto::hash_token(token), user_id, now,
                      iso_after(std::chrono::hours(24 * session_lifetime_days))});
    // Lasts as long as the row: 30 days, say, would be 720 hours there and 2592000 seconds here.
    response.add_header("Set-Cookie", cookie(token, request, session_lifetime_days * 24 * 3600));
}

void end_session(db::Database& database, const http::Request& request, http::Response& response) {
    if (auto token = request.cookie(session_cookie_name); token && !token->empty()) {
        database.query("DELETE FROM sessions WHERE token_hash = $1", {crypto::hash_token(*token)});
    }
    response.add_header("Set-Cookie", cookie("", request, 0));
}

} // namespace ostrel

namespace ostrel {

void purge_expired_sessions(db::Connection& connection) {
    auto now = std::chrono::system_clock::now();
    // The exact complement of session_user's conditions, so no session it would still accept is
    // deleted.
    connection.query("DELETE FROM sessions WHERE expires_at <= $1 OR last_seen_at <= $2",
                     {iso_time(now), iso_time(now - session_idle_limit)});
}

} // namespace ostrel
