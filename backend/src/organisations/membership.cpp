/*
 * Puts a member of an organisation into a project by way of a single function. It resolves the
 * membership id to a user, stops when that user already has a place in the project, finds or makes
 * the project's administrator template, and inserts the project_users row. Everything runs on the
 * caller's connection, so a new template and the row using it share the caller's transaction.
 */
#include "organisations/membership.hpp"

#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "permissions/templates.hpp"

namespace ostrel::organisations {

namespace {

constexpr std::string_view administrator_template = "Project Administrator";

} // namespace

void ensure_project_member(db::Connection& tx, std::string_view organisation_id,
                           std::string_view project_id, std::string_view organisation_user_id) {
    auto member = tx.first("SELECT user_id FROM organisation_users WHERE id = $1 AND "
                           "organisation_id = $2",
                           {organisation_user_id, organisation_id});
    // A membership id that does not belong to this organisation ends here quietly, with nothing
    // written.
    if (!member) {
        return;
    }
    auto user_id = member->text(0);
    // Matched by user rather than by membership, so somebody already in the project through
    // another membership gets no second row.
    if (tx.first("SELECT 1 FROM project_users WHERE project_id = $1 AND user_id = $2",
                 {project_id, user_id})) {
        return;
    }
    // One administrator template per project, made with the project or on its first use.
    std::string template_id;
    // The oldest match wins, with id breaking ties, so several templates of this name still give
    // the same choice on each call.
    if (auto row = tx.first("SELECT id FROM permission_templates WHERE organisation_id = $1 AND "
                            "project_id = $2 AND scope = 'project' AND name = $3 "
                            "ORDER BY created_at, id",
                            {organisation_id, project_id, administrator_template})) {
        template_id = row->text(0);
    } else {
        template_id = permissions::create_full_template(
            tx, organisation_id, "project", administrator_template, "Every permission", "Users",
            db::Value(std::string(project_id)));
    }
    tx.query(
        "INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
        "template_id, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
        {crypto::random_id(), project_id, user_id, organisation_user_id, template_id, now_iso()});
}

} // namespace ostrel::organisations
