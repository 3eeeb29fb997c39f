// What the route files of the mail module share: who may see which mail, and the JSON shapes
// the mail screens read.
#pragma once

#include "app.hpp"
#include "core/gate.hpp"
#include "core/router.hpp"

namespace ostrel::mail {

using MailHandler = std::function<http::Response(App&, http::Request&, Scope&)>;

inline ScopedHandler with(App& app, MailHandler handler) {
    return [&app, handler = std::move(handler)](http::Request& r, Scope& s) {
        return handler(app, r, s);
    };
}

// The caller as one project's mail sees them. A sent mail is seen by the sender's
// organisation and every recipient's organisation; a draft by its author alone.
struct Viewer {
    std::string user_id;
    std::string organisation_id; // the organisation the caller takes part through
    std::string project_id;
    std::string host_organisation_id;
};
Viewer viewer_of(Scope& scope, const ProjectAccess& project);

// SQL condition on mail alias `m`, with the viewer's project, user and organisation at the
// given placeholder numbers.
std::string visible_condition(int project, int user, int organisation);
db::Params visible_params(const Viewer& viewer); // in that order: project, user, organisation

struct MailRow {
    std::string id;
    std::string project_id;
    std::string thread_id;
    std::optional<std::string> parent_id;
    std::int64_t level = 0;
    bool draft = true;
    std::string from_user_id;
};
// The mail when the viewer may see it.
std::optional<MailRow> visible_mail(db::Connection& connection, const Viewer& viewer,
                                    std::string_view id);

// Writes the mail list items (inbox and drafts rows) of the mail matching `where` (a condition
// on `m` with parameters after the visibility's three) to `out` as a JSON array, newest first;
// only the `limit` newest when it is above 0.
void write_list_items(std::string& out, db::Connection& connection, const Viewer& viewer,
                      std::string_view where, const db::Params& extra, bool status_as_name,
                      std::int64_t limit = 0);
json::array attachments_json(db::Connection& connection, std::string_view mail_id);
json::object person_json(db::Connection& connection, std::string_view user_id,
                         std::string_view organisation_user_id);

void add_page_routes(Routes& routes);
void add_compose_routes(Routes& routes);
void add_change_routes(Routes& routes);
void add_group_routes(Routes& routes);
void add_transmittal_routes(Routes& routes);
void add_download_routes(Routes& routes);
void add_image_routes(Routes& routes);

} // namespace ostrel::mail
