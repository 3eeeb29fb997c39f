// Pieces of the sign-in flow shared by the password, provider and onboarding calls.
#pragma once

#include "core/db.hpp"
#include "core/json.hpp"
#include "core/session.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::accounts {

inline constexpr auto code_lifetime = std::chrono::minutes(15);
inline constexpr int code_attempts = 5; // wrong guesses per address within the window
inline constexpr auto code_attempt_window = std::chrono::hours(1);

// Where a fresh session goes: verification first, then onboarding, then the return address.
std::string next_address(const SessionUser& user, std::string_view return_to);
// A path inside the application, or "" when the text could lead elsewhere.
std::string safe_return_path(std::string_view text);

void send_verification_code(App& app, db::Connection& tx, const std::string& user_id,
                            const std::string& email);

json::object user_json(const SessionUser& user);

} // namespace ostrel::accounts
