/*
 * Stores and reads permission templates and holds the rules for owner templates. The loaders share
 * one column list and one row reader, and the JSON helpers turn templates, stored permissions and
 * their combinations into reply data. create_full_template() fills a new template from the
 * built-in catalogue, whereas replace_permissions() takes a chosen set and checks it against the
 * permissions table. The functions work on the connection they are given and open no transaction,
 * so a caller that needs several writes to succeed together must open one. They do not check the
 * caller's access either.
 */
#include "permissions/templates.hpp"

#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "permissions/rights.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace ostrel::permissions {

// Matches the exact spelling and falls back to "Users", also for an empty name. It is applied when
// a body is read and again in template_json(), so a stored icon that is no longer in the list
// still gives a usable reply.
std::string known_icon(std::string_view icon) {
    for (const char* name : icon_names) {
        if (icon == name) {
            return name;
        }
    }
    return "Users";
}

// Creates a template holding every catalogue permission of its scope and returns the new id. A
// null project_id offers it to the whole organisation. The row is written first, then one item per
// permission, so the caller should pass a connection that is inside a transaction.
std::string create_full_template(db::Connection& tx, std::string_view organisation_id,
                                 std::string_view scope, std::string_view name,
                                 std::string_view description, std::string_view icon,
                                 const db::Value& project_id) {
    auto id = crypto::random_id();
    tx.query("INSERT INTO permission_templates (id, organisation_id, project_id, scope, name, "
             "description, icon, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
             {id, organisation_id, project_id, scope, name, description, icon, now_iso()});
    for (const auto& permission : rights::catalogue()) {
        // A scope that matches no catalogue entry raises no error; it leaves a template without
        // permissions.
        if (scope == permission.scope) {
            tx.query("INSERT INTO permission_template_items (template_id, permission_id) "
                     "VALUES ($1, $2)",
                     {id, rights::permission_id(permission.scope, permission.category,
                                                permission.name)});
        }
    }
    return id;
}

