// Permission templates: what they hold, who may change them, and the rules that keep an
// organisation or project administrable whatever an administrator does to its templates.
#pragma once

#include "core/db.hpp"
#include "core/json.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel::permissions {

inline constexpr const char* icon_names[] = {
    "Shield",  "Users",    "Crown",          "Star", "Lock",      "UserCheck",
    "UserCog", "UserPlus", "Settings",       "Key",  "FileCheck", "Briefcase",
    "Hammer",  "HardHat",  "ClipboardCheck", "Eye",  "Pencil"};

// The icon a template is stored with: a known name, else the default.
std::string known_icon(std::string_view icon);

// Owner templates ("Project Owner", "site OWNER") hold full access: nobody gives one to themself,
// and no edit may leave one unable to manage permissions.
bool is_owner_name(std::string_view name);

// The key whose holders administer the templates of `scope` ("project" or "organisation").
std::string_view managing_key(std::string_view scope);
std::string managing_permission_id(std::string_view scope);

// Why an edit of a template named `old_name` to `new_name` holding `granted` (permission ids) is
// refused, or nothing when it is allowed.
std::optional<std::string> owner_edit_problem(std::string_view scope, std::string_view old_name,
                                              std::string_view new_name,
                                              const std::set<std::string>& granted);

struct Template {
    std::string id;
    std::string organisation_id;
    std::optional<std::string> project_id; // none: organisation-wide
    std::string scope;
    std::string name;
    std::string description;
    std::string icon;
    std::string created_at;

    // A project template the organisation defines for all its projects.
    bool is_base() const { return scope == "project" && !project_id; }
};

std::optional<Template> load_template(db::Connection& connection, std::string_view id);
// The project templates that apply in a project: its own and its organisation's base templates.
std::vector<Template> project_templates(db::Connection& connection,
                                        std::string_view organisation_id,
                                        std::string_view project_id);
// Organisation templates (scope "organisation") or the organisation's base project templates.
std::vector<Template> organisation_templates(db::Connection& connection,
                                             std::string_view organisation_id,
                                             std::string_view scope);
// Whether the template may be assigned in that place.
bool applies_in_project(const Template& t, std::string_view organisation_id,
                        std::string_view project_id);

json::object template_json(const Template& t, bool with_base_flag);
// The permission ids a template grants.
std::set<std::string> granted_ids(db::Connection& connection, std::string_view template_id);
// The catalogue of one scope: [{id, name, description, category}], by category and name.
json::array catalogue_json(db::Connection& connection, std::string_view scope);
// One row per permission of the scope with each template's value.
json::array permission_rows(db::Connection& connection, std::string_view scope,
                            const std::vector<Template>& templates);

// A new template holding every permission of `scope`: what an owner holds in what they made.
// The one place that makes the templates a new organisation or project starts with.
std::string create_full_template(db::Connection& tx, std::string_view organisation_id,
                                 std::string_view scope, std::string_view name,
                                 std::string_view description, std::string_view icon,
                                 const db::Value& project_id = {});

// Replaces the whole set; ids outside the scope's catalogue are refused (std::invalid_argument).
void replace_permissions(db::Connection& connection, const Template& t,
                         const std::set<std::string>& granted);

} // namespace ostrel::permissions
