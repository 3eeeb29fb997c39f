// Single-request uploads, reads and deletes of stored files.
#include "files/routes.hpp"

#include "app.hpp"
#include "core/crypto.hpp"
#include "core/multipart.hpp"
#include "core/object_key.hpp"
#include "core/storage.hpp"
#include "files/deletion_guards.hpp"
#include "files/records.hpp"

#include <fstream>

namespace ostrel::files {

namespace {

constexpr std::uint64_t single_upload_limit = 5ULL * 1024 * 1024 * 1024;
constexpr std::size_t read_chunk = 1024 * 1024;

struct ReceivedFile {
    std::unique_ptr<ObjectWriter> writer;
    std::optional<std::string> file_name;
    std::string content_type;
    bool seen = false;
};

// Streams the spooled multipart body; the first part named "file" goes to the writer.
std::optional<std::string> receive_file(const http::Request& request, const std::string& boundary,
                                        ReceivedFile& received) {
    bool in_file = false;
    MultipartParser parser(boundary, {
                                         [&](const PartHeaders& headers) {
                                             in_file = headers.name == "file" && !received.seen;
                                             if (in_file) {
                                                 received.seen = true;
                                                 received.file_name = headers.filename;
                                                 received.content_type = headers.content_type;
                                             }
                                             return true;
                                         },
                                         [&](std::string_view data) {
                                             if (in_file) {
                                                 received.writer->write(data.data(), data.size());
                                             }
                                             return true;
                                         },
                                         [&] {
                                             in_file = false;
                                             return true;
                                         },
                                     });
    std::ifstream in(request.body_file, std::ios::binary);
    std::vector<char> chunk(read_chunk);
    if (request.body_file.empty()) {
        parser.feed(request.body);
    }
    while (in && !parser.finished()) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (!parser.feed(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())))) {
            break;
        }
    }
    if (!parser.finished()) {
        return parser.error().empty() ? "The upload ended early"
                                      : "Malformed upload: " + parser.error();
    }
    if (!received.seen) {
        return "The upload has no file field";
    }
    return std::nullopt;
}

http::Response upload(App& app, http::Request& request, Access& access) {
    auto key = request.query_or("key");
    auto place = writable_destination(access, key, request.query_or("organisationId"),
                                      request.query_or("projectId"));
    if (auto* refusal = std::get_if<Refusal>(&place)) {
        return fail(refusal->status, refusal->error);
    }
    auto destination = std::get<Destination>(place);
    auto boundary = multipart_boundary(request.header("content-type").value_or(""));
    if (!boundary) {
        return fail(400, "Expected a multipart form body");
    }
    {
        auto connection = app.database->lease();
        if (allowance_left(app, *connection, destination.organisation_id) == 0) {
            return fail(403, "Storage limit exceeded for this organisation");
        }
    }
    FileRecord record{
        crypto::random_id(), destination.organisation_id, destination.project_id, key, "", "", 0};
    ReceivedFile received;
    received.writer = app.store->writer(record.organisation_id, record.id);
    if (auto problem = receive_file(request, *boundary, received)) {
        return fail(400, *problem);
    }
    record.size = static_cast<std::int64_t>(received.writer->size());
    record.file_name = received.file_name.value_or(key.substr(key.rfind('/') + 1));
    record.content_type = request.query_or("contentType", received.content_type);
    if (record.content_type.empty()) {
        record.content_type = "application/octet-stream";
    }
    // The object is durable before its record exists, so no record can point at nothing.
    received.writer->commit();
    try {
        bool stored = app.database->transaction([&](db::Connection& tx) {
            if (allowance_left(app, tx, record.organisation_id) <
                static_cast<std::uint64_t>(record.size)) {
                return false;
            }
            insert_record(tx, record, access.user().id);
            return true;
        });
        if (!stored) {
            app.store->remove(record.organisation_id, record.id);
            return fail(403, "Storage limit exceeded for this organisation");
        }
    } catch (const db::UniqueViolation&) {
        app.store->remove(record.organisation_id, record.id);
        return fail(409, "A file with this key already exists");
    }
    return ok(file_reference(record));
}

http::Response read(App& app, http::Request& request, Access& access, const std::string& key) {
    auto record = readable_record(app, access, key, false);
    if (!record) {
        return fail(404, "File not found");
    }
    return send_file(app, *record, request);
}

// Thrown inside the delete's transaction so that whatever a guard already did is rolled back.
struct Refused {
    Refusal refusal;
};

http::Response remove(App& app, Access& access, const std::string& key) {
    auto record = readable_record(app, access, key, true);
    if (!record) {
        return fail(404, "File not found");
    }
    // Record first: a crash between the two steps leaves an unreferenced object, never a
    // record that points at nothing.
    try {
        app.database->transaction([&](db::Connection& tx) {
            if (auto refusal = app.deletion_guards->check(tx, access, *record)) {
                throw Refused{std::move(*refusal)};
            }
            tx.query("DELETE FROM files WHERE id = $1", {record->id});
        });
    } catch (const Refused& refused) {
        return fail(refused.refusal.status, refused.refusal.error);
    }
    app.store->remove(record->organisation_id, record->id);
    app.store->remove(record->organisation_id, thumbnail_key(record->id));
    return ok();
}

} // namespace

void add_multipart_routes(http::Router& router, App& app);

void add_routes(http::Router& router, App& app) {
    app.deletion_guards->add(document_revision_guard);
    auto& single = router.add(
        "POST", "/api/files/storage",
        signed_in(app, [&app](http::Request& r, Access& a) { return upload(app, r, a); }));
    single.body_mode = http::BodyMode::spool;
    single.body_limit = single_upload_limit;

    router.add("GET", "/api/files/storage/{key*}",
               signed_in(app, [&app](http::Request& r, Access& a) {
                   return read(app, r, a, r.param("key"));
               }));
    router.add("GET", "/api/files/mail-attachments/{rest*}",
               signed_in(app, [&app](http::Request& r, Access& a) {
                   return read(app, r, a, "mail-attachments/" + r.param("rest"));
               }));
    router.add("DELETE", "/api/files/storage", signed_in(app, [&app](http::Request& r, Access& a) {
                   return remove(app, a, r.query_or("key"));
               }));
    router.add("DELETE", "/api/files/storage/{key*}",
               signed_in(app, [&app](http::Request& r, Access& a) {
                   return remove(app, a, r.param("key"));
               }));
    add_multipart_routes(router, app);
}

} // namespace ostrel::files
