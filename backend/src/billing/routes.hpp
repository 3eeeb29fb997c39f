#pragma once

#include "core/db.hpp"
#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::billing {

void add_routes(http::Router& router, App& app);

// Re-checks what the card form handed over and subscribes the new host organisation, inside
// its creation transaction: the payment method must be the caller's and unused, and a
// promotion code must still be valid. Answers the refusal, if any.
std::optional<http::Response> subscribe(db::Connection& tx, std::string_view user_id,
                                        std::string_view organisation_id,
                                        std::string_view payment_method_id,
                                        const std::optional<std::string>& promotion_code);

} // namespace ostrel::billing
