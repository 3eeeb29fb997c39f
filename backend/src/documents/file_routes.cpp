// The bytes of documents: one file, its page count and thumbnail, several as a ZIP, or
// several PDFs as one.
#include "core/sandbox.hpp"
#include "core/storage.hpp"
#include "documents/archive.hpp"
#include "documents/exports.hpp"
#include "documents/handlers.hpp"
#include "documents/parse_jobs.hpp"
#include "documents/scope.hpp"
#include "documents/thumbnails.hpp"
#include "files/records.hpp"

namespace ostrel::documents {

namespace {

files::FileRecord file_of(const Revision& r) {
    // Filled by position, so the order has to follow the members of FileRecord. The revision's id
    // serves as the file's id.
    return {r.id,        r.organisation_id, r.project_id, r.storage_key,
            r.file_name, r.content_type,    r.size};
}

// Serves both the download and the preview route; they differ in the last argument only.
http::Response send(App& app, http::Request& request, Scope& scope, bool preview) {
    auto found = find_revision(app, scope, request.param("id"), Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    // Downloads are saved unless the caller asks to show them.
    if (preview || request.query_or("preview") == "true") {
        // send_file gets no separate argument for this: the choice travels in the request's query,
        // which is why the request is changed here.
        request.query["preview"] = "true";
    } else {
        request.query["download"] = "true";
    }
    return files::send_file(app, file_of(std::get<Found>(found).revision), request);
}

// Tries the cheap answers first: not a PDF, then a count remembered earlier. Only then does a
// helper job open the file, and its result is stored for the next request.
http::Response page_count(App& app, http::Request& request, Scope& scope) {
    auto found = find_revision(app, scope, request.param("id"), Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& revision = std::get<Found>(found).revision;
    if (!revision.is_pdf()) {
        return ok({{"data", json::object{{"pageCount", 0}, {"isPDF", false}}}});
    }
    auto counted_reply = [](std::int64_t count) {
        return ok({{"data", json::object{{"pageCount", count}, {"isPDF", true}}}});
    };
    // Tests whether a count is present, not whether it is above zero, so a remembered 0 is also
    // answered from here.
    if (revision.page_count) {
        return counted_reply(*revision.page_count);
    }
    auto path = app.store->find(revision.organisation_id, revision.id);
    if (!path) {
        // Missing bytes are answered as 0 pages but not remembered, so the count is tried again on
        // the next request.
        return counted_reply(0);
    }
    // The reply is finished after this function has returned, so the id and path are copied;
    // `revision` points into `found`, which is gone by then.
    return http::deferred(
        [&app, id = revision.id, file = *path, counted_reply](http::Finish finish) {
            app.parsers->submit(page_count_job(file),
                                [&app, id, finish, counted_reply](sandbox::Outcome outcome) {
                                    auto counted = page_count_answer(outcome);
                                    // A job that yields no count is answered as 0 and not stored,
                                    // which leaves a later request free to try again.
                                    if (counted) {
                                        remember_page_count(*app.database->lease(), id, *counted);
                                    }
                                    finish(counted_reply(counted.value_or(0)));
                                });
        });
}

http::Response thumbnail(App& app, http::Request& request, Scope& scope,
                         std::shared_ptr<Thumbnails> thumbnails) {
    // Takes the whole request and not just the id, because this route names the organisation and
    // project in its path too.
    auto found = find_revision_in_route(app, scope, request, "id", Act::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    auto revision = std::get<Found>(found).revision;
    // The captured shared_ptr and copied revision stay valid until obtain calls back, possibly
    // long after this handler has returned.
    return http::deferred([thumbnails, revision](http::Finish finish) {
        thumbnails->obtain(
            revision, [finish](std::optional<std::filesystem::path> path, std::string why) {
                // The helper's reason is added only if there is one, so the message never ends in
                // a bare colon.
                if (!path) {
                    finish(refuse(404, why.empty() ? "No thumbnail for this document"
                                                   : "No thumbnail for this document: " + why));
                    return;
                }
                http::Response response;
                // remove_file is not set, unlike in `produced`: the thumbnail is kept for later
                // requests. The browser may reuse it for an hour, but shared caches may not store
                // it.
                response.file = *path;
                response.set_header("Content-Type", "image/png");
                response.set_header("Cache-Control", "private, max-age=3600");
                response.set_header("X-Content-Type-Options", "nosniff");
                finish(std::move(response));
            });
    });
}

// The listed revisions the caller may read, each with its stored file.
struct Sources {
    // The two lists run in step: paths[i] is the file of revisions[i].
    std::vector<Revision> revisions;
    std::vector<std::filesystem::path> paths;
};
using SourcesResult = std::variant<Sources, http::Response>;

// All or nothing: one document that is refused, or whose bytes are missing, refuses the whole
// export before any job starts.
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
        // The path is looked up before the revision is moved out of `item`, which leaves nothing
        // usable behind.
        out.paths.push_back(*path);
        out.revisions.push_back(std::move(item.revision));
    }
    return out;
}

} // namespace

// The produced file is removed once it is sent: exports hold copies of stored documents.
http::Response produced(const std::filesystem::path& path, std::string_view type,
                        std::string_view name) {
    http::Response response;
    response.file = path;
    // Makes the file good for one reply only, so each request needs a fresh path from export_path.
    response.remove_file = true;
    response.set_header("Content-Type", std::string(type));
    response.set_header("Content-Disposition",
                        "attachment; filename=\"" + std::string(name) + "\"");
    response.set_header("Cache-Control", "no-store");
    return response;
}

std::optional<http::Response> too_large(const Sources& sources) {
    std::uint64_t total = 0;
    for (const auto& revision : sources.revisions) {
        // A negative size counts as zero; cast straight to unsigned, -1 would become a huge number
        // and refuse the export.
        total += static_cast<std::uint64_t>(std::max<std::int64_t>(0, revision.size));
    }
    if (total > export_source_limit) {
        // A total equal to the limit still passes. The shift turns bytes into whole gigabytes for
        // the message: 2147483648 >> 30 is 2.
        return refuse(413, "The selected files are too large to download together (at most " +
                               std::to_string(export_source_limit >> 30) + " GB)");
    }
    return std::nullopt;
}

// Runs the export's job; the reply is the produced file, or `failed` and the helper's reason.
http::Response export_later(App& app, sandbox::Job job, std::filesystem::path output,
                            std::string_view type, std::string_view name, int failed_status,
                            std::string failed) {
    // `type` and `name` are views, copied into strings because the caller's text may be gone when
    // the job ends. `mutable` is what allows the job to be moved out inside.
    return http::deferred([&app, job = std::move(job), output, type = std::string(type),
                           name = std::string(name), failed_status,
                           failed](http::Finish finish) mutable {
        app.parsers->submit(std::move(job), [=](sandbox::Outcome outcome) {
            // `output` has to be the path the job was built to write, since nothing else tells
            // this reply where the result is.
            if (outcome.ok) {
                return finish(produced(output, type, name));
            }
            std::error_code ignored;
            // A failed job may have left part of a file or none at all, so an error from the
            // removal is ignored.
            std::filesystem::remove(output, ignored);
            // A busy helper is a passing state and gets 503, so a client can tell it from an
            // export that failed by itself.
            finish(refuse(outcome.error == sandbox::busy ? 503 : failed_status,
                          failed + ": " + outcome.error));
        });
    });
}

namespace {

http::Response download_zip(App& app, http::Request&, Scope& scope) {
    auto listed = listed_sources(app, scope);
    if (auto* refusal = std::get_if<http::Response>(&listed)) {
        return std::move(*refusal);
    }
    const auto& sources = std::get<Sources>(listed);
    if (auto refusal = too_large(sources)) {
        return std::move(*refusal);
    }
    std::vector<std::string> names;
    for (const auto& revision : sources.revisions) {
        names.push_back(revision.file_name);
    }
    // Stored documents may share a file name, and entries in one archive should not. The result
    // has to keep order and length, as the loop below pairs names[i] with paths[i].
    names = unique_names(names);
    std::vector<ArchiveEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        entries.push_back({names[i], sources.paths[i]});
    }
    // The same path goes into the job and into export_later, which sends or removes what the job
    // wrote there.
    auto output = export_path(app.config.data_dir, ".zip");
    return export_later(app, zip_job(entries, output), output, "application/zip", "documents.zip",
                        500, "Failed to create ZIP file");
}

http::Response combine_pdfs(App& app, http::Request&, Scope& scope) {
    auto listed = listed_sources(app, scope);
    if (auto* refusal = std::get_if<http::Response>(&listed)) {
        return std::move(*refusal);
    }
    const auto& sources = std::get<Sources>(listed);
    // All files are looked at before refusing, so the message gives the full number that are not
    // PDFs.
    auto not_pdf = std::count_if(sources.revisions.begin(), sources.revisions.end(),
                                 [](const Revision& r) { return !r.is_pdf(); });
    if (not_pdf > 0) {
        return refuse(400,
                      "Cannot combine files: " + std::to_string(not_pdf) + " file(s) are not PDFs");
    }
    if (auto refusal = too_large(sources)) {
        return std::move(*refusal);
    }
    auto output = export_path(app.config.data_dir, ".pdf");
    // A failed merge is answered with 422 and not 500 as for a ZIP, since the PDFs themselves can
    // be what prevents it.
    return export_later(app, merge_job(sources.paths, output), output, "application/pdf",
                        "combined-documents.pdf", 422, "Failed to combine PDFs");
}

} // namespace

void add_file_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails) {
    Routes routes(router, app);
    // The two needs differ in where the ids come from: the path for a single document, the body's
    // documentIds for exports, which is why those are POST.
    const auto one = revision_need(Act::read, path("id"));
    const auto listed = revision_need(Act::read, body("documentIds"));
    routes.add("GET", "/api/documents/{id}/download", one,
               with(app, [](App& a, http::Request& r, Scope& s) { return send(a, r, s, false); }));
    routes.add("GET", "/api/documents/{id}/preview", one,
               with(app, [](App& a, http::Request& r, Scope& s) { return send(a, r, s, true); }));
    routes.add("GET", "/api/documents/{id}/pagecount", one, with(app, page_count));
    routes.add("GET", "/api/{organisationId}/{projectId}/documents/{id}/thumbnail", one,
               with(app, [thumbnails](App& a, http::Request& r, Scope& s) {
                   return thumbnail(a, r, s, thumbnails);
               }));
    routes.add("POST", "/api/documents/downloadzip", listed, with(app, download_zip));
    routes.add("POST", "/api/documents/combinepdfs", listed, with(app, combine_pdfs));
}

} // namespace ostrel::documents
