/*
 * Defines the list of permissions the program knows and works out which of them a person holds in
 * a project or an organisation. install_catalogue() copies the built-in list into the permissions
 * table under ids made by permission_id(), and the rights queries later join against that table,
 * so the rows must be installed before a template or grant can yield rights. project_rights() and
 * organisation_rights() each merge two sources in SQL, the template on the membership row and the
 * personal grants, and pass the sorted rows to group_by_category(). template_rights() wraps both
 * functions in a RightsSource object for callers that work through that interface.
 */
#include "permissions/rights.hpp"

namespace ostrel::rights {

// The list is built once, on the first call, and shared by reference for the life of the program.
// Scope, category and name together form the stored id, so changing any of them in an entry
// creates a new permission: templates and grants that hold the old id do not follow. A new entry
// needs one of the two scopes already in use, because the rights queries filter on those exact
// words.
const std::vector<PermissionDefinition>& catalogue() {
    static const std::vector<PermissionDefinition> all = {
        {"project", "directory", "can_view_directory", "View the project directory"},
        {"project", "directory", "can_add_people", "Add people to the project"},
        {"project", "directory", "can_remove_people", "Remove people from the project"},
        {"project", "directory", "can_manage_distribution_groups", "Manage distribution groups"},
        {"project", "mail", "can_view_mail", "View project mail"},
        {"project", "mail", "can_send_mail", "Send project mail"},
        {"project", "mail", "can_manage_mail_settings", "Manage mail types and templates"},
        {"project", "ai_chat", "can_use_ai_chat", "Use the project assistant"},
        {"project", "documents", "can_view_documents", "View documents"},
        {"project", "documents", "can_upload_documents", "Upload documents and revisions"},
        {"project", "documents", "can_edit_documents", "Edit document details"},
        {"project", "documents", "can_delete_documents", "Delete documents"},
        {"project", "documents", "can_share_documents", "Share documents by public link"},
        {"project", "documents", "can_manage_document_workflows", "Run document review workflows"},
        {"project", "procurement", "can_view_procurement", "View procurement packages"},
        {"project", "procurement", "can_create_procurement", "Create procurement packages"},
        {"project", "procurement", "can_edit_procurement", "Edit procurement packages"},
        {"project", "procurement", "can_delete_procurement", "Delete procurement packages"},
        {"project", "contracts", "can_view_contracts", "View contracts"},
        {"project", "contracts", "can_create_contracts", "Create contracts"},
        {"project", "contracts", "can_edit_contracts", "Edit contracts"},
        {"project", "contracts", "can_delete_contracts", "Delete contracts"},
        {"project", "contracts", "can_manage_budget", "Manage the project budget"},
        {"project", "contracts", "can_approve_progress_claims", "Approve progress claims"},
        {"project", "contracts", "can_submit_progress_claims", "Submit progress claims"},
        {"project", "contracts", "can_manage_variations", "Manage variations"},
        {"project", "quality_safety", "can_view_quality_safety", "View quality and safety"},
        {"project", "quality_safety", "can_upload_photos", "Upload site photos"},
        {"project", "settings", "can_edit_project_settings", "Edit project settings"},
        {"project", "tools", "can_manage_project_tools", "Manage project tool settings"},
        {"project", "permissions", "can_manage_project_permissions", "Manage project permissions"},
        {"organisation", "directory", "can_view_organisation_directory",
         "View the organisation directory"},
        {"organisation", "directory", "can_add_organisation_people",
         "Add people to the organisation"},
        {"organisation", "directory", "can_remove_organisation_people",
         "Remove people from the organisation"},
        {"organisation", "documents", "can_view_organisation_documents",
         "View organisation documents"},
        {"organisation", "documents", "can_manage_organisation_documents",
         "Manage organisation documents"},
        {"organisation", "tenders", "can_view_tenders", "View tenders"},
        {"organisation", "tenders", "can_respond_to_tenders", "Respond to tenders"},
        {"organisation", "settings", "can_edit_organisation_settings",
         "Edit organisation settings"},
        {"organisation", "tools", "can_manage_organisation_tools",
         "Manage organisation tool settings"},
        {"organisation", "permissions", "can_manage_organisation_permissions",
         "Manage organisation permissions"},
        {"organisation", "user_applications", "can_review_user_applications",
         "Review requests to join"},
        {"organisation", "billing", "can_manage_billing", "Manage billing"},
    };
    return all;
}

// Only the first letter of the scope goes into the id: "project", "mail", "can_view_mail" gives
// "p.mail.can_view_mail", and an organisation permission starts with "o.". The scopes must
// therefore keep different first letters. Templates store these ids, so a change of format would
// cut them off from their permissions.
std::string permission_id(std::string_view scope, std::string_view category,
                          std::string_view name) {
    return std::string(scope.substr(0, 1)) + "." + std::string(category) + "." + std::string(name);
}

void install_catalogue(db::Connection& connection) {
    for (const auto& permission : catalogue()) {
        // Running this again is harmless, because a row whose id exists is left as it is. For the
        // same reason a reworded description does not reach a database that already has the row,
        // and an entry dropped from the catalogue keeps its row.
        connection.query("INSERT INTO permissions (id, scope, category, name, description) "
                         "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (id) DO NOTHING",
                         {permission_id(permission.scope, permission.category, permission.name),
                          permission.scope, permission.category, permission.name,
                          permission.description});
    }
}

namespace {

// Expects the category in column 0 and the permission name in column 1. Rows (documents,
// can_edit_documents), (documents, can_view_documents), (mail, can_view_mail) become {"documents":
// ["can_edit_documents", "can_view_documents"], "mail": ["can_view_mail"]}. No rows give an empty
// object.
json::object group_by_category(const db::Rows& rows) {
    json::object out;
    for (const auto& row : rows) {
        auto category = row.text(0);
        auto slot = out.find(category);
        if (slot == out.end()) {
            // The array is created when the first row of its category arrives, so a category
            // without permissions never appears in the result.
            slot = out.emplace(category, json::array()).first;
        }
        slot->value().as_array().emplace_back(row.text(1));
    }
    return out;
}

} // namespace

json::object project_rights(db::Connection& connection, std::string_view user_id,
                            std::string_view project_id) {
    // The first half follows the member's template, which counts only if it belongs to the
    // project's organisation and is either offered to all projects or tied to this one; a template
    // that fails this yields no rights. The second half adds personal grants, joined to
    // project_users so that a grant counts only while the person is a member. UNION drops
    // duplicates, so a permission held both ways is listed once, and ORDER BY 1, 2 sorts by
    // category, then name.
    auto rows = connection.query(
        "SELECT p.category, p.name FROM project_users pu "
        "JOIN projects pr ON pr.id = pu.project_id "
        "JOIN permission_templates t ON t.id = pu.template_id AND t.scope = 'project' "
        "AND t.organisation_id = pr.organisation_id "
        "AND (t.project_id IS NULL OR t.project_id = pu.project_id) "
        "JOIN permission_template_items i ON i.template_id = t.id "
        "JOIN permissions p ON p.id = i.permission_id "
        "WHERE pu.project_id = $1 AND pu.user_id = $2 AND p.scope = 'project' "
        "UNION "
        "SELECT p.category, p.name FROM user_permission_grants g "
        "JOIN permissions p ON p.id = g.permission_id "
        "JOIN project_users pu ON pu.project_id = g.project_id AND pu.user_id = g.user_id "
        "WHERE g.project_id = $1 AND g.user_id = $2 AND p.scope = 'project' "
        "ORDER BY 1, 2",
        {project_id, user_id});
    return group_by_category(rows);
}

json::object organisation_rights(db::Connection& connection, std::string_view user_id,
                                 std::string_view organisation_id) {
    // Works like the project query, with the organisation_users row as the membership that both
    // halves require. A member whose template_id is NULL matches nothing in the first half and is
    // left with personal grants alone.
    auto rows = connection.query(
        "SELECT p.category, p.name FROM organisation_users ou "
        "JOIN permission_templates t ON t.id = ou.template_id AND t.scope = 'organisation' "
        "AND t.organisation_id = ou.organisation_id "
        "JOIN permission_template_items i ON i.template_id = t.id "
        "JOIN permissions p ON p.id = i.permission_id "
        "WHERE ou.organisation_id = $1 AND ou.user_id = $2 AND p.scope = 'organisation' "
        "UNION "
        "SELECT p.category, p.name FROM user_permission_grants g "
        "JOIN permissions p ON p.id = g.permission_id "
        "JOIN organisation_users ou ON ou.organisation_id = g.organisation_id AND ou.user_id = "
        "g.user_id "
        "WHERE g.organisation_id = $1 AND g.user_id = $2 AND g.project_id = '' AND p.scope = "
        "'organisation' "
        "ORDER BY 1, 2",
        {organisation_id, user_id});
    return group_by_category(rows);
}

namespace {

// Adapter without state of its own, so one instance can serve any number of callers; each call
// works on the connection it is given.
class TemplateRights final : public RightsSource {
  public:
    json::object project_rights(db::Connection& connection, std::string_view user_id,
                                std::string_view project_id) const override {
        // The rights:: prefix is needed: an unqualified name would find this member function first
        // and call itself without end.
        return rights::project_rights(connection, user_id, project_id);
    }
    json::object organisation_rights(db::Connection& connection, std::string_view user_id,
                                     std::string_view organisation_id) const override {
        return rights::organisation_rights(connection, user_id, organisation_id);
    }
};

} // namespace

std::shared_ptr<const RightsSource> template_rights() {
    // Each call makes a new object. As it holds no data, separate instances behave alike.
    return std::make_shared<TemplateRights>();
}

} // namespace ostrel::rights
