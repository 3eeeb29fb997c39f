// Single-request uploads, reads and deletes of stored files.
#include "files/routes.hpp"

#include "app.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "core/multipart.hpp"
#include "core/object_key.hpp"
#include "core/storage.hpp"
#include "files/deletion_guards.hpp"
#include "files/records.hpp"
#include "files/single_upload.hpp"
#include "files/spooling.hpp"

#include <charconv>
#include <fstream>

namespace ostrel::files {

namespace {

constexpr std::uint64_t single_upload_limit = 5ULL * 1024 * 1024 * 1024;
constexpr std::size_t read_chunk = 1024 * 1024;

// What receive_file fills in. The writer must be set before parsing starts, because the data
// callback uses it unchecked. `seen` stays true after the part ends, which tells an empty file
// from a missing field.
struct ReceivedFile {
    std::unique_ptr<ObjectWriter> writer;
    std::optional<std::string> file_name;
    std::string content_type;
    bool seen = false;
};

// Streams the spooled multipart body; the first part named "file" goes to the writer.
std::optional<std::string> receive_file(const http::Request& request, const std::string& boundary,
                                        ReceivedFile& received) {
    // Shared by the three callbacks: set when a part's headers arrive, read for each piece of
    // data, cleared at the part's end. The data of other fields is parsed but dropped.
    bool in_file = false;
    MultipartParser parser(boundary, {
                                         [&](const PartHeaders& headers) {
                                             // A second part named "file" fails this test, so it
                                             // can neither append to the writer nor replace the
                                             // name and type.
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
    // A body held in memory is fed in one go. The stream on an empty path has failed to open by
    // then, so the loop below does not run.
    if (request.body_file.empty()) {
        parser.feed(request.body);
    }
    while (in && !parser.finished()) {
        // The last read usually comes up short and puts the stream in a failed state, but gcount
        // still gives the bytes it got. They are fed before the loop condition is tested: 2.5 MiB
        // goes through as two full chunks and a half one.
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (!parser.feed(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())))) {
            break;
        }
    }
    if (!parser.finished()) {
        // No parser error means that the bytes ran out before the closing boundary.
        return parser.error().empty() ? "The upload ended early"
                                      : "Malformed upload: " + parser.error();
    }
    if (!received.seen) {
        return "The upload has no file field";
    }
    return std::nullopt;
}

// Multipart framing around the file: a body this much larger than what is left is refused.
constexpr std::uint64_t framing_allowance = 64 * 1024;

} // namespace

// Runs on the headers, after the access check: a body the allowance cannot take is never read.
// The body's length is set aside until the upload ends, so that uploads received side by side
// cannot together pass the allowance.
std::optional<http::Response> check_allowance(App& app, http::Request& request) {
    auto length = request.header("content-length");
    std::uint64_t declared = 0;
    // A missing header, a value that does not start with a digit and a number too large for 64
    // bits are all answered with 411.
    if (!length || std::from_chars(length->data(), length->data() + length->size(), declared).ec !=
                       std::errc()) {
        return fail(411, "Uploads must declare their length");
    }
    auto connection = app.database->lease();
    auto left = stored_allowance_left(app, *connection, request.scope->organisation_id);
    // With nothing left the request is refused outright, or the framing margin would let a small
    // body in. Otherwise the margin is added to the room: with 1,000,000 left, a declared
    // 1,050,000 passes here (room 1,065,536), and upload later checks the file's exact size.
    auto hold = left == 0 ? nullptr
                          : app.spooling->reserve(request.scope->organisation_id, declared,
                                                  left + framing_allowance);
    if (!hold) {
        return fail(403, "Storage limit exceeded for this organisation");
    }
    // The request keeps the hold alive. If upload returns early, the bytes come free when the last
    // reference to the hold is dropped.
    request.precheck_hold = std::move(hold);
    return std::nullopt;
}

// Writes the file to the store under a new random id, commits it, and only then inserts the
// record, in a transaction that checks the allowance again with the real size. When the allowance
// or a taken key refuses the record, the committed object is removed again.
http::Response upload(App& app, http::Request& request, Scope& scope) {
    auto key = request.query_or("key");
    auto project_id = scope.project ? scope.project->project_id : std::string();
    auto boundary = multipart_boundary(request.header("content-type").value_or(""));
    if (!boundary) {
        return fail(400, "Expected a multipart form body");
    }
    FileRecord record{crypto::random_id(), scope.organisation_id, project_id, key, "", "", 0};
    ReceivedFile received;
    received.writer = app.store->writer(record.organisation_id, record.id);
    if (auto problem = receive_file(request, *boundary, received)) {
        return fail(400, *problem);
    }
    record.size = static_cast<std::int64_t>(received.writer->size());
    // Without a file name from the client, the last segment of the key is used:
    // "documents/plan.pdf" gives "plan.pdf". For a key with no slash, npos + 1 wraps to 0 and the
    // whole key is taken.
    record.file_name = received.file_name.value_or(key.substr(key.rfind('/') + 1));
    // The query's contentType takes precedence over the type given in the part's headers.
    record.content_type = request.query_or("contentType", received.content_type);
    if (record.content_type.empty()) {
        record.content_type = "application/octet-stream";
    }
    // The object is durable before its record exists, so no record can point at nothing.
    received.writer->commit();
    // This upload's own bytes were set aside when it started; the room it counts on is theirs.
    auto hold = std::static_pointer_cast<SpoolingBytes::Hold>(request.precheck_hold);
    std::uint64_t own = hold ? hold->bytes() : 0;
    try {
        bool stored = app.database->transaction([&](db::Connection& tx) {
            auto left = stored_allowance_left(app, tx, record.organisation_id);
            // The held sum still includes this upload, whose size is compared separately below.
            // With 30 held, 10 of them its own, the others hold 20.
            auto others = app.spooling->held(record.organisation_id) - own;
            // The first comparison keeps the subtraction from wrapping. With 100 left and 40 held
            // by others, a file of 70 is refused, since only 60 remain.
            if (left < others || left - others < static_cast<std::uint64_t>(record.size)) {
                return false;
            }
            insert_record(tx, record, scope.caller().user().id);
            return true;
        });
        // Released only after the transaction, so for a moment the bytes count twice. The other
        // order would leave a gap in which another upload could claim the same room.
        if (hold) {
            hold->release(); // the record counts the bytes now
        }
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

namespace {

// The record the access check reached for `key`.
std::optional<FileRecord> reached_record(App& app, const Scope& scope, const std::string& key) {
    // The same key may exist in several organisations, so the one the access check reached decides
    // which record is meant. With none reached there is nothing to look up.
    if (scope.reached.empty()) {
        return std::nullopt;
    }
    return record_at(*app.database->lease(), key, scope.reached.front().organisation_id);
}

// A read the guards refuse gets the same 404 as a missing file, so the answer does not reveal that
// the file exists.
http::Response read(App& app, http::Request& request, Scope& scope, const std::string& key) {
    auto record = reached_record(app, scope, key);
    if (!record ||
        !app.deletion_guards->may_read(*app.database->lease(), scope.caller(), *record)) {
        return fail(404, "File not found");
    }
    return send_file(app, *record, request);
}

// Thrown inside the delete's transaction so that whatever a guard already did is rolled back.
struct Refused {
    Refusal refusal;
};

http::Response remove(App& app, Scope& scope, const std::string& key) {
    Access& access = scope.caller();
    auto record = reached_record(app, scope, key);
    if (!record) {
        return fail(404, "File not found");
    }
    // Record first: a crash between the two steps leaves an unreferenced object, never a
    // record that points at nothing.
    try {
        // The guards' check and the DELETE share one transaction, so whatever a guard writes
        // stands or falls with the record's removal.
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
    // The thumbnail is an object of its own, stored under an id derived from the file's, so it has
    // to be removed separately.
    app.store->remove(record->organisation_id, thumbnail_key(record->id));
    return ok();
}

} // namespace

void add_multipart_routes(http::Router& router, App& app);

void add_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    auto& single = routes.add("POST", "/api/files/storage",
                              in_project(query("organisationId"), query("projectId"))
                                  .or_organisation()
                                  .by_key_kind(query("key"))
                                  .writes(),
                              [&app](http::Request& r, Scope& s) { return upload(app, r, s); });
    // The body is spooled to a file before the handler runs; receive_file reads it from
    // request.body_file.
    single.body_mode = http::BodyMode::spool;
    single.body_limit = single_upload_limit;
    // The capture copies the precheck that is already set before the assignment replaces it, so
    // the new one wraps the old. The access check must run first: check_allowance dereferences
    // request.scope, and a refused caller should not set any bytes aside.
    single.precheck =
        [&app, access = single.precheck](http::Request& r) -> std::optional<http::Response> {
        if (auto refused = access(r)) {
            return refused;
        }
        return check_allowance(app, r);
    };

    // Builds the access need shared by the read and delete routes. Records are looked up by key,
    // and only `write` differs between the two.
    auto by_key = [](Field key, bool write) {
        Need need = at_records(std::move(key),
                               [](db::Connection& c, const std::vector<std::string>& keys) {
                                   return locate_files(c, keys.front());
                               })
                        .missing_as("File not found")
                        .by_stored_kind();
        need.any_record = true;
        need.write = write;
        return need;
    };
    routes.add("GET", "/api/files/storage/{key*}", by_key(path("key"), false),
               [&app](http::Request& r, Scope& s) { return read(app, r, s, r.param("key")); });
    // This address leaves the key's first segment out, so "up1.txt" stands for
    // "mail-attachments/up1.txt". The lookup here and the handler below must add the same prefix,
    // or the access check would cover a different key from the one being read.
    Need attachment = at_records(path("rest"),
                                 [](db::Connection& c, const std::vector<std::string>& rest) {
                                     return locate_files(c, "mail-attachments/" + rest.front());
                                 })
                          .missing_as("File not found")
                          .by_stored_kind();
    attachment.any_record = true;
    routes.add("GET", "/api/files/mail-attachments/{rest*}", attachment,
               [&app](http::Request& r, Scope& s) {
                   return read(app, r, s, "mail-attachments/" + r.param("rest"));
               });
    routes.add("DELETE", "/api/files/storage", by_key(query("key"), true),
               [&app](http::Request& r, Scope& s) { return remove(app, s, r.query_or("key")); });
    routes.add("DELETE", "/api/files/storage/{key*}", by_key(path("key"), true),
               [&app](http::Request& r, Scope& s) { return remove(app, s, r.param("key")); });
    add_multipart_routes(router, app);
}

} // namespace ostrel::files
