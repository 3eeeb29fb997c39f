#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::files {

void add_routes(http::Router& router, App& app);

// Removes multipart uploads that were never completed, with their parts.
void remove_expired_uploads(App& app);

} // namespace ostrel::files
