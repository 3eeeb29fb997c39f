// The desktop client's update manifest and packages, served from the release folder of the
// data directory (DATA/releases), where scripts/release puts them.
#pragma once

#include "core/router.hpp"

#include <string_view>

namespace ostrel {
struct App;
}

namespace ostrel::desktop_updates {

void add_routes(http::Router& router, App& app);

// A file name the release folder may serve: plain characters, no path, no hidden file.
bool release_file_name_ok(std::string_view name);

} // namespace ostrel::desktop_updates
