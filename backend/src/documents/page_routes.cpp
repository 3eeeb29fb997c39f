// Page data of the register, temporary, detail and upload screens, and one revision's form.
#include "documents/handlers.hpp"
#include "documents/options.hpp"
#include "documents/scope.hpp"
#include "documents/views.hpp"

namespace ostrel::documents {

namespace {

http::Response register_page(App& app, http::Request& request, Access& access) {
    auto found = find_project(access, request.param("organisationId"), request.param("projectId"),
                              Need::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& project = std::get<ProjectAccess>(found);
    std::string unknown;
    auto parts = parse_register_parts(request.query_or("fields"), unknown);
    if (!parts) {
        return fail(400, "Unknown register field: " + unknown);
    }
    std::string body = R"({"success":true,"documents":)";
    write_register_payload(body, *app.database->lease(), project.organisation_id,
                           project.project_id, *parts);
    body += '}';
    return json_text_reply(200, std::move(body));
}

http::Response temporary_page(App& app, http::Request& request, Access& access) {
    auto found = find_project(access, request.param("organisationId"), request.param("projectId"),
                              Need::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& project = std::get<ProjectAccess>(found);
    std::string body = R"({"success":true,)";
    write_temporary_payload(body, *app.database->lease(), project.organisation_id,
                            project.project_id);
    body += '}';
    return json_text_reply(200, std::move(body));
}

http::Response upload_page(App& app, http::Request& request, Access& access) {
    auto found = find_project(access, request.param("organisationId"), request.param("projectId"),
                              Need::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& project = std::get<ProjectAccess>(found);
    auto connection = app.database->lease();
    return ok(
        {{"hasDocumentSettings",
          has_document_settings(*connection, project.organisation_id, project.project_id)},
         {"hasOrgTemplates", has_organisation_templates(*connection, project.organisation_id)},
         {"canUploadDocuments", allowed(access, project, Need::upload)}});
}

http::Response detail_page(App& app, http::Request& request, Access& access) {
    auto found = find_revision_in_route(app, access, request, "documentId", Need::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& revision = std::get<Found>(found).revision;
    return ok(detail_payload(*app.database->lease(), revision));
}

http::Response form(App& app, http::Request& request, Access& access) {
    auto found = find_revision(app, access, request.param("id"), Need::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    return ok({{"data", form_data(std::get<Found>(found).revision)}});
}

} // namespace

void add_page_routes(http::Router& router, App& app) {
    const std::string base = "/api/project/{organisationId}/{projectId}/documents";
    router.add("GET", base + "/register", with(app, register_page));
    router.add("GET", base + "/temp", with(app, temporary_page));
    router.add("GET", base + "/upload", with(app, upload_page));
    router.add("GET", base + "/{documentId}", with(app, detail_page));
    router.add("GET", "/api/documents/{id}", with(app, form));
}

} // namespace ostrel::documents
