#pragma once

#include "core/router.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::markup {

// What the document viewer reads and writes: the markup drawn over a revision's pages, the
// viewer screen's page data, and the look-ups behind its selectors and cross-references.
void add_routes(http::Router& router, App& app);

} // namespace ostrel::markup
