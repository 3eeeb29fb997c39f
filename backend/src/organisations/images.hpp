// Logos and cover photos of organisations and projects.
#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::organisations {

void add_image_routes(http::Router& router, App& app);

} // namespace ostrel::organisations
