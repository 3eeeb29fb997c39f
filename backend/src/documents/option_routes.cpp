// The option lists the document screens choose from, the organisations that may author a
// project's documents, and setting the lists up for a project.
#include "documents/handlers.hpp"
#include "documents/options.hpp"
#include "documents/scope.hpp"

namespace ostrel::documents {

namespace {

// Drives both the replies and the route table: a new kind has to be listed here as well as in the
// enum before its list is sent or its defaults can be created.
constexpr OptionKind all_kinds[] = {OptionKind::type, OptionKind::status, OptionKind::discipline};

// Runs one query per kind and keys each result by list_name, so the statuses land under
// "documentStatuses". Only the statuses are sent with their badge style.
json::object option_lists(db::Connection& connection, const ProjectAccess& project) {
    json::object out;
    for (auto kind : all_kinds) {
        out[list_name(kind)] = options_json(
            available_options(connection, project.organisation_id, project.project_id, kind),
            kind == OptionKind::status);
    }
    return out;
}

http::Response templates(App& app, http::Request&, Scope& scope) {
    // The leased connection is a temporary that lasts until the end of this statement, so it stays
    // held through all the queries of option_lists.
    return ok(option_lists(*app.database->lease(), *scope.project));
}

// Same lists as templates, but nested under "data". The two replies differ in shape and can't be
// swapped without changing whoever reads them.
http::Response load_for_upload(App& app, http::Request&, Scope& scope) {
    return ok({{"data", option_lists(*app.database->lease(), *scope.project)}});
}

http::Response project_organisations(App& app, http::Request&, Scope& scope) {
    json::array list;
    // Ordering by id after name keeps organisations with equal names in a fixed order from one
    // request to the next.
    for (const auto& row : app.database->query(
             "SELECT o.id, o.name FROM project_organisations po "
             "JOIN organisations o ON o.id = po.organisation_id WHERE po.project_id = $1 "
             "ORDER BY o.name, o.id",
             {scope.project->project_id})) {
        list.push_back(json::object{{"id", row.text(0)}, {"name", row.text(1)}});
    }
    return ok({{"data", std::move(list)}});
}

// create_defaults checks for a name and then inserts it, so both steps have to share this
// transaction. The reply holds just the entries made by this call; a repeated call with nothing
// left to add returns an empty list.
http::Response project_defaults(App& app, http::Request&, Scope& scope, OptionKind kind) {
    const auto& project = *scope.project;
    auto created = app.database->transaction([&](db::Connection& tx) {
        return create_defaults(tx, project.organisation_id, project.project_id, kind);
    });
    return ok({{list_name(kind), options_json(created, kind == OptionKind::status)}});
}

// The empty project id selects the organisation level. The id comes from the scope itself because
// this route names no project.
http::Response organisation_defaults(App& app, http::Request&, Scope& scope, OptionKind kind) {
    auto created = app.database->transaction(
        [&](db::Connection& tx) { return create_defaults(tx, scope.organisation_id, "", kind); });
    return ok({{list_name(kind), options_json(created, kind == OptionKind::status)}});
}

http::Response activate_templates(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto count = app.database->transaction([&](db::Connection& tx) {
        return activate_organisation_entries(tx, project.organisation_id, project.project_id);
    });
    // The count covers every organisation-level entry found, including those already active, so
    // calling twice gives the same number. Zero therefore means that the organisation has no
    // entries at all, not that there was nothing new to switch on.
    if (count == 0) {
        return refuse(404, "The organisation has no document templates to activate");
    }
    return ok({{"activated", count}});
}

// The spelling used in paths, next to "document_type" in the database and "documentTypes" in
// replies.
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
    Routes routes(router, app);
    const auto queried = project_need(Act::read, query("organisationId"), query("projectId"));
    routes.add("GET", "/api/documents/templates", queried, with(app, templates));
    routes.add("GET", "/api/documents/templates/load-for-upload", queried,
               with(app, load_for_upload));
    routes.add("GET", "/api/documents/project-user-organisations",
               project_need(Act::read, Field{}, query("projectId")),
               with(app, project_organisations));
    // Setting up a project's lists: its tool managers, and whoever may upload (the upload
    // screen offers the set-up in place).
    const auto set_up = in_project(body("organisationId"), path("projectId"))
                            .right("tools", {"can_manage_project_tools"})
                            .right("documents", {"can_upload_documents"});
    routes.add("POST", "/api/projects/{projectId}/activate-templates/documents", set_up,
               with(app, activate_templates));
    const auto organisation_tools =
        in_organisation(body("organisationId")).right("tools", {"can_manage_organisation_tools"});
    // Each kind gets two routes: type yields
    // "/api/projects/{projectId}/documents/templates/document-types/defaults" for a project, and
    // the same tail under "/api/documents/templates/" for an organisation.
    for (auto kind : all_kinds) {
        auto segment = std::string(defaults_segment(kind)) + "/defaults";
        // The handler copies `kind`, since the loop variable is gone by the time a request
        // arrives.
        routes.add("POST", "/api/projects/{projectId}/documents/templates/" + segment, set_up,
                   with(app, [kind](App& a, http::Request& r, Scope& s) {
                       return project_defaults(a, r, s, kind);
                   }));
        routes.add("POST", "/api/documents/templates/" + segment, organisation_tools,
                   with(app, [kind](App& a, http::Request& r, Scope& s) {
                       return organisation_defaults(a, r, s, kind);
                   }));
    }
}

} // namespace ostrel::documents
