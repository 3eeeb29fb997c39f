// The mail page's two ZIPs: the uploaded files of one mail, and the documents it references.
// Both only for those who can see the mail, and only of what each may see.
#include "core/storage.hpp"
#include "documents/archive.hpp"
#include "documents/exports.hpp"
#include "documents/parse_jobs.hpp"
#include "documents/revisions.hpp"
#include "documents/scope.hpp"
#include "mail/shared.hpp"

namespace ostrel::mail {

namespace {

// Gives the organisation and project of each mail so that the route can check access there. Ids
// without a mail are skipped, so the result can be shorter than the input and does not line up
// with it by index.
std::vector<Location> locate_mail(db::Connection& connection, const std::vector<std::string>& ids) {
    std::vector<Location> out;
    for (const auto& id : ids) {
        if (auto row = connection.first(
                "SELECT organisation_id, project_id FROM mail_items WHERE id = $1", {id})) {
            out.push_back({row->text(0), row->text(1), ""});
        }
    }
    return out;
}

// Builds either ZIP; documents_wanted picks which kind of attachment row is used. It needs at
// least one location in scope.reached, which the route fills through locate_mail.
http::Response zip_of(App& app, http::Request& request, Scope& scope, bool documents_wanted) {
    const auto* project = scope.project_of(scope.reached.front().project_id);
    if (!project) {
        return fail(404, "Mail not found");
    }
    auto viewer = viewer_of(scope, *project);
    auto connection = app.database->lease();
    // A mail the viewer may not see gets the same 404 as one that does not exist, so the answer
    // does not tell the two apart.
    auto mail = visible_mail(*connection, viewer, request.param("mailId"));
    if (!mail) {
        return fail(404, "Mail not found");
    }
    // The two vectors run in parallel: a name and its path are pushed together, and only once the
    // stored file was found.
    std::vector<std::string> names;
    std::vector<std::filesystem::path> sources;
    for (const auto& row :
         connection->query("SELECT kind, name, reference_id, storage_key FROM mail_attachments "
                           "WHERE mail_id = $1 ORDER BY position",
                           {mail->id})) {
        if (documents_wanted && row.text(0) == "document-reference") {
            auto revision = documents::load_revision(*connection, row.text(2));
            // The revision must belong to this mail's project and be visible to the viewer in its
            // own right. One that fails is left out silently and the rest are still packed.
            if (!revision || revision->project_id != project->project_id ||
                !documents::visible(*revision, *project,
                                    documents::has_mail(*connection, revision->id))) {
                continue;
            }
            // The store is asked under the organisation that owns the revision, which need not be
            // the viewer's.
            if (auto path = app.store->find(revision->organisation_id, revision->id)) {
                names.push_back(revision->file_name);
                sources.push_back(*path);
            }
        } else if (!documents_wanted && row.text(0) == "local") {
            auto file = connection->first("SELECT id, organisation_id, file_name FROM files "
                                          "WHERE storage_key = $1 AND project_id = $2",
                                          {row.text(3), project->project_id});
            if (!file) {
                continue;
            }
            if (auto path = app.store->find(file->text(1), file->text(0))) {
                // The name given on the attachment wins over the name of the uploaded file, which
                // is used only when the former is empty.
                names.push_back(row.text(1).empty() ? file->text(2) : row.text(1));
                sources.push_back(*path);
            }
        }
    }
    // Reached also when the mail has attachments but each was skipped above, so the message
    // describes what this viewer can get.
    if (sources.empty()) {
        return fail(404, documents_wanted ? "This mail references no documents"
                                          : "This mail has no attached files");
    }
    // Two attachments may share a name, which would clash inside the archive. The loop below pairs
    // by index, so there must still be one name per source, in the same order.
    names = documents::unique_names(names);
    std::vector<documents::ArchiveEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        entries.push_back({names[i], sources[i]});
    }
    auto output = documents::export_path(app.config.data_dir, ".zip");
    return documents::export_later(
        app, documents::zip_job(entries, output), output, "application/zip",
        documents_wanted ? "documents.zip" : "attachments.zip", 500, "Failed to create ZIP file");
}

} // namespace

void add_download_routes(Routes& routes) {
    auto& app = routes.app();
    // Both routes share one requirement and differ only in the flag passed to zip_of. A mail that
    // cannot be located is reported with the same words zip_of uses.
    const auto need =
        at_records(path("mailId"), locate_mail).right("mail").missing_as("Mail not found");
    routes.add(
        "GET", "/api/files/mail-attachments/download-all/{mailId}", need,
        with(app, [](App& a, http::Request& r, Scope& s) { return zip_of(a, r, s, false); }));
    routes.add("GET", "/api/files/mail-attachments/download-documents/{mailId}", need,
               with(app, [](App& a, http::Request& r, Scope& s) { return zip_of(a, r, s, true); }));
}

} // namespace ostrel::mail
