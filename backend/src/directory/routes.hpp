#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::directory {

// Who takes part in projects and organisations: the directory pages, adding and removing
// people, creating accounts and organisations for them.
void add_routes(http::Router& router, App& app);

} // namespace ostrel::directory
