/*
 * Joins the module's two groups of routes behind one call.
 */
#include "markup/routes.hpp"

#include "markup/handlers.hpp"

namespace ostrel::markup {

void add_routes(http::Router& router, App& app) {
    add_annotation_routes(router, app);
    add_lookup_routes(router, app);
}

} // namespace ostrel::markup
