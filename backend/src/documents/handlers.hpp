// What the route files of this module share: the signed-in wrapper and their entry points.
#pragma once

#include "app.hpp"
#include "core/access.hpp"
#include "core/router.hpp"

#include <memory>

namespace ostrel::documents {

class Thumbnails;

using DocumentHandler = std::function<http::Response(App&, http::Request&, Access&)>;

inline http::Handler with(App& app, DocumentHandler handler) {
    return signed_in(app, [&app, handler = std::move(handler)](http::Request& r, Access& a) {
        return handler(app, r, a);
    });
}

void add_page_routes(http::Router& router, App& app);
void add_edit_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails);
void add_state_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails);
void add_option_routes(http::Router& router, App& app);
void add_file_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails);
void add_link_routes(http::Router& router, App& app);
void add_process_routes(http::Router& router, App& app);

} // namespace ostrel::documents
