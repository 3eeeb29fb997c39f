// What the route files of this module share: the handler wrapper and their entry points.
#pragma once

#include "app.hpp"
#include "core/gate.hpp"
#include "core/router.hpp"
#include "files/records.hpp"

#include <memory>

namespace ostrel::documents {

class Thumbnails;

using DocumentHandler = std::function<http::Response(App&, http::Request&, Scope&)>;

inline ScopedHandler with(App& app, DocumentHandler handler) {
    return [&app, handler = std::move(handler)](http::Request& r, Scope& s) {
        return handler(app, r, s);
    };
}

// Asked before a storage delete: the bytes of a revision go only the way the register allows.
std::optional<files::Refusal> storage_delete_guard(db::Connection& tx, Access& access,
                                                   const files::FileRecord& record);

// Asked before stored bytes are sent: a revision's bytes follow the revision's visibility.
bool storage_read_guard(db::Connection& connection, Access& access,
                        const files::FileRecord& record);

void add_page_routes(http::Router& router, App& app);
void add_edit_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails);
void add_state_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails);
void add_option_routes(http::Router& router, App& app);
void add_file_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails);
void add_link_routes(http::Router& router, App& app);
void add_process_routes(http::Router& router, App& app);

} // namespace ostrel::documents
