// The layout calls of the navigation frame: who is signed in, which organisations and
// projects they see, and their rights in the open organisation and project.
#include "accounts/flow.hpp"
#include "app.hpp"
#include "core/gate.hpp"
#include "organisations/handlers.hpp"
#include "organisations/placed_members.hpp"
#include "organisations/routes.hpp"
#include "permissions/rights.hpp"

namespace ostrel::organisations {

namespace {

// The columns of an organisation that the layout calls share. The account type decides whether it
// counts as a host, and a missing logo is sent as null.
struct Organisation {
    std::string id;
    std::string name;
    std::string account_type;
    std::optional<std::string> logo;
};

std::optional<Organisation> load_organisation(App& app, std::string_view id) {
    auto row = app.database->first(
        "SELECT id, name, account_type, logo FROM organisations WHERE id = $1", {id});
    if (!row) {
        return std::nullopt;
    }
    // Columns are read by position, so this order has to follow the SELECT above; the same holds
    // for the other queries here.
    return Organisation{row->text(0), row->text(1), row->text(2), row->optional_text(3)};
}

json::object organisation_summary(const Organisation& organisation) {
    return {{"id", organisation.id},
            {"name", organisation.name},
            {"logo", nullable(organisation.logo)}};
}

// Organisations the user belongs to, then the hosts of projects they take part in.
std::vector<Organisation> visible_organisations(App& app, Access& access) {
    std::vector<Organisation> out;
    // UNION drops duplicates, so an organisation the user belongs to and also has projects in is
    // listed once. The id breaks ties between equal names and keeps the order stable.
    auto rows = app.database->query(
        "SELECT o.id, o.name, o.account_type, o.logo FROM organisations o WHERE o.id IN ("
        " SELECT organisation_id FROM organisation_users WHERE user_id = $1"
        " UNION SELECT p.organisation_id FROM project_users pu JOIN projects p ON p.id = "
        "pu.project_id"
        " WHERE pu.user_id = $1) ORDER BY o.name, o.id",
        {access.user().id});
    for (const auto& row : rows) {
        out.push_back({row.text(0), row.text(1), row.text(2), row.optional_text(3)});
    }
    return out;
}

// Lists the projects the user takes part in, in whichever organisation owns them. An empty
// only_organisation means no filter; organisation_layout passes an id to get the projects of the
// open organisation alone.
json::array project_list(App& app, Access& access, std::string_view only_organisation = {}) {
    json::array out;
    auto rows = app.database->query(
        "SELECT p.id, p.organisation_id, o.name, p.name, p.logo, p.code FROM project_users pu "
        "JOIN projects p ON p.id = pu.project_id JOIN organisations o ON o.id = p.organisation_id "
        "WHERE pu.user_id = $1 ORDER BY p.name, p.id",
        {access.user().id});
    for (const auto& row : rows) {
        if (!only_organisation.empty() && row.text(1) != only_organisation) {
            continue;
        }
        // The project's id is sent under two keys, "projectId" and "id".
        out.push_back(json::object{{"projectId", row.text(0)},
                                   {"id", row.text(0)},
                                   {"organisationId", row.text(1)},
                                   {"organisationName", row.text(2)},
                                   {"name", row.text(3)},
                                   {"logo", nullable(row.optional_text(4))},
                                   {"code", nullable(row.optional_text(5))}});
    }
    return out;
}

// Sends the projects twice: nested under the organisation that owns them and as one flat list. No
// project is lost in the nesting, because visible_organisations includes the owner of each project
// the user takes part in.
json::object header_data(App& app, Access& access) {
    json::array organisations;
    auto projects = project_list(app, access);
    for (const auto& organisation : visible_organisations(app, access)) {
        auto summary = organisation_summary(organisation);
        json::array own;
        for (const auto& project : projects) {
            if (project.as_object().at("organisationId").as_string() == organisation.id) {
                // Copied rather than moved, since the flat list is returned whole after the loop.
                own.push_back(project);
            }
        }
        summary["projects"] = std::move(own);
        organisations.push_back(std::move(summary));
    }
    return {{"organisations", std::move(organisations)}, {"projects", std::move(projects)}};
}

http::Response root_layout(App& app, http::Request&, Access& access) {
    const auto& user = access.user();
    json::value active = nullptr;
    // The stored choice can outlive the membership, so it is checked again here. With no choice,
    // no membership or no such organisation, the active organisation stays null.
    if (user.active_organisation_id && access.membership(*user.active_organisation_id)) {
        if (auto organisation = load_organisation(app, *user.active_organisation_id)) {
            active = organisation_summary(*organisation);
        }
    }
    auto header = header_data(app, access);
    header["userActiveOrganisation"] = std::move(active);
    return ok(
        {{"id", user.id}, {"user", accounts::user_json(user)}, {"header", std::move(header)}});
}

json::array organisation_people(App& app, std::string_view organisation_id) {
    json::array out;
    for (const auto& row :
         app.database->query("SELECT ou.id, u.id, u.first_name, u.last_name, u.email, u.job_title, "
                             "u.avatar_url FROM organisation_users ou "
                             "JOIN users u ON u.id = ou.user_id WHERE ou.organisation_id = $1 "
                             "ORDER BY u.first_name, u.last_name, u.id",
                             {organisation_id})) {
        // Two ids are at play: "id" is the user, "organisationUserId" the row that ties the user
        // to this organisation. The query selects them in the opposite order.
        out.push_back(json::object{{"id", row.text(1)},
                                   {"organisationUserId", row.text(0)},
                                   {"firstName", row.text(2)},
                                   {"lastName", row.text(3)},
                                   {"email", row.text(4)},
                                   {"jobTitle", nullable(row.optional_text(5))},
                                   {"avatarUrl", nullable(row.optional_text(6))}});
    }
    return out;
}

// Only templates of organisation scope are read, which is why the scope and the null project id
// are written as constants below.
json::array organisation_templates(App& app, std::string_view organisation_id) {
    json::array out;
    for (const auto& row : app.database->query(
             "SELECT id, name, description, icon, created_at FROM permission_templates "
             "WHERE organisation_id = $1 AND scope = 'organisation' ORDER BY name, id",
             {organisation_id})) {
        out.push_back(json::object{{"id", row.text(0)},
                                   {"name", row.text(1)},
                                   {"description", row.text(2)},
                                   {"icon", row.text(3)},
                                   {"scope", "organisation"},
                                   {"organisationId", organisation_id},
                                   {"projectId", nullptr},
                                   {"dateCreated", row.text(4)}});
    }
    return out;
}

// Serves members and people who only take part in a project of the organisation. The route admits
// both, and a null membership tells them apart: the common fields are built first, then the branch
// below adds the people, access and templates or their empty forms.
http::Response organisation_layout(App& app, http::Request&, Scope& scope) {
    Access& access = scope.caller();
    const auto& organisation_id = scope.organisation_id;
    auto organisation = load_organisation(app, organisation_id);
    if (!organisation) {
        return fail(404, "Organisation not found");
    }
    const auto* membership = access.membership(organisation_id);
    // Both conditions count: someone who is only a participant gets false for a host organisation
    // too, as the flag speaks of the caller's side.
    bool host = membership && organisation->account_type == "host";
    // The rights object is empty for a non-member, and the count of pending applications starts at
    // 0 and is replaced only for members with the matching right.
    json::object fields{
        {"user", accounts::user_json(access.user())},
        {"organisation", json::object{{"id", organisation->id},
                                      {"organisationId", organisation->id},
                                      {"name", organisation->name},
                                      {"logo", nullable(organisation->logo)},
                                      {"accountType", organisation->account_type}}},
        {"projects", project_list(app, access, organisation_id)},
        {"isUsersPrimaryOrganisation", access.user().primary_organisation_id == organisation_id},
        {"isHostAccountType", host},
        {"isHostOrganisation", host},
        {"orgPermissions",
         membership ? access.organisation_rights(organisation_id) : json::object()},
        {"pendingApplicationsCount", 0},
    };
    if (membership) {
        fields["users"] = organisation_people(app, organisation_id);
        fields["organisationAccess"] =
            json::object{{"organisationUserId", membership->organisation_user_id},
                         {"isAdmin", membership->is_admin}};
        fields["organisationPermissionTemplates"] = organisation_templates(app, organisation_id);
        // The count is worked out only for members whose rights include this category; for others
        // it stays 0.
        if (rights::has_category(access.organisation_rights(organisation_id),
                                 "user_applications")) {
            // One connection is leased for both counts, as placed_members_waiting needs one handed
            // to it.
            auto connection = app.database->lease();
            // Adds two sorts of waiting entries: with 3 pending applications and 2 placed members
            // waiting, the screen gets 5. COUNT(*) yields a row even when nothing matches, so the
            // first row can be read directly.
            fields["pendingApplicationsCount"] =
                connection
                    ->first("SELECT COUNT(*) FROM organisation_applications WHERE organisation_id "
                            "= $1 AND status = 'pending'",
                            {organisation_id})
                    ->integer(0) +
                placed_members_waiting(*connection, organisation_id);
        }
    } else {
        // Someone taking part in one of its projects sees the organisation's name, not its people.
        fields["users"] = json::array();
        // The same keys are sent as for a member, with null or an empty list, so the shape of the
        // answer does not depend on who asks.
        fields["organisationAccess"] = nullptr;
        fields["organisationPermissionTemplates"] = json::array();
    }
    return ok(std::move(fields));
}

// Combines two sources: the project's own details come from the database, the caller's place in it
// from the scope the route has resolved. The organisation under "project" is the one that owns it,
// while the one under "projectAccess" is the member organisation held in the scope.
http::Response project_layout(App& app, http::Request&, Scope& scope) {
    Access& access = scope.caller();
    const auto& project = scope.project;
    auto row = app.database->first(
        "SELECT name, code, description, logo, currency FROM projects WHERE id = $1",
        {project->project_id});
    json::object details{{"id", project->project_id},
                         {"projectId", project->project_id},
                         {"organisationId", project->organisation_id},
                         {"name", row->text(0)},
                         {"code", nullable(row->optional_text(1))},
                         {"description", nullable(row->optional_text(2))},
                         {"logo", nullable(row->optional_text(3))},
                         {"currency", row->text(4)}};
    return ok({{"project", std::move(details)},
               {"projectAccess", json::object{{"projectUserId", project->project_user_id},
                                              {"organisationId", project->member_organisation_id},
                                              {"isHost", project->host}}},
               {"isHostOrganisation", project->host},
               {"projectPermissions", access.project_rights(project->project_id)},
               {"pendingApprovalsCount", 0}});
}

// The settings pages of the tool-settings frame, in the order the frame lists them.
json::array tool_sections() {
    json::array out;
    for (const auto& [key, name] :
         {std::pair{"document-templates", "Document Templates"},
          std::pair{"mail-templates", "Mail Templates"},
          std::pair{"contract-templates", "Contract Templates"},
          std::pair{"budget-codes", "Budget Codes"}, std::pair{"procurement", "Procurement"}}) {
        out.push_back(json::object{{"key", key}, {"name", name}});
    }
    return out;
}

// The declaration admits hosts with a right of the tools category.
http::Response project_tools(App&, http::Request&, Scope&) {
    return ok({{"scope", "project"}, {"tools", tool_sections()}});
}

// Tool settings belong to a host organisation; the declaration checks membership and right.
http::Response organisation_tools(App& app, http::Request&, Scope& scope) {
    auto organisation = load_organisation(app, scope.organisation_id);
    // The organisation is loaded for its account type, which the check below needs.
    if (!organisation) {
        return fail(404, "Organisation not found");
    }
    if (organisation->account_type != "host") {
        return fail(403, "You don't have permission to manage tool settings");
    }
    return ok({{"scope", "organisation"}, {"tools", tool_sections()}});
}

http::Response procurement_entry(App&, http::Request&, Scope& scope) {
    const auto& project = scope.project;
    // The route for this call does not ask for the host, so the check is made here and a
    // participant gets a message that names the reason.
    if (!project->host) {
        return fail(403, "Only the host organisation can access procurement features");
    }
    // The target is sent as data for the screen to follow, not as an HTTP redirect. For
    // organisation A and project B it is "/A/B/procurement/register".
    return ok({{"redirectTo", "/" + project->organisation_id + "/" + project->project_id +
                                  "/procurement/register"}});
}

// Lists only organisations the user is a member of, unlike visible_organisations, which adds the
// owners of projects they take part in.
http::Response memberships(App&, http::Request&, Access& access) {
    json::array list;
    for (const auto& membership : access.memberships()) {
        // The logo is sent under both "logoUrl" and "avatarUrl".
        json::object organisation{{"id", membership.organisation_id},
                                  {"name", membership.name},
                                  {"logoUrl", nullable(membership.logo)},
                                  {"avatarUrl", nullable(membership.logo)},
                                  {"accountType", membership.account_type}};
        // With no active organisation stored, the comparison is false for every entry, so none is
        // marked.
        list.push_back(json::object{
            {"organisationId", membership.organisation_id},
            {"organisationUserId", membership.organisation_user_id},
            {"organisation", std::move(organisation)},
            {"isActive", access.user().active_organisation_id == membership.organisation_id}});
    }
    return ok({{"organisations", std::move(list)}});
}

http::Response set_active(App& app, http::Request& request, Access& access) {
    auto organisation_id = field_text(read_fields(request), "organisationId");
    // The membership is needed for its name in the answer, and a null one ends the call before the
    // choice is stored.
    const auto* membership = access.membership(organisation_id);
    if (!membership) {
        return fail(404, "Organisation not found");
    }
    // This is the value root_layout reads to fill "userActiveOrganisation" and memberships() to
    // mark the active entry.
    app.database->query("UPDATE users SET active_organisation_id = $2 WHERE id = $1",
                        {access.user().id, organisation_id});
    return ok({{"message", "Switched to " + membership->name},
               {"organisationId", organisation_id},
               {"organisationName", membership->name}});
}

} // namespace

// Registers the layout calls defined here, then hands the same router to the module's other route
// groups, so one call sets up search, screen services, set-up, settings and images as well.
void add_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    // The shared declaration for project calls. It is const, so adding a right and the host
    // condition for the tools call leaves the layout and procurement calls with the plain one.
    const auto project = in_project(path("organisationId"), path("projectId"));
    // Unverified accounts read it too: it tells the screens where verification leads.
    routes.add("GET", "/api/layout", unverified(), with(app, root_layout));
    routes.add("GET", "/api/projects/info/header-data", signed_in(),
               with(app, [](App& a, http::Request&, Access& access) {
                   return ok(header_data(a, access));
               }));
    // Letting participants in is what makes the branch without a membership in organisation_layout
    // reachable.
    routes.add("GET", "/api/organisation/{organisationId}/layout",
               in_organisation(path("organisationId")).or_participants(),
               scoped(app, organisation_layout));
    routes.add("GET", "/api/project/{organisationId}/{projectId}/layout", project,
               scoped(app, project_layout));
    routes.add("GET", "/api/organisation/{organisationId}/tools",
               in_organisation(path("organisationId")).right("tools"),
               scoped(app, organisation_tools));
    routes.add("GET", "/api/project/{organisationId}/{projectId}/tools",
               project.right("tools").for_host(), scoped(app, project_tools));
    routes.add("GET", "/api/project/{organisationId}/{projectId}/procurement", project,
               scoped(app, procurement_entry));
    routes.add("GET", "/api/organisations/user", signed_in(), with(app, memberships));
    // The organisation to check comes from the body here, under the same field name that
    // set_active reads.
    routes.add("POST", "/api/settings/profile/organisation/set-active",
               in_organisation(body("organisationId")), with(app, set_active));
    add_search_routes(router, app);
    add_screen_service_routes(router, app);
    add_setup_routes(router, app);
    add_settings_routes(router, app);
    add_image_routes(router, app);
}

} // namespace ostrel::organisations
