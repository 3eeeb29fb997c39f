/*
 * Serves the HTTP calls that list, create, change, delete and assign permission templates.
 * add_routes() ties each path to an access rule and a handler; where the rule asks only for a
 * signed-in caller, the handler loads the record and decides for itself, for templates through
 * reach_of(). Bodies pass through read_template_fields() before anything is written, and a
 * template row and its permissions are written in one transaction. The assignment handlers first
 * find the membership row, then let assignable() judge the template against the place that row
 * belongs to. The two page handlers gather templates, a permission table and the people holding
 * them into one reply.
 */
#include "permissions/routes.hpp"

#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "permissions/rights.hpp"
#include "permissions/templates.hpp"

#include <stdexcept>

namespace ostrel::permissions {

namespace {

constexpr std::size_t name_limit = 100;
constexpr std::size_t description_limit = 500;
// Shared by two branches of reach_of(): outsiders who work in the organisation's projects, and
// members who lack the managing key.
constexpr std::string_view base_read_only =
    "This template is managed at the organisation level and cannot be modified from project "
    "permissions.";

http::Response refused(int status, std::string_view text) {
    return json_reply(status, json::object{{"success", false}, {"error", text}, {"message", text}});
}

// What the caller may do with a template. Someone who cannot see it at all is told it is
// missing, like any record of another tenant.
enum class Reach { none, read, manage };

// A default Reached means no access, so returning {} is how reach_of() hides a template. The
// refusal text matters only for Reach::read, where unless_managed() sends it with a 403.
struct Reached {
    Reach reach = Reach::none;
    std::string refusal; // why reading is not managing
};

// Covers people who are not members of the organisation but have access to one of its projects.
// One matching project is enough, and reach_of() uses the answer to let them read base templates.
bool takes_part_in_organisation_projects(Access& access, std::string_view organisation_id) {
    for (const auto& project : access.projects()) {
        if (project.organisation_id == organisation_id) {
            return true;
        }
    }
    return false;
}

// Decides by where the template lives. One tied to a project is judged by the caller's access to
// that project alone; everything else, including project templates offered to all projects, is
// judged by the organisation. A caller who manages permissions in a single project can therefore
// read a template shared by all projects but cannot change it on that ground.
Reached reach_of(Access& access, const Template& t) {
    if (t.scope == "project" && t.project_id) {
        // The template's own organisation and project ids are used here, not ids from the request,
        // so a caller cannot name a different place to gain access.
        auto project = access.project(t.organisation_id, *t.project_id);
        if (!project) {
            return {};
        }
        if (access.holds_in_project(project->project_id, "permissions",
                                    {managing_key("project")})) {
            return {Reach::manage, ""};
        }
        return {Reach::read, "You do not have permission to manage this project's templates"};
    }
    const auto* membership = access.membership(t.organisation_id);
    // No membership leaves one way in: a base template of an organisation whose projects the
    // caller takes part in can be read, never managed. Other templates stay hidden.
    if (!membership) {
        if (t.is_base() && takes_part_in_organisation_projects(access, t.organisation_id)) {
            return {Reach::read, std::string(base_read_only)};
        }
        return {};
    }
    if (access.holds_in_organisation(t.organisation_id, "permissions",
                                     {managing_key("organisation")})) {
        return {Reach::manage, ""};
    }
    return {Reach::read, t.is_base() ? std::string(base_read_only)
                                     : "You do not have permission to manage this "
                                       "organisation's templates"};
}

// The chosen permissions of a template body: every {id, value} whose value is not false.
std::optional<std::set<std::string>> chosen_permissions(const json::object& fields) {
    // A missing or null list reads as an empty choice, not as "leave unchanged". As
    // replace_permissions() deletes before it inserts, an update without the list leaves the
    // template with no permissions.
    std::set<std::string> out;
    auto it = fields.find("permissions");
    if (it == fields.end() || it->value().is_null()) {
        return out;
    }
    if (!it->value().is_array()) {
        return std::nullopt;
    }
    for (const auto& entry : it->value().as_array()) {
        // One malformed entry rejects the whole list. Skipping it instead would save a template
        // with fewer permissions than the sender asked for, without telling them.
        if (!entry.is_object()) {
            return std::nullopt;
        }
        const auto& item = entry.as_object();
        auto id = item.find("id");
        if (id == item.end() || !id->value().is_string()) {
            return std::nullopt;
        }
        auto value = item.find("value");
        // Only a literal false leaves a permission out; a missing value, null or any other type
        // counts as chosen. [{"id": "p.mail.can_view_mail", "value": false}, {"id":
        // "p.mail.can_send_mail"}] yields just p.mail.can_send_mail. A false entry does not cancel
        // a true one for the same id.
        if (value != item.end() && value->value().is_bool() && !value->value().as_bool()) {
            continue;
        }
        out.insert(std::string(id->value().as_string()));
    }
    return out;
}

// The parsed body of a create or update call. The ids in granted are only known to be strings at
// this point; replace_permissions() checks later that they exist in the template's scope.
struct TemplateFields {
    std::string name, description, icon;
    std::set<std::string> granted;
};

// Returns either the fields or the finished error reply, so both callers test for the Response
// first and pass it on unchanged. The name is checked before the permissions, so a body wrong in
// both ways reports the name.
std::variant<TemplateFields, http::Response> read_template_fields(const json::object& fields) {
    TemplateFields out;
    out.name = field_text(fields, "name", name_limit);
    auto description = optional_text(fields, "description", description_limit);
    out.description = description.value_or("");
    // An icon name outside the known list becomes the default here and is not an error.
    out.icon = known_icon(field_text(fields, "icon", 64));
    auto trimmed = out.name.find_first_not_of(" \t\r\n");
    // The search only tells whether the name holds anything besides whitespace; the name itself is
    // not shortened here.
    if (trimmed == std::string::npos) {
        return form_failure({{"name", {"Template name is required"}}});
    }
    auto chosen = chosen_permissions(fields);
    if (!chosen) {
        return refused(400, "permissions must be a list of {id, value}");
    }
    out.granted = std::move(*chosen);
    return out;
}

// Serves both kinds of template. For "project" there are two cases: with a project in scope the
// template is tied to it, and without one project_id stays unset, which offers the template to all
// projects of the organisation.
http::Response create_template(App& app, Scope& scope, std::string_view kind) {
    auto read = read_template_fields(scope.fields);
    if (auto* failure = std::get_if<http::Response>(&read)) {
        return std::move(*failure);
    }
    // A reference into read, so read has to stay alive until the fields have been written.
    auto& fields = std::get<TemplateFields>(read);
    Template t;
    // The id and creation time are set here, not by the database, because the reply is built from
    // t without reading the row back. A column added to the insert must also be set on t if the
    // reply is to show it.
    t.id = crypto::random_id();
    t.organisation_id = scope.organisation_id;
    t.scope = std::string(kind);
    t.name = fields.name;
    t.description = fields.description;
    t.icon = fields.icon;
    t.created_at = now_iso();
    if (kind == "project" && scope.project) {
        // The body names organisation and project separately. A pair that does not belong together
        // is refused, since the template would otherwise carry one organisation's id and another's
        // project.
        if (scope.project->organisation_id != scope.organisation_id) {
            return refused(404, "Project not found");
        }
        t.project_id = scope.project->project_id;
    } else if (kind == "project") {
        // Templates for all projects belong to an organisation that runs projects.
        const auto* membership = scope.caller().membership(scope.organisation_id);
        if (!membership || membership->account_type != "host") {
            return refused(403, "Only a host organisation defines project templates");
        }
    }
    try {
        // The row goes in first because the permission items refer to its id.
        // replace_permissions() throws std::invalid_argument for an id that is unknown in this
        // scope; the exception leaves the transaction callback and becomes a 400 below.
        app.database->transaction([&](db::Connection& tx) {
            tx.query("INSERT INTO permission_templates (id, organisation_id, project_id, scope, "
                     "name, description, icon, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, "
                     "$8)",
                     {t.id, t.organisation_id, t.project_id, t.scope, t.name, t.description, t.icon,
                      t.created_at});
            replace_permissions(tx, t, fields.granted);
        });
    } catch (const std::invalid_argument& e) {
        return refused(400, e.what());
    }
    return ok({{"templateId", t.id}, {"template", template_json(t, true)}});
}

// The lease is local to this function, so the handler no longer holds it when it opens its
// transaction.
std::optional<Template> find_template(App& app, std::string_view id) {
    auto connection = app.database->lease();
    return load_template(*connection, id);
}

// Refuses a template the caller may not change, telling a hidden one from a read-only one.
std::optional<http::Response> unless_managed(Access& access, const std::optional<Template>& t) {
    // A missing template takes the same path as one the caller may not see, so both give the same
    // 404 and the reply does not reveal that a hidden template exists.
    auto reached = t ? reach_of(access, *t) : Reached{};
    if (reached.reach == Reach::none) {
        return refused(404, "Template not found");
    }
    if (reached.reach != Reach::manage) {
        return refused(403, reached.refusal);
    }
    return std::nullopt;
}

// Access is settled before the body is read, so a caller without access gets the same answer
// whatever they send. Scope, organisation and project of a template cannot be changed here: the
// update writes name, description and icon, then replaces the permissions.
http::Response update_template(App& app, http::Request& request, Scope& scope) {
    auto t = find_template(app, request.param("templateId"));
    if (auto refusal = unless_managed(scope.caller(), t)) {
        return std::move(*refusal);
    }
    auto read = read_template_fields(scope.fields);
    if (auto* failure = std::get_if<http::Response>(&read)) {
        return std::move(*failure);
    }
    auto& fields = std::get<TemplateFields>(read);
    // Compares the stored name with the new one, so it must run before the update. It answers 409,
    // as the body is well formed but conflicts with what an owner template has to keep.
    if (auto problem = owner_edit_problem(t->scope, t->name, fields.name, fields.granted)) {
        return refused(409, *problem);
    }
    try {
        app.database->transaction([&](db::Connection& tx) {
            tx.query("UPDATE permission_templates SET name = $2, description = $3, icon = $4 "
                     "WHERE id = $1",
                     {t->id, fields.name, fields.description, fields.icon});
            // Replaces the whole set: permissions the body leaves out are taken away. The ids are
            // checked against the scope of the stored template.
            replace_permissions(tx, *t, fields.granted);
        });
    } catch (const std::invalid_argument& e) {
        return refused(400, e.what());
    }
    return ok({{"templateId", t->id}});
}

http::Response delete_template(App& app, http::Request& request, Scope& scope) {
    auto t = find_template(app, request.param("templateId"));
    if (auto refusal = unless_managed(scope.caller(), t)) {
        return std::move(*refusal);
    }
    // Both are filled inside the transaction callback and read after it, since the reply is chosen
    // once the transaction has ended.
    std::int64_t unassigned = 0;
    bool held_owner = false;
    app.database->transaction([&](db::Connection& tx) {
        // Adds the holders from both membership tables: 2 project members and 1 organisation
        // member give 3. A select of two counts yields one row even when both are zero, so the
        // result can be dereferenced directly.
        unassigned =
            tx.first("SELECT (SELECT COUNT(*) FROM project_users WHERE template_id = $1) + "
                     "(SELECT COUNT(*) FROM organisation_users WHERE template_id = $1)",
                     {t->id})
                ->integer(0);
        // An owner template without holders can still be deleted. With holders, the callback
        // returns before any write, and the flag turns into a 409 below.
        if (unassigned > 0 && is_owner_name(t->name)) {
            held_owner = true; // its holders would be left unable to manage anything
            return;
        }
        // Both tables are cleared before the template row goes, so no membership is left pointing
        // at a deleted template. The people stay members and keep their personal grants.
        tx.query("UPDATE project_users SET template_id = NULL WHERE template_id = $1", {t->id});
        tx.query("UPDATE organisation_users SET template_id = NULL WHERE template_id = $1",
                 {t->id});
        tx.query("DELETE FROM permission_templates WHERE id = $1", {t->id});
    });
    if (held_owner) {
        return refused(409, "People hold this owner template: give them another template first");
    }
    std::string message = "Template deleted";
    if (unassigned > 0) {
        // Continues the sentence begun above: 1 gives "Template deleted. 1 person now has no
        // template", and 3 gives "Template deleted. 3 people now have no template".
        message += unassigned == 1
                       ? ". 1 person now has no template"
                       : ". " + std::to_string(unassigned) + " people now have no template";
    }
    return ok({{"message", message}, {"unassignedCount", unassigned}});
}

http::Response template_permissions(App& app, http::Request& request, Scope& scope) {
    auto connection = app.database->lease();
    auto t = load_template(*connection, request.param("templateId"));
    // Read access is enough here, unlike for update and delete, so unless_managed() would be too
    // strict.
    if (!t || reach_of(scope.caller(), *t).reach == Reach::none) {
        return refused(404, "Template not found");
    }
    auto granted = granted_ids(*connection, t->id);
    json::array list;
    // Goes through every permission stored for the template's scope, not just the granted ones, so
    // the reply also lists what is switched off, with value false.
    for (auto& entry : catalogue_json(*connection, t->scope)) {
        const auto& permission = entry.as_object();
        std::string id(permission.at("id").as_string());
        bool value = granted.contains(id);
        list.push_back(json::object{
            {"id", id}, {"permissionId", id}, {"value", value}, {"permission", permission}});
    }
    return ok({{"template", template_json(*t, true)}, {"templatePermissions", std::move(list)}});
}

// Assigning: the place comes from the membership, never from the body.
std::optional<http::Response> assignable(App& app, Access& access, const json::value& template_id,
                                         std::string_view scope_kind,
                                         std::string_view organisation_id,
                                         std::string_view project_id, std::string_view holder) {
    // Null takes the template away and needs no further check. A body without templateId arrives
    // here as null too, through body_member(), and so has the same effect.
    if (template_id.is_null()) {
        return std::nullopt;
    }
    if (!template_id.is_string()) {
        return refused(400, "templateId must be text or null");
    }
    auto t = find_template(app, template_id.as_string());
    // A project accepts its own templates and those its organisation offers to all projects; an
    // organisation accepts templates of organisation scope that are its own. A template from
    // elsewhere gets the same 404 as one that does not exist.
    bool fits = t && (scope_kind == "project"
                          ? applies_in_project(*t, organisation_id, project_id)
                          : t->scope == "organisation" && t->organisation_id == organisation_id);
    if (!fits) {
        return refused(404, "Template not found");
    }
    // The rule goes by name, through is_owner_name(), and compares user ids, which is why the
    // callers pass the user_id of the membership row and not the row's own id.
    if (holder == access.user().id && is_owner_name(t->name)) {
        return refused(403, "You cannot give yourself an owner template");
    }
    return std::nullopt;
}

// Treats a member that is absent like one that is null, so callers have one case to handle.
json::value body_member(const json::object& fields, std::string_view name) {
    auto it = fields.find(name);
    return it == fields.end() ? json::value(nullptr) : it->value();
}

// The value sent as userId is the id of a project_users row, not of the user; project_page() hands
// out the same id. Project, organisation and user are all read from that row, so the access checks
// apply to the membership that will be changed.
http::Response assign_project_template(App& app, http::Request&, Scope& scope) {
    Access& access = scope.caller();
    auto member_id = field_text(scope.fields, "userId", 64);
    auto row = app.database->first(
        "SELECT pu.project_id, p.organisation_id, pu.user_id FROM project_users pu "
        "JOIN projects p ON p.id = pu.project_id WHERE pu.id = $1",
        {member_id});
    if (!row) {
        return refused(404, "User not found");
    }
    // Gives the same 404 as an unknown row, so a caller cannot find out which membership ids exist
    // in projects they have no access to.
    auto project = access.project(row->text(1), row->text(0));
    if (!project) {
        return refused(404, "User not found");
    }
    if (!access.holds_in_project(project->project_id, "permissions", {managing_key("project")})) {
        return refused(403, "You do not have permission to manage this project's templates");
    }
    auto template_id = body_member(scope.fields, "templateId");
    if (auto refusal = assignable(app, access, template_id, "project", project->organisation_id,
                                  project->project_id, row->text(2))) {
        return std::move(*refusal);
    }
    // as_string() is reached only for text: assignable() has already refused every kind of value
    // other than text and null.
    app.database->query("UPDATE project_users SET template_id = $2 WHERE id = $1",
                        {member_id, template_id.is_null()
                                        ? db::Value()
                                        : db::Value(std::string(template_id.as_string()))});
    return ok({{"message", "User template updated successfully"}});
}

// Needs no managing key check of its own, because its route demands that key for the organisation
// named in the body. The project counterpart has a route open to any signed-in caller and checks
// the key itself.
http::Response assign_organisation_template(App& app, http::Request&, Scope& scope) {
    Access& access = scope.caller();
    auto member_id = field_text(scope.fields, "organisationUserId", 64);
    // The organisation is part of the condition, so a membership id from another organisation is
    // not found, even though the caller manages permissions in this one.
    auto row = app.database->first(
        "SELECT user_id FROM organisation_users WHERE id = $1 AND organisation_id = $2",
        {member_id, scope.organisation_id});
    if (!row) {
        return refused(404, "User not found");
    }
    auto template_id = body_member(scope.fields, "templateId");
    if (auto refusal = assignable(app, access, template_id, "organisation", scope.organisation_id,
                                  "", row->text(0))) {
        return std::move(*refusal);
    }
    app.database->query("UPDATE organisation_users SET template_id = $2 WHERE id = $1",
                        {member_id, template_id.is_null()
                                        ? db::Value()
                                        : db::Value(std::string(template_id.as_string()))});
    return ok({{"message", "User template updated successfully"}});
}

// People with their current template, for the assignment tables.
json::array holders(db::Connection& connection, std::string_view sql, std::string_view place) {
    // The query must take the place as $1 and return its columns in this order: membership id,
    // first name, last name, email, organisation name, avatar URL, template id, template name.
    // They are read by position, so a reordered select would put values under the wrong keys.
    json::array out;
    for (const auto& row : connection.query(sql, {place})) {
        std::string name = row.text(1);
        if (!row.text(2).empty()) {
            // The space is added only between two parts that are both filled: "Ada" and "Lee" give
            // "Ada Lee", while an empty first name gives just "Lee".
            name += name.empty() ? row.text(2) : " " + row.text(2);
        }
        // The id is that of the membership row, which the assignment calls expect back as userId
        // or organisationUserId.
        out.push_back(json::object{{"id", row.text(0)},
                                   {"name", name},
                                   {"email", row.text(3)},
                                   {"organisationName", nullable(row.optional_text(4))},
                                   {"avatarUrl", nullable(row.optional_text(5))},
                                   {"avatarStorageKey", nullptr},
                                   {"currentTemplateId", nullable(row.optional_text(6))},
                                   {"currentTemplateName", nullable(row.optional_text(7))}});
    }
    return out;
}

http::Response project_page(App& app, http::Request&, Scope& scope) {
    // Dereferenced without a check, so this handler depends on its route resolving a project
    // through in_project().
    const auto& project = *scope.project;
    auto connection = app.database->lease();
    auto templates = project_templates(*connection, project.organisation_id, project.project_id);
    json::array list;
    for (const auto& t : templates) {
        list.push_back(template_json(t, true));
    }
    // The left join keeps members who have no template. The organisation shown is the one the
    // member belongs to, which need not be the one that runs the project. The membership id ends
    // the sort so that people with equal names keep a fixed order.
    auto people = holders(
        *connection,
        "SELECT pu.id, u.first_name, u.last_name, u.email, o.name, u.avatar_url, t.id, t.name "
        "FROM project_users pu JOIN users u ON u.id = pu.user_id "
        "JOIN organisation_users ou ON ou.id = pu.organisation_user_id "
        "JOIN organisations o ON o.id = ou.organisation_id "
        "LEFT JOIN permission_templates t ON t.id = pu.template_id "
        "WHERE pu.project_id = $1 ORDER BY o.name, u.first_name, u.last_name, u.email, pu.id",
        project.project_id);
    return ok({{"templates", std::move(list)},
               {"rows", permission_rows(*connection, "project", templates)},
               {"projectUsers", std::move(people)}});
}

http::Response organisation_page(App& app, http::Request&, Scope& scope) {
    const auto& organisation_id = scope.organisation_id;
    auto connection = app.database->lease();
    auto templates = organisation_templates(*connection, organisation_id, "organisation");
    json::array list;
    for (const auto& t : templates) {
        list.push_back(template_json(t, false));
    }
    const auto* membership = scope.caller().membership(organisation_id);
    // A missing membership counts as not being a host and leads to empty project lists, not to an
    // error.
    bool host = membership && membership->account_type == "host";
    json::array project_list;
    json::array project_values;
    if (host) {
        // Asking for scope "project" here returns just the templates offered to all projects;
        // those tied to a single project appear on that project's page.
        auto base = organisation_templates(*connection, organisation_id, "project");
        for (const auto& t : base) {
            project_list.push_back(template_json(t, true));
            auto granted = granted_ids(*connection, t.id);
            for (const auto& permission : rights::catalogue()) {
                // Wrapped in a string_view so that the text is compared; scope is a plain char
                // pointer, and == on it would compare addresses.
                if (std::string_view(permission.scope) != "project") {
                    continue;
                }
                auto id =
                    rights::permission_id(permission.scope, permission.category, permission.name);
                // One entry per template and permission, including those not granted. The id joins
                // both parts with a colon: template "t1" and can_view_mail give
                // "t1:p.mail.can_view_mail".
                project_values.push_back(json::object{{"id", t.id + ":" + id},
                                                      {"permissionTemplateId", t.id},
                                                      {"permissionId", id},
                                                      {"value", granted.contains(id)}});
            }
        }
    }
    // Same column order as the project query, as holders() requires, with the left join again
    // keeping people who have no template.
    auto people = holders(
        *connection,
        "SELECT ou.id, u.first_name, u.last_name, u.email, o.name, u.avatar_url, t.id, t.name "
        "FROM organisation_users ou JOIN users u ON u.id = ou.user_id "
        "JOIN organisations o ON o.id = ou.organisation_id "
        "LEFT JOIN permission_templates t ON t.id = ou.template_id "
        "WHERE ou.organisation_id = $1 ORDER BY u.first_name, u.last_name, u.email, ou.id",
        organisation_id);
    return ok({{"templates", std::move(list)},
               {"rows", permission_rows(*connection, "organisation", templates)},
               {"projectTemplates", std::move(project_list)},
               {"projectTemplatePermissions", std::move(project_values)},
               {"projectPermissions", catalogue_json(*connection, "project")},
               {"organisationUsers", std::move(people)}});
}

// Fits a handler that takes the App to the two-argument form the router calls. The App is captured
// by reference, so it must outlive the routes; the handler is copied.
template <class Handler> ScopedHandler bind(App& app, Handler handler) {
    return [&app, handler](http::Request& r, Scope& s) { return handler(app, r, s); };
}

} // namespace

// Registers every path of this area. Rules that carry .right() settle access before the handler
// runs; for those with signed_in() alone the handler has to do it, except for the plain permission
// lists, which any signed-in caller may read.
void add_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    // Both keys are listed because creating a project template may be resolved to a project or,
    // through or_organisation(), to an organisation, and each place has its own managing key.
    const auto manage = std::vector<std::string>{std::string(managing_key("project")),
                                                 std::string(managing_key("organisation"))};
    routes.add("GET", "/api/project/{organisationId}/{projectId}/permissions",
               in_project(path("organisationId"), path("projectId")).right("permissions"),
               bind(app, project_page));
    routes.add("GET", "/api/organisation/{organisationId}/permissions",
               in_organisation(path("organisationId")).right("permissions"),
               bind(app, organisation_page));
    for (std::string kind : {"project", "organisation"}) {
        // kind is captured by copy, since the loop variable is gone by the time a request arrives.
        routes.add("GET", "/api/permissions/" + kind, signed_in(),
                   [&app, kind](http::Request&, Scope&) {
                       // The leased connection is a temporary that lives until the end of this
                       // statement, which covers the whole query.
                       return ok({{"permissions", catalogue_json(*app.database->lease(), kind)}});
                   });
    }
    // Who may reach a template depends on where it lives: the handlers ask, record by record.
    routes.add("GET", "/api/permissions/template/{templateId}/permissions", signed_in(),
               bind(app, template_permissions));
    routes.add("PUT", "/api/permissions/template/{templateId}", signed_in().writes(),
               bind(app, update_template));
    routes.add("DELETE", "/api/permissions/template/{templateId}", signed_in().writes(),
               bind(app, delete_template));
    // A project template names its project, or none when the organisation offers it to all.
    routes.add("POST", "/api/permissions/template/project",
               in_project(body("organisationId"), body("projectId"))
                   .or_organisation()
                   .right("permissions", manage)
                   .writes(),
               [&app](http::Request&, Scope& s) { return create_template(app, s, "project"); });
    routes.add(
        "POST", "/api/permissions/template/organisation",
        in_organisation(body("organisationId"))
            .right("permissions", {std::string(managing_key("organisation"))})
            .writes(),
        [&app](http::Request&, Scope& s) { return create_template(app, s, "organisation"); });
    // The body names just a membership row, so the project is unknown until the handler has looked
    // it up; that is why the rule asks for no right here.
    routes.add("PUT", "/api/permissions/project/user-template", signed_in().writes(),
               bind(app, assign_project_template));
    routes.add("PUT", "/api/permissions/organisation/user-template",
               in_organisation(body("organisationId"))
                   .right("permissions", {std::string(managing_key("organisation"))})
                   .writes(),
               bind(app, assign_organisation_template));
}

} // namespace ostrel::permissions
