// Sessions live in the database; the browser holds only a random token in an HttpOnly,
// SameSite=Lax cookie (Secure over TLS). The table keeps the token's hash.
#pragma once

#include "core/db.hpp"
#include "core/http.hpp"

#include <chrono>

namespace ostrel {

inline constexpr std::string_view session_cookie_name = "ostrel_session";
inline constexpr int session_lifetime_days = 30;
// A session unused this long ends, whatever its lifetime left.
inline constexpr auto session_idle_limit = std::chrono::hours(24 * 7);
// How stale a session's last-use time may grow before a request writes it again: one write
// per session per interval, not one per request.
inline constexpr auto session_touch_interval = std::chrono::minutes(10);

struct SessionUser {
    std::string id;
    std::string email;
    std::string first_name;
    std::string last_name;
    std::optional<std::string> job_title;
    std::optional<std::string> phone_number;
    std::optional<std::string> avatar_url;
    bool verified = false;
    bool onboarding_complete = false;
    std::optional<std::string> active_organisation_id;
    std::optional<std::string> primary_organisation_id;
};

std::optional<SessionUser> session_user(db::Database& database, const http::Request& request);
std::optional<SessionUser> load_user(db::Connection& connection, std::string_view user_id);

// Starts a session and sets its cookie on the response. A session the request already carries
// ends first, so signing in always gives a fresh id.
void start_session(db::Connection& connection, std::string_view user_id,
                   const http::Request& request, http::Response& response);
void end_session(db::Database& database, const http::Request& request, http::Response& response);
// Removes sessions past their lifetime or idle limit.
void purge_expired_sessions(db::Connection& connection);

} // namespace ostrel
