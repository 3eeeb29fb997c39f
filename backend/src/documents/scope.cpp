#include "documents/scope.hpp"

#include "app.hpp"

namespace ostrel::documents {

namespace {

constexpr std::string_view category = "documents";

http::Response not_found() {
    return refuse(404, "Document not found");
}

} // namespace

bool allowed(Access& access, const ProjectAccess& project, Need need) {
    switch (need) {
    case Need::read:
        return access.may_use_category(project, category);
    case Need::upload:
        return access.may(project, category, "can_upload_documents");
    case Need::edit:
        // Whoever uploads must be able to complete the metadata of what they uploaded.
        return access.may(project, category, "can_edit_documents") ||
               access.may(project, category, "can_upload_documents");
    case Need::share:
        return access.may(project, category, "can_share_documents");
    case Need::remove:
        return access.may(project, category, "can_delete_documents");
    }
    return false;
}

http::Response refuse(int status, std::string_view text) {
    return json_reply(status, json::object{{"success", false}, {"error", text}, {"message", text}});
}

ProjectResult find_project(Access& access, std::string_view organisation_id,
                           std::string_view project_id, Need need) {
    auto project = access.project(organisation_id, project_id);
    if (!project) {
        return refuse(404, "Project not found");
    }
    if (!allowed(access, *project, need)) {
        return refuse(403, "You do not have permission to do this");
    }
    return *project;
}

ProjectResult find_project_by_id(App& app, Access& access, std::string_view project_id, Need need) {
    auto row =
        app.database->first("SELECT organisation_id FROM projects WHERE id = $1", {project_id});
    if (!row) {
        return refuse(404, "Project not found");
    }
    return find_project(access, row->text(0), project_id, need);
}

FoundResult find_revision(App& app, Access& access, std::string_view id, Need need) {
    auto revision = load_revision(*app.database->lease(), id);
    if (!revision) {
        return not_found();
    }
    auto project = access.project(revision->organisation_id, revision->project_id);
    if (!project) {
        return not_found();
    }
    bool may = allowed(access, *project, need);
    // An uploader may discard what they uploaded and never registered.
    if (!may && need == Need::remove && revision->state != "registered" &&
        revision->created_by == access.user().id) {
        may = allowed(access, *project, Need::upload);
    }
    if (!may) {
        return refuse(403, "You do not have permission to do this");
    }
    return Found{std::move(*revision), std::move(*project)};
}

FoundResult find_revision_in_route(App& app, Access& access, const http::Request& request,
                                   std::string_view id_parameter, Need need) {
    auto found = find_revision(app, access, request.param(id_parameter), need);
    if (const auto* item = std::get_if<Found>(&found)) {
        if (item->revision.project_id != request.param("projectId") ||
            item->revision.organisation_id != request.param("organisationId")) {
            return not_found();
        }
    }
    return found;
}

FoundListResult find_revisions(App& app, Access& access, const std::vector<std::string>& ids,
                               Need need) {
    std::vector<Found> out;
    for (const auto& id : ids) {
        auto found = find_revision(app, access, id, need);
        if (auto* refusal = std::get_if<http::Response>(&found)) {
            return std::move(*refusal);
        }
        out.push_back(std::get<Found>(std::move(found)));
    }
    return out;
}

std::vector<std::string> id_list(const json::object& fields, std::string_view name) {
    std::vector<std::string> out;
    auto it = fields.find(name);
    if (it == fields.end() || !it->value().is_array()) {
        return out;
    }
    for (const auto& entry : it->value().as_array()) {
        if (!entry.is_string()) {
            return {};
        }
        std::string id(entry.as_string());
        if (std::find(out.begin(), out.end(), id) == out.end()) {
            out.push_back(std::move(id));
        }
    }
    return out;
}

} // namespace ostrel::documents
