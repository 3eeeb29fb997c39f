// Profile photos (see avatar.cpp for how they are addressed).
#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::accounts {

void add_avatar_routes(http::Router& router, App& app);

} // namespace ostrel::accounts
