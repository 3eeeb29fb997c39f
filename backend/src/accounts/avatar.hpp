// Profile photos (see avatar.cpp for how they are addressed).
#pragma once

#include "core/router.hpp"

#include <chrono>

namespace ostrel {
struct App;
}

namespace ostrel::accounts {

void add_avatar_routes(http::Router& router, App& app);

// Removes stored photos that no record names (left by a crash), once older than `age`.
void remove_orphan_avatars(App& app, std::chrono::seconds age);

} // namespace ostrel::accounts
