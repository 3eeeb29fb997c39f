// The option lists the document screens choose from, the organisations that may author a
// project's documents, and setting the lists up for a project.
#include "documents/handlers.hpp"
#include "documents/options.hpp"
#include "documents/scope.hpp"
#include "organisations/rights.hpp"

namespace ostrel::documents {

namespace {

constexpr OptionKind all_kinds[] = {OptionKind::type, OptionKind::status, OptionKind::discipline};

json::object option_lists(db::Connection& connection, const ProjectAccess& project) {
    json::object out;
    for (auto kind : all_kinds) {
        out[list_name(kind)] = options_json(
            available_options(connection, project.organisation_id, project.project_id, kind),
            kind == OptionKind::status);
    }
    return out;
}

ProjectResult queried_project(App& app, http::Request& request, Access& access) {
    auto organisation_id = request.query_or("organisationId");
    if (organisation_id.empty()) {
        return find_project_by_id(app, access, request.query_or("projectId"), Need::read);
    }
    return find_project(access, organisation_id, request.query_or("projectId"), Need::read);
}

http::Response templates(App& app, http::Request& request, Access& access) {
    auto found = queried_project(app, request, access);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    return ok(option_lists(*app.database->lease(), std::get<ProjectAccess>(found)));
}

http::Response load_for_upload(App& app, http::Request& request, Access& access) {
    auto found = queried_project(app, request, access);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    return ok({{"data", option_lists(*app.database->lease(), std::get<ProjectAccess>(found))}});
}

http::Response project_organisations(App& app, http::Request& request, Access& access) {
    auto found = find_project_by_id(app, access, request.query_or("projectId"), Need::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    json::array list;
    for (const auto& row : app.database->query(
             "SELECT o.id, o.name FROM project_organisations po "
             "JOIN organisations o ON o.id = po.organisation_id WHERE po.project_id = $1 "
             "ORDER BY o.name, o.id",
             {std::get<ProjectAccess>(found).project_id})) {
        list.push_back(json::object{{"id", row.text(0)}, {"name", row.text(1)}});
    }
    return ok({{"data", std::move(list)}});
}

// Setting up a project's lists: its tool managers, and whoever may upload (the upload
// screen offers the set-up in place).
ProjectResult set_up_project(App& app, http::Request& request, Access& access) {
    auto organisation_id = field_text(read_fields(request), "organisationId");
    auto found =
        organisation_id.empty()
            ? find_project_by_id(app, access, request.param("projectId"), Need::read)
            : find_project(access, organisation_id, request.param("projectId"), Need::read);
    if (auto* project = std::get_if<ProjectAccess>(&found)) {
        if (!access.may(*project, "tools", "can_manage_project_tools") &&
            !allowed(access, *project, Need::upload)) {
            return refuse(403, "You do not have permission to do this");
        }
    }
    return found;
}

http::Response project_defaults(App& app, http::Request& request, Access& access, OptionKind kind) {
    auto found = set_up_project(app, request, access);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& project = std::get<ProjectAccess>(found);
    auto created = app.database->transaction([&](db::Connection& tx) {
        return create_defaults(tx, project.organisation_id, project.project_id, kind);
    });
    return ok({{list_name(kind), options_json(created, kind == OptionKind::status)}});
}

http::Response organisation_defaults(App& app, http::Request& request, Access& access,
                                     OptionKind kind) {
    auto organisation_id = field_text(read_fields(request), "organisationId");
    if (!access.membership(organisation_id)) {
        return refuse(404, "Organisation not found");
    }
    if (!rights::has_permission(access.organisation_rights(organisation_id), "tools",
                                "can_manage_organisation_tools")) {
        return refuse(403, "You do not have permission to do this");
    }
    auto created = app.database->transaction(
        [&](db::Connection& tx) { return create_defaults(tx, organisation_id, "", kind); });
    return ok({{list_name(kind), options_json(created, kind == OptionKind::status)}});
}

http::Response activate_templates(App& app, http::Request& request, Access& access) {
    auto found = set_up_project(app, request, access);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& project = std::get<ProjectAccess>(found);
    auto count = app.database->transaction([&](db::Connection& tx) {
        return activate_organisation_entries(tx, project.organisation_id, project.project_id);
    });
    if (count == 0) {
        return refuse(404, "The organisation has no document templates to activate");
    }
    return ok({{"activated", count}});
}

const char* defaults_segment(OptionKind kind) {
    switch (kind) {
    case OptionKind::type:
        return "document-types";
    case OptionKind::status:
        return "document-statuses";
    case OptionKind::discipline:
        return "document-disciplines";
    }
    return "";
}

} // namespace

void add_option_routes(http::Router& router, App& app) {
    router.add("GET", "/api/documents/templates", with(app, templates));
    router.add("GET", "/api/documents/templates/load-for-upload", with(app, load_for_upload));
    router.add("GET", "/api/documents/project-user-organisations",
               with(app, project_organisations));
    router.add("POST", "/api/projects/{projectId}/activate-templates/documents",
               with(app, activate_templates));
    for (auto kind : all_kinds) {
        auto segment = std::string(defaults_segment(kind)) + "/defaults";
        router.add("POST", "/api/projects/{projectId}/documents/templates/" + segment,
                   with(app, [kind](App& a, http::Request& r, Access& x) {
                       return project_defaults(a, r, x, kind);
                   }));
        router.add("POST", "/api/documents/templates/" + segment,
                   with(app, [kind](App& a, http::Request& r, Access& x) {
                       return organisation_defaults(a, r, x, kind);
                   }));
    }
}

} // namespace ostrel::documents
