// The bytes of documents: one file, its page count and thumbnail, several as a ZIP, or
// several PDFs as one.
#include "core/storage.hpp"
#include "documents/archive.hpp"
#include "documents/handlers.hpp"
#include "documents/pdf.hpp"
#include "documents/scope.hpp"
#include "documents/thumbnails.hpp"
#include "files/records.hpp"

namespace ostrel::documents {

namespace {

files::FileRecord file_of(const Revision& r) {
    return {r.id,        r.organisation_id, r.project_id, r.storage_key,
            r.file_name, r.content_type,    r.size};
}

http::Response send(App& app, http::Request& request, Scope& scope, bool preview) {
    auto found = find_revision(app, scope, request.param("id"), Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    // Downloads are saved unless the caller asks to show them.
    if (preview || request.query_or("preview") == "true") {
        request.query["preview"] = "true";
    } else {
        request.query["download"] = "true";
    }
    return files::send_file(app, file_of(std::get<Found>(found).revision), request);
}

http::Response page_count(App& app, http::Request& request, Scope& scope) {
    auto found = find_revision(app, scope, request.param("id"), Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& revision = std::get<Found>(found).revision;
    if (!revision.is_pdf()) {
        return ok({{"data", json::object{{"pageCount", 0}, {"isPDF", false}}}});
    }
    auto count = revision.page_count;
    if (!count) {
        auto path = app.store->find(revision.organisation_id, revision.id);
        auto counted = path ? pdf_page_count(*path) : std::nullopt;
        count = counted.value_or(0);
        if (counted) {
            remember_page_count(*app.database->lease(), revision.id, *counted);
        }
    }
    return ok({{"data", json::object{{"pageCount", *count}, {"isPDF", true}}}});
}

http::Response thumbnail(App& app, http::Request& request, Scope& scope, Thumbnails& thumbnails) {
    auto found = find_revision_in_route(app, scope, request, "id", Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& revision = std::get<Found>(found).revision;
    auto path = thumbnails.obtain(revision, std::chrono::seconds(10));
    if (!path) {
        return refuse(404, "No thumbnail for this document");
    }
    http::Response response;
    response.file = *path;
    response.set_header("Content-Type", "image/png");
    response.set_header("Cache-Control", "private, max-age=3600");
    response.set_header("X-Content-Type-Options", "nosniff");
    return response;
}

// The listed revisions the caller may read, each with its stored file.
struct Sources {
    std::vector<Revision> revisions;
    std::vector<std::filesystem::path> paths;
};
using SourcesResult = std::variant<Sources, http::Response>;

SourcesResult listed_sources(App& app, Scope& scope) {
    if (scope.ids.empty()) {
        return refuse(400, "Please select at least one document");
    }
    auto found = find_revisions(app, scope, Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    Sources out;
    for (auto& item : std::get<std::vector<Found>>(found)) {
        auto path = app.store->find(item.revision.organisation_id, item.revision.id);
        if (!path) {
            return refuse(404, "The file of " + item.revision.file_name + " is missing");
        }
        out.paths.push_back(*path);
        out.revisions.push_back(std::move(item.revision));
    }
    return out;
}

http::Response produced(const std::filesystem::path& path, std::string_view type,
                        std::string_view name) {
    http::Response response;
    response.file = path;
    response.set_header("Content-Type", std::string(type));
    response.set_header("Content-Disposition",
                        "attachment; filename=\"" + std::string(name) + "\"");
    response.set_header("Cache-Control", "no-store");
    return response;
}

http::Response download_zip(App& app, http::Request&, Scope& scope) {
    auto listed = listed_sources(app, scope);
    if (auto* refusal = std::get_if<http::Response>(&listed)) {
        return std::move(*refusal);
    }
    const auto& sources = std::get<Sources>(listed);
    std::vector<std::string> names;
    for (const auto& revision : sources.revisions) {
        names.push_back(revision.file_name);
    }
    names = unique_names(names);
    std::vector<ArchiveEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        entries.push_back({names[i], sources.paths[i]});
    }
    auto output = export_path(app.config.data_dir, ".zip");
    if (!write_zip(entries, output)) {
        return refuse(500, "Failed to create ZIP file");
    }
    return produced(output, "application/zip", "documents.zip");
}

http::Response combine_pdfs(App& app, http::Request&, Scope& scope) {
    auto listed = listed_sources(app, scope);
    if (auto* refusal = std::get_if<http::Response>(&listed)) {
        return std::move(*refusal);
    }
    const auto& sources = std::get<Sources>(listed);
    auto not_pdf = std::count_if(sources.revisions.begin(), sources.revisions.end(),
                                 [](const Revision& r) { return !r.is_pdf(); });
    if (not_pdf > 0) {
        return refuse(400,
                      "Cannot combine files: " + std::to_string(not_pdf) + " file(s) are not PDFs");
    }
    auto output = export_path(app.config.data_dir, ".pdf");
    if (!merge_pdfs(sources.paths, output)) {
        return refuse(422, "Failed to combine PDFs: a file could not be read as a PDF");
    }
    return produced(output, "application/pdf", "combined-documents.pdf");
}

} // namespace

void add_file_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails) {
    Routes routes(router, app);
    const auto one = revision_need(Act::read, path("id"));
    const auto listed = revision_need(Act::read, body("documentIds"));
    routes.add("GET", "/api/documents/{id}/download", one,
               with(app, [](App& a, http::Request& r, Scope& s) { return send(a, r, s, false); }));
    routes.add("GET", "/api/documents/{id}/preview", one,
               with(app, [](App& a, http::Request& r, Scope& s) { return send(a, r, s, true); }));
    routes.add("GET", "/api/documents/{id}/pagecount", one, with(app, page_count));
    routes.add("GET", "/api/{organisationId}/{projectId}/documents/{id}/thumbnail", one,
               with(app, [thumbnails](App& a, http::Request& r, Scope& s) {
                   return thumbnail(a, r, s, *thumbnails);
               }));
    routes.add("POST", "/api/documents/downloadzip", listed, with(app, download_zip));
    routes.add("POST", "/api/documents/combinepdfs", listed, with(app, combine_pdfs));
}

} // namespace ostrel::documents
