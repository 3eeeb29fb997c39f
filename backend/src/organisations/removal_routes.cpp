// Deleting a project or an organisation, with everything under it (see removals.hpp).
#include "app.hpp"
#include "core/gate.hpp"
#include "organisations/removals.hpp"
#include "organisations/routes.hpp"
#include "organisations/scope.hpp"

namespace ostrel::organisations {

namespace {

http::Response delete_project(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    // The leased connection is a temporary that ends with this condition, so it is not held while
    // the transaction below runs.
    if (!administers_project(*app.database->lease(), scope.caller(), project.organisation_id,
                             project.project_id)) {
        return not_administrator();
    }
    // Records are committed before files are touched. In the other order, a rollback would bring
    // back records whose files were already gone.
    app.database->transaction(
        [&](db::Connection& tx) { remove_project_records(tx, project.project_id); });
    crash_point("after-project-records");
    // Failures to remove an object are logged in there and not thrown, so the delete is still
    // answered as done and the note stays for a later pass.
    finish_removals(app);
    // Built here, never taken from the request: the client goes where this says.
    return ok({{"message", "Project deleted successfully"},
               {"redirectTo", "/" + project.organisation_id + "/dashboard"}});
}

http::Response delete_organisation(App& app, http::Request&, Scope& scope) {
    const auto& organisation_id = scope.organisation_id;
    if (!administers_organisation(scope.caller(), organisation_id)) {
        return not_administrator();
    }
    // Same order as for a project: commit the records and notes, then remove the objects.
    app.database->transaction(
        [&](db::Connection& tx) { remove_organisation_records(tx, organisation_id); });
    crash_point("after-organisation-records");
    finish_removals(app);
    // The redirect names no organisation, since the one the caller was in no longer exists.
    return ok({{"message", "Organisation deleted successfully"}, {"redirectTo", "/dashboard"}});
}

} // namespace

// Both handlers capture `app` by reference, so it has to outlive the router.
void add_removal_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    routes.add("DELETE", "/api/projects/delete",
               in_project(Field{}, body("projectId")).for_host().writes(),
               [&app](http::Request& r, Scope& s) { return delete_project(app, r, s); });
    routes.add("DELETE", "/api/organisations/delete",
               in_organisation(body("organisationId")).writes(),
               [&app](http::Request& r, Scope& s) { return delete_organisation(app, r, s); });
}

} // namespace ostrel::organisations
