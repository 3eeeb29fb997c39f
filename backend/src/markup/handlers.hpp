// What the route files of this module share.
#pragma once

#include "app.hpp"
#include "core/gate.hpp"
#include "core/router.hpp"

namespace ostrel::markup {

using MarkupHandler = std::function<http::Response(App&, http::Request&, Scope&)>;

// Wraps a handler that needs the App into the two-argument shape the router calls. The App is held
// by reference, so it must outlive the registered routes.
inline ScopedHandler with(App& app, MarkupHandler handler) {
    return [&app, handler = std::move(handler)](http::Request& r, Scope& s) {
        return handler(app, r, s);
    };
}

void add_annotation_routes(http::Router& router, App& app);
void add_lookup_routes(http::Router& router, App& app);

} // namespace ostrel::markup
