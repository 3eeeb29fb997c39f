// What the directory's page-data and membership calls share.
#pragma once

#include "accounts/rate_limit.hpp"
#include "core/gate.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::directory {

struct Directory {
    explicit Directory(App& app);
    App& app;
    RateLimiter lookups;  // e-mail lookups per caller
    RateLimiter welcomes; // welcome and invitation mails per caller
};

http::Response refused(int status, std::string_view text);
// Ends the handler (and rolls back its transaction) with that refusal.
[[noreturn]] void refuse(int status, std::string_view text);
json::value text_or_null(const std::string& text);

// Whether `user_id` shares an organisation with the caller.
bool shares_organisation(db::Connection& connection, std::string_view caller_id,
                         std::string_view user_id);

void add_page_routes(Routes& routes, const std::shared_ptr<Directory>& directory);
void add_membership_routes(Routes& routes, const std::shared_ptr<Directory>& directory);
void add_creation_routes(Routes& routes, const std::shared_ptr<Directory>& directory);

} // namespace ostrel::directory
