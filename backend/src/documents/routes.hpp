/*
 * Declares the single function that adds the documents routes to a router.
 */
#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::documents {

void add_routes(http::Router& router, App& app);

} // namespace ostrel::documents
