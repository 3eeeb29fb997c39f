/*
 * Lists, counts and settles memberships that wait for an organisation's decision. A row in
 * directory_pending_members is what makes a membership wait; settling copies it into
 * organisation_applications under the membership's id, deletes it, and then keeps or removes the
 * membership. A later call with the same id finds the copy and reports the earlier decision. The
 * settling statements run one after another on the caller's connection, so the caller's
 * transaction is what makes them succeed or fail together.
 */
#include "organisations/placed_members.hpp"

#include "core/clock.hpp"

namespace ostrel::organisations {

namespace {

// The project that placed the person: their first project through that membership.
constexpr const char* placing_project =
    "(SELECT pu.project_id FROM project_users pu WHERE pu.organisation_user_id = ou.id "
    "ORDER BY pu.created_at, pu.id LIMIT 1)";

} // namespace

// The status literal and the three NULLs fill columns that a waiting membership has no values for,
// which keeps the column order intact. The project is a nested subquery and the requester a LEFT
// JOIN, so a membership without a project, or without a known requester, is still listed.
const std::string placed_member_applications_sql =
    std::string("SELECT ou.id, 'pending', pm.created_at, NULL, NULL, NULL, u.first_name, "
                "u.last_name, u.email, (SELECT p.name FROM projects p WHERE p.id = ") +
    placing_project +
    "), pm.requested_by, i.first_name, i.last_name FROM directory_pending_members pm "
    "JOIN organisation_users ou ON ou.id = pm.organisation_user_id "
    "JOIN users u ON u.id = ou.user_id LEFT JOIN users i ON i.id = pm.requested_by "
    "WHERE pm.organisation_id = $1 AND ou.organisation_id = $1";

// COUNT(*) gives one row even when nothing matches, so the result is dereferenced without a check.
std::int64_t placed_members_waiting(db::Connection& connection, std::string_view organisation_id) {
    return connection
        .first("SELECT COUNT(*) FROM directory_pending_members WHERE organisation_id = $1",
               {organisation_id})
        ->integer(0);
}

Settlement settle_placed_member(db::Connection& tx, std::string_view id,
                                std::string_view organisation_id, bool approve,
                                const db::Value& template_id,
                                const std::optional<std::string>& response,
                                std::string_view reviewer) {
    // Everything needed later is read now, the placing project included, because a rejection
    // deletes the rows it is worked out from.
    auto row = tx.first(std::string("SELECT ou.user_id, pm.requested_by, ") + placing_project +
                            ", pm.created_at FROM directory_pending_members pm "
                            "JOIN organisation_users ou ON ou.id = pm.organisation_user_id "
                            "WHERE pm.organisation_user_id = $1 AND pm.organisation_id = $2 "
                            "AND ou.organisation_id = $2",
                        {id, organisation_id});
    if (!row) {
        // With no waiting row, an application under the same id means the decision was already
        // made, and its status goes back to the caller.
        auto earlier = tx.first("SELECT status FROM organisation_applications WHERE id = $1 AND "
                                "organisation_id = $2",
                                {id, organisation_id});
        if (earlier) {
            return {Settlement::decided_before, earlier->text(0)};
        }
        return {Settlement::unknown, {}};
    }
    auto user_id = row->text(0);
    // created_at is taken from the pending row, so the application keeps the date of the
    // placement, while date_reviewed is the present time.
    tx.query("INSERT INTO organisation_applications (id, organisation_id, user_id, status, "
             "admin_response, date_reviewed, reviewed_by, project_id, initiated_by_user_id, "
             "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
             {id, organisation_id, user_id, approve ? "approved" : "rejected", response, now_iso(),
              reviewer, row->optional_text(2), row->optional_text(1), row->text(3)});
    tx.query("DELETE FROM directory_pending_members WHERE organisation_user_id = $1", {id});
    if (approve) {
        // A null template_id leaves the membership's current template in place through COALESCE.
        tx.query("UPDATE organisation_users SET template_id = COALESCE($2, template_id) "
                 "WHERE id = $1",
                 {id, template_id});
        return {Settlement::settled, {}};
    }
    // The project places go with the membership (project_users cascades); rights given in
    // those projects came only through the placement refused here.
    tx.query("DELETE FROM user_permission_grants WHERE user_id = $1 AND project_id IN "
             "(SELECT project_id FROM project_users WHERE organisation_user_id = $2)",
             {user_id, id});
    tx.query("DELETE FROM organisation_users WHERE id = $1", {id});
    // Each pointer is cleared where it names this organisation. Someone whose primary organisation
    // is this one but who is active in another loses just the primary.
    tx.query("UPDATE users SET active_organisation_id = NULL WHERE id = $1 AND "
             "active_organisation_id = $2",
             {user_id, organisation_id});
    tx.query("UPDATE users SET primary_organisation_id = NULL WHERE id = $1 AND "
             "primary_organisation_id = $2",
             {user_id, organisation_id});
    return {Settlement::settled, {}};
}

} // namespace ostrel::organisations
