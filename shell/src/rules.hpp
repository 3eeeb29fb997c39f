#pragma once
// Rules that decide what pages of the app may do: which windows and origins may call
// commands, which URLs the HTTP facility may reach, which URLs the opener opens, and
// which command-line arguments are deep links.
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

inline constexpr std::string_view kAppOrigin = "ostrel-app://localhost";
// The backend's session cookie, kept in the HTTP facility's jar.
inline constexpr const char* kSessionCookie = "ostrel_session";
// Where the main window opens when the jar holds no session: where the start page would send a
// signed-out user.
inline constexpr const char* kSignedOutStartPath = "/auth?returnTo=%2F";

bool window_label_allowed(std::string_view label);
// True for any URL on the app's own origin.
bool is_app_origin_url(std::string_view url);
// The backend's origin (any path), or https on any of its sub-domains.
bool url_in_http_scope(std::string_view url, std::string_view backend_url);
bool opener_allows(std::string_view url);
// Arguments beginning "<scheme>://", in their order.
std::vector<std::string> deep_link_arguments(const std::vector<std::string>& args,
                                             std::string_view scheme);
// The command line a restart runs: the same program and options without the deep links, which
// were acted on by the run that received them (a hand-off token is spent, a route was opened).
std::vector<std::string> restart_arguments(const std::vector<std::string>& argv,
                                           std::string_view scheme);

} // namespace ostrel
