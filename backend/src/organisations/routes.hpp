#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::organisations {

void add_routes(http::Router& router, App& app);
// Parts of add_routes, one per screen family.
void add_search_routes(http::Router& router, App& app);
void add_screen_service_routes(http::Router& router, App& app);
void add_setup_routes(http::Router& router, App& app);
void add_settings_routes(http::Router& router, App& app);
void add_image_routes(http::Router& router, App& app);

// The deletes of projects and organisations. Registered after every other route, so that a
// walk over the route table reaches them last.
void add_removal_routes(http::Router& router, App& app);

} // namespace ostrel::organisations