// Finds "owner" anywhere in the name, ignoring ASCII case. "Co-Owner" has 8 characters, so starts
// 0 to 3 are tried and the last one matches; "Homeowner" counts as well. The deletion, edit and
// assignment rules all rest on this test, so widening or narrowing it changes all three.
bool is_owner_name(std::string_view name) {
    constexpr std::string_view owner = "owner";
    if (name.size() < owner.size()) {
        return false;
    }
    for (std::size_t at = 0; at + owner.size() <= name.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < owner.size() && same; ++i) {
            // The cast keeps bytes above 127 positive, so parts of accented letters pass through
            // unchanged and match nothing. A capital is shifted to lower case: 'O' is 79, and 79 -
            // 65 + 97 gives 111, which is 'o'.
            auto c = static_cast<unsigned char>(name[at + i]);
            same = (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == owner[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// Any scope other than "project" is treated as the organisation. The names must match the
// catalogue entries in the "permissions" category, because both the rights checks and
// managing_permission_id() rely on them.
std::string_view managing_key(std::string_view scope) {
    return scope == "project" ? "can_manage_project_permissions"
                              : "can_manage_organisation_permissions";
}

std::string managing_permission_id(std::string_view scope) {
    return rights::permission_id(scope, "permissions", managing_key(scope));
}

// Returns the reason an edit is refused, or nothing if it may go ahead. A template whose old name
// is not an owner name passes at once. Otherwise the new name must still contain "owner", and the
// new set must include the managing permission of the scope, for a project
// p.permissions.can_manage_project_permissions. Without these rules an edit could leave the
// holders unable to manage permissions.
std::optional<std::string> owner_edit_problem(std::string_view scope, std::string_view old_name,
                                              std::string_view new_name,
                                              const std::set<std::string>& granted) {
    if (!is_owner_name(old_name)) {
        return std::nullopt;
    }
    if (!is_owner_name(new_name)) {
        return "An owner template keeps \"owner\" in its name";
    }
    if (!granted.contains(managing_permission_id(scope))) {
        return "An owner template must keep the right to manage permissions";
    }
    return std::nullopt;
}

namespace {

// The column order is the one read_template() reads by position, so the two must change together.
// The trailing space separates the text from the WHERE that callers append.
constexpr const char* template_columns =
    "SELECT id, organisation_id, project_id, scope, name, description, icon, created_at "
    "FROM permission_templates ";

Template read_template(const db::Row& row) {
    // Fills Template in the order of its members. Column 2 is read as optional because project_id
    // is NULL for a template offered to all projects.
    return {row.text(0), row.text(1), row.optional_text(2), row.text(3),
            row.text(4), row.text(5), row.text(6),          row.text(7)};
}

std::vector<Template> read_templates(const db::Rows& rows) {
    std::vector<Template> out;
    for (const auto& row : rows) {
        out.push_back(read_template(row));
    }
    return out;
}

} // namespace

// Looks up by id alone, across all organisations, so a caller must check reach or fit before
// showing or using the result.
std::optional<Template> load_template(db::Connection& connection, std::string_view id) {
    auto row = connection.first(std::string(template_columns) + "WHERE id = $1", {id});
    if (!row) {
        return std::nullopt;
    }
    return read_template(*row);
}

std::vector<Template> project_templates(db::Connection& connection,
                                        std::string_view organisation_id,
                                        std::string_view project_id) {
    // Shared templates come first, then the project's own, each group by name: a shared "Viewer"
    // stands before the project's "Builder". The id settles equal names.
    return read_templates(connection.query(
        std::string(template_columns) +
            "WHERE organisation_id = $1 AND scope = 'project' AND (project_id IS NULL OR "
            "project_id = $2) ORDER BY CASE WHEN project_id IS NULL THEN 0 ELSE 1 END, name, id",
        {organisation_id, project_id}));
}

std::vector<Template> organisation_templates(db::Connection& connection,
                                             std::string_view organisation_id,
                                             std::string_view scope) {
    return read_templates(
        connection.query(std::string(template_columns) +
                             "WHERE organisation_id = $1 AND scope = $2 AND project_id IS NULL "
                             "ORDER BY name, id",
                         {organisation_id, scope}));
}

// The project_rights() query and project_templates() express the same condition in SQL. If they
// drift apart, a template could be assigned that grants nothing, or be listed but refused.
bool applies_in_project(const Template& t, std::string_view organisation_id,
                        std::string_view project_id) {
    return t.scope == "project" && t.organisation_id == organisation_id &&
           (!t.project_id || *t.project_id == project_id);
}

json::object template_json(const Template& t, bool with_base_flag) {
    json::object out{{"id", t.id},
                     {"name", t.name},
                     {"description", t.description},
                     {"icon", known_icon(t.icon)},
                     {"scope", t.scope},
                     {"organisationId", t.organisation_id},
                     {"projectId", nullable(t.project_id)},
                     {"dateCreated", t.created_at}};
    if (with_base_flag) {
        out["isBaseTemplate"] = t.is_base();
    }
    return out;
}

std::set<std::string> granted_ids(db::Connection& connection, std::string_view template_id) {
    std::set<std::string> out;
    for (const auto& row : connection.query(
             "SELECT permission_id FROM permission_template_items WHERE template_id = $1",
             {template_id})) {
        out.insert(row.text(0));
    }
    return out;
}

// Reads the permissions table, not the built-in list, so texts and entries are those stored in the
// database.
json::array catalogue_json(db::Connection& connection, std::string_view scope) {
    json::array out;
    for (const auto& row : connection.query("SELECT id, name, description, category FROM "
                                            "permissions WHERE scope = $1 ORDER BY category, name",
                                            {scope})) {
        out.push_back(json::object{{"id", row.text(0)},
                                   {"name", row.text(1)},
                                   {"description", row.text(2)},
                                   {"category", row.text(3)}});
    }
    return out;
}

// Builds a table with one row per permission and one cell per template, in the order of the
// templates given. With templates A and B, where only A grants p.mail.can_view_mail, that row's
// cells are true and false. With no templates, each row gets an empty list.
json::array permission_rows(db::Connection& connection, std::string_view scope,
                            const std::vector<Template>& templates) {
    // Turns the sets around, from permissions per template to templates per permission, so that
    // each template's permissions are queried once and not again for every cell.
    std::map<std::string, std::set<std::string>> granted; // permission → templates
    for (const auto& t : templates) {
        for (const auto& permission : granted_ids(connection, t.id)) {
            granted[permission].insert(t.id);
        }
    }
    json::array rows;
    for (auto& entry : catalogue_json(connection, scope)) {
        auto& permission = entry.as_object();
        std::string id(permission.at("id").as_string());
        json::array values;
        for (const auto& t : templates) {
            // granted[id] adds an empty set for a permission that no template grants, so the
            // lookup gives false.
            values.push_back(json::object{{"templateId", t.id},
                                          {"templateName", t.name},
                                          {"value", granted[id].contains(t.id)},
                                          {"isBaseTemplate", t.is_base()}});
        }
        permission["templates"] = std::move(values);
        // The object is moved out of the catalogue array, so nothing may read permission after
        // this; id was copied beforehand.
        rows.push_back(std::move(permission));
    }
    return rows;
}

// Leaves the template with exactly the given set; an empty set removes everything. The delete and
// the inserts are separate statements, so run it inside a transaction, or a failure between them
// could lose permissions.
void replace_permissions(db::Connection& connection, const Template& t,
                         const std::set<std::string>& granted) {
    std::set<std::string> known;
    for (const auto& row :
         connection.query("SELECT id FROM permissions WHERE scope = $1", {t.scope})) {
        known.insert(row.text(0));
    }
    for (const auto& id : granted) {
        // All ids are checked before the first delete, so a refused set leaves the old permissions
        // untouched. Only ids of the template's scope are known: o.billing.can_manage_billing is
        // refused for a project template. Callers turn this exception type into a 400.
        if (!known.contains(id)) {
            throw std::invalid_argument("Unknown permission for this template");
        }
    }
    connection.query("DELETE FROM permission_template_items WHERE template_id = $1", {t.id});
    for (const auto& id : granted) {
        connection.query(
            "INSERT INTO permission_template_items (template_id, permission_id) VALUES ($1, $2)",
            {t.id, id});
    }
}

} // namespace ostrel::permissions
