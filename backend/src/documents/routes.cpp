#include "documents/routes.hpp"

#include "documents/handlers.hpp"
#include "documents/thumbnails.hpp"
#include "files/deletion_guards.hpp"

namespace ostrel::documents {

void add_routes(http::Router& router, App& app) {
    // Shared by the handlers that need it, so the worker stops when the routes go away,
    // before the App they use.
    auto thumbnails = std::make_shared<Thumbnails>(app);
    app.deletion_guards->add(storage_delete_guard);
    app.deletion_guards->add_reader(storage_read_guard);
    add_page_routes(router, app);
    add_edit_routes(router, app, thumbnails);
    add_state_routes(router, app, thumbnails);
    add_option_routes(router, app);
    add_file_routes(router, app, thumbnails);
    add_link_routes(router, app);
    add_process_routes(router, app);
}

} // namespace ostrel::documents
