#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::organisations {

void add_routes(http::Router& router, App& app);

// The deletes of projects and organisations. Registered after every other route, so that a
// walk over the route table reaches them last.
void add_removal_routes(http::Router& router, App& app);

} // namespace ostrel::organisations
