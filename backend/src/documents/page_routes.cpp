// Page data of the register, temporary, detail and upload screens, and one revision's form.
#include "documents/handlers.hpp"
#include "documents/options.hpp"
#include "documents/scope.hpp"
#include "documents/views.hpp"

namespace ostrel::documents {

namespace {

http::Response register_page(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    std::string unknown;
    // Parsed before a connection is leased, so a request with a bad field is answered without
    // touching the database. On failure `unknown` holds the name to report.
    auto parts = parse_register_parts(request.query_or("fields"), unknown);
    if (!parts) {
        return fail(400, "Unknown register field: " + unknown);
    }
    // The reply is assembled as text around the payload. write_register_payload appends the value
    // of "documents", and the brace added afterwards closes the envelope, so the three steps must
    // keep this order.
    std::string body = R"({"success":true,"documents":)";
    write_register_payload(body, *app.database->lease(), project.organisation_id,
                           project.project_id, project.member_organisation_id, *parts);
    body += '}';
    return json_text_reply(200, std::move(body));
}

http::Response temporary_page(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    // Unlike the register, no key is opened here: the payload writer has to append complete keys
    // with their values after the comma.
    std::string body = R"({"success":true,)";
    write_temporary_payload(body, *app.database->lease(), project.organisation_id,
                            project.project_id, project.member_organisation_id);
    body += '}';
    return json_text_reply(200, std::move(body));
}

// Both settings checks share one leased connection. The upload permission is sent as a flag for
// the screen; the route itself asks only for read access.
http::Response upload_page(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto connection = app.database->lease();
    return ok(
        {{"hasDocumentSettings",
          has_document_settings(*connection, project.organisation_id, project.project_id)},
         {"hasOrgTemplates", has_organisation_templates(*connection, project.organisation_id)},
         {"canUploadDocuments", scope.caller().may(project, "documents", "can_upload_documents")}});
}

http::Response detail_page(App& app, http::Request& request, Scope& scope) {
    // The lookup yields either a finished refusal or the revision with its project. The refusal
    // has to be handled first, as std::get would throw on it.
    auto found = find_revision_in_route(app, scope, request, "documentId", Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& item = std::get<Found>(found);
    // Takes the member organisation from the project found with the revision, not from the scope.
    return ok(
        detail_payload(*app.database->lease(), item.revision, item.project.member_organisation_id));
}

// This path carries nothing but the revision id, so the lookup starts from that alone, without the
// organisation and project segments detail_page has.
http::Response form(App& app, http::Request& request, Scope& scope) {
    auto found = find_revision(app, scope, request.param("id"), Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    return ok({{"data", form_data(std::get<Found>(found).revision)}});
}

} // namespace

void add_page_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    const std::string base = "/api/project/{organisationId}/{projectId}/documents";
    routes.add("GET", base + "/register", project_need(Act::read), with(app, register_page));
    routes.add("GET", base + "/temp", project_need(Act::read), with(app, temporary_page));
    routes.add("GET", base + "/upload", project_need(Act::read), with(app, upload_page));
    // {documentId} has the same shape as the literal "register", "temp" and "upload" segments
    // added before it.
    routes.add("GET", base + "/{documentId}", revision_need(Act::read, path("documentId")),
               with(app, detail_page));
    routes.add("GET", "/api/documents/{id}", revision_need(Act::read, path("id")), with(app, form));
}

} // namespace ostrel::documents
