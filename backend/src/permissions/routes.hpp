#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::permissions {

// The permission administration calls: catalogues, templates, and who holds which template.
void add_routes(http::Router& router, App& app);

} // namespace ostrel::permissions
