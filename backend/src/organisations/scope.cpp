/*
 * Decides whether the caller administers an organisation or a project, starting from the caller's
 * membership of the organisation. The project check falls back to the project_admins table when
 * the membership lacks the admin flag. Handlers answer with not_administrator when a check returns
 * false.
 */
#include "organisations/scope.hpp"

#include "core/json.hpp"

namespace ostrel::organisations {

bool administers_organisation(Access& access, std::string_view organisation_id) {
    const auto* membership = access.membership(organisation_id);
    return membership && membership->is_admin;
}

bool administers_project(db::Connection& connection, Access& access,
                         std::string_view organisation_id, std::string_view project_id) {
    const auto* membership = access.membership(organisation_id);
    if (!membership) {
        return false;
    }
    if (membership->is_admin) {
        return true;
    }
    // The list is keyed by organisation_user_id, the membership's id, not by the user's id.
    return connection
        .first("SELECT 1 FROM project_admins WHERE project_id = $1 AND organisation_user_id = $2",
               {project_id, membership->organisation_user_id})
        .has_value();
}

http::Response not_administrator() {
    return fail(403, "Only administrators can do this");
}

} // namespace ostrel::organisations
