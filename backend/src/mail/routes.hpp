#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::mail {

// Project mail: the inbox, drafts, the mail page, composing and sending, the mail lists and
// distribution groups.
void add_routes(http::Router& router, App& app);

} // namespace ostrel::mail
