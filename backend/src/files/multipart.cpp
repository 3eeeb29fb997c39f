// Multipart uploads through the local object store: signed, expiring part URLs that this
// server answers itself (like S3, with a quoted ETag), and completion, which joins the
// parts in order after checking each ETag.
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "core/input_text.hpp"
#include "core/log.hpp"
#include "core/object_key.hpp"
#include "core/storage.hpp"
#include "files/part_placement.hpp"
#include "files/records.hpp"

#include <charconv>
#include <fstream>

namespace ostrel::files {

namespace {

// The body limit of the part route; within it, a part is also held to what the declared file size
// leaves for it.
constexpr std::uint64_t part_limit_bytes = 5ULL * 1024 * 1024 * 1024;
constexpr int max_parts = 10000;

// Takes the text only if all of it is a number that fits: "12" gives 12, while "", "12a", " 12",
// "+12" and, for an unsigned Number, "-1" give nothing.
template <class Number> std::optional<Number> number(std::string_view text) {
    Number value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A browser page on any origin may PUT parts and read the ETag: the URL itself is the
// credential, and no cookie is involved.
void allow_cross_origin(http::Response& response) {
    response.set_header("Access-Control-Allow-Origin", "*");
    response.set_header("Access-Control-Allow-Methods", "PUT, OPTIONS");
    response.set_header("Access-Control-Allow-Headers", "Content-Type, Content-Length");
    // A script on another origin cannot read the ETag header unless it is named here, and the page
    // has to send that ETag back on completion.
    response.set_header("Access-Control-Expose-Headers", "ETag");
    // Lets a browser reuse the preflight answer for up to an hour instead of asking again before
    // each part.
    response.set_header("Access-Control-Max-Age", "3600");
}

// Failures need the same headers as successes: without them the browser hides the status and
// message from the page.
http::Response cross_origin_failure(int status, std::string_view error) {
    auto response = fail(status, error);
    allow_cross_origin(response);
    return response;
}

// The most part `part` may hold: what the declared size leaves once the other parts recorded
// so far are counted. A part sent again replaces its earlier bytes, so those do not count.
std::uint64_t part_share(App& app, std::string_view upload_id, int part) {
    // With 100 bytes declared and the other parts holding 70, the share is 30, whether or not this
    // part was already recorded. COALESCE covers the first part to arrive, when the sum over no
    // rows is NULL.
    auto row = app.database->first(
        "SELECT u.file_size - COALESCE((SELECT SUM(p.size) FROM multipart_parts p "
        "WHERE p.upload_id = u.id AND p.part_number <> $2), 0) FROM multipart_uploads u "
        "WHERE u.id = $1",
        {upload_id, part});
    // An unknown upload, or one with nothing left, gives 0, so only an empty part still fits. The
    // sign is tested before the cast because a negative rest would turn into a huge unsigned
    // share.
    return row && row->integer(0) > 0 ? static_cast<std::uint64_t>(row->integer(0)) : 0;
}

// On the headers alone: the URL's signature, and a length within the part's share.
std::optional<http::Response> check_part(App& app, const http::Request& request) {
    auto part = number<int>(request.param("partNumber"));
    auto expires = number<std::int64_t>(request.query_or("expires"));
    // The signature covers the upload, the part number and the expiry together, and it is checked
    // before the first query, so a bad URL costs no database work.
    if (!part || !expires ||
        !app.store->part_signature_valid(request.param("uploadId"), *part, *expires,
                                         request.query_or("signature"))) {
        return cross_origin_failure(403, "The part URL is invalid or has expired");
    }
    // The upload has an expiry of its own besides the URL's. completed_file_id is set as soon as a
    // completion claims the upload, so no new part is let in while the parts are being joined.
    auto upload = app.database->first(
        "SELECT file_size, part_count FROM multipart_uploads WHERE id = $1 AND expires_at > $2 "
        "AND completed_file_id IS NULL",
        {request.param("uploadId"), now_iso()});
    if (!upload || *part < 1 || *part > upload->integer(1)) {
        return cross_origin_failure(404, "No such upload or part");
    }
    // A missing length counts as 0 and passes, leaving the check to receive_part; a length that is
    // present but not a number is refused.
    auto length = number<std::uint64_t>(request.header("content-length").value_or("0"));
    if (!length || *length > part_share(app, request.param("uploadId"), *part)) {
        return cross_origin_failure(413, "The part is larger than its share of the file");
    }
    return std::nullopt;
}

// One registry for the process: where parts of the uploads in progress are being written.
const std::shared_ptr<PartPlacements>& placements() {
    // The static is set up once even if several requests get here first together. It has to be a
    // shared_ptr because each PartClaim holds a share of the registry, which keeps it alive for as
    // long as a claim can call back into it.
    static const auto registry = std::make_shared<PartPlacements>();
    return registry;
}

// Runs on the headers of a part PUT whose signature holds: a part whose place in the whole file
// is certain is written straight there.
std::optional<http::BodyPlacement> place_part(App& app, const http::Request& request) {
    auto part = number<int>(request.param("partNumber"));
    // Unlike in check_part, a missing length reads as no number here: a place can only be worked
    // out from a length known in advance. Answering nothing is no failure, as receive_part then
    // keeps the part as a file of its own.
    auto length = number<std::uint64_t>(request.header("content-length").value_or(""));
    if (!part || !length || *length == 0) {
        return std::nullopt;
    }
    auto upload_id = request.param("uploadId");
    auto upload = app.database->first(
        "SELECT file_size, part_count FROM multipart_uploads WHERE id = $1 AND expires_at > $2",
        {upload_id, now_iso()});
    if (!upload) {
        return std::nullopt;
    }
    std::vector<PlacedPart> placed;
    // Recorded parts are read only when the registry does not know the upload, as after a restart;
    // from then on it keeps count itself. Parts without an offset are left out because they occupy
    // no place in the shared data file.
    if (!placements()->knows(upload_id)) {
        for (const auto& row :
             app.database->query("SELECT part_number, data_offset, size FROM multipart_parts "
                                 "WHERE upload_id = $1 AND data_offset IS NOT NULL",
                                 {upload_id})) {
            placed.push_back({static_cast<int>(row.integer(0)),
                              static_cast<std::uint64_t>(row.integer(1)),
                              static_cast<std::uint64_t>(row.integer(2))});
        }
    }
    UploadShape shape{static_cast<std::uint64_t>(upload->integer(0)),
                      static_cast<int>(upload->integer(1))};
    // No claim is given when the place is uncertain or the number is already taken. A part sent
    // again after being placed therefore goes to its own file and does not write over the bytes
    // already recorded.
    auto claim = placements()->claim(upload_id, shape, *part, *length, placed);
    if (!claim) {
        return std::nullopt;
    }
    // The claim goes along with the placement, so that a transfer that breaks off gives the part
    // number back once the claim is dropped.
    return http::BodyPlacement{app.store->part_data_file(upload_id), claim->offset(), claim};
}

http::Response start_upload(App& app, http::Request&, Scope& scope) {
    const auto& fields = scope.fields;
    auto key = field_text(fields, "key");
    auto project_id = scope.project ? scope.project->project_id : std::string();
    auto size = field_integer(fields, "fileSize", -1);
    auto parts = field_integer(fields, "partCount", 0);
    // The defaults lie outside the accepted range, so a missing fileSize (-1) or partCount (0) is
    // refused here. A size of 0 is accepted, and ruling out negative sizes is what makes the
    // unsigned cast below sound.
    if (size < 0 || parts < 1 || parts > max_parts) {
        return fail(400, "Invalid file size or part count");
    }
    auto upload_id = crypto::random_id();
    // The allowance is read in the same transaction that inserts the upload, and a refusal returns
    // before the insert, so it leaves no row behind.
    bool allowed = app.database->transaction([&](db::Connection& tx) {
        if (allowance_left(app, tx, scope.organisation_id) < static_cast<std::uint64_t>(size)) {
            return false;
        }
        tx.query("INSERT INTO multipart_uploads (id, organisation_id, project_id, storage_key, "
                 "content_type, file_size, "
                 "part_count, created_by, created_at, expires_at) VALUES ($1, $2, $3, $4, $5, $6, "
                 "$7, $8, $9, $10)",
                 {upload_id, scope.organisation_id, project_id, key,
                  safe_content_type(field_text(fields, "contentType")), size, parts,
                  scope.caller().user().id, now_iso(),
                  iso_after(std::chrono::seconds(app.config.multipart_expiry_seconds))});
        return true;
    });
    if (!allowed) {
        return fail(403, "Storage limit exceeded for this organisation");
    }
    json::array urls;
    // All URLs of one upload expire together, after a time set apart from the upload's own expiry.
    // A part is accepted only while both still hold.
    auto expires =
        std::chrono::system_clock::now() + std::chrono::seconds(app.config.part_url_seconds);
    // Part numbers start at 1, as check_part and place_of expect.
    for (int part = 1; part <= parts; ++part) {
        urls.push_back(
            json::object{{"partNumber", part},
                         {"presignedUrl", app.store->part_url({upload_id, part, expires})}});
    }
    return ok({{"uploadId", upload_id}, {"parts", std::move(urls)}});
}

// Runs when the body is here, either written in place or spooled, and records the part under a new
// ETag. The part number is dereferenced unchecked because check_part, the route's precheck, has
// already refused one that does not parse.
http::Response receive_part(App& app, http::Request& request) {
    auto upload_id = request.param("uploadId");
    auto part = *number<int>(request.param("partNumber"));
    // Asked again because a body can take long to arrive: since check_part the upload may have
    // expired or been claimed by a completion.
    auto upload = app.database->first(
        "SELECT part_count, file_size FROM multipart_uploads WHERE id = $1 AND expires_at > $2 "
        "AND completed_file_id IS NULL",
        {upload_id, now_iso()});
    if (!upload || part < 1 || part > upload->integer(0)) {
        return cross_origin_failure(404, "No such upload or part");
    }
    // A body sent without a length is measured only once it is here.
    if (request.body_size > part_share(app, upload_id, part)) {
        return cross_origin_failure(413, "The part is larger than its share of the file");
    }
    // -1 for a part kept as a file of its own.
    const std::int64_t offset =
        request.body_placed ? static_cast<std::int64_t>(request.body_offset) : -1;
    if (request.body_placed) {
        // Written in place by the server; durable before it is recorded.
        app.store->flush_part_data(upload_id);
        // An earlier try at this part may have been kept as a file of its own, which the new row
        // will no longer refer to.
        app.store->drop_part_file(upload_id, part);
    } else {
        auto received = request.body_file;
        if (received.empty()) {
            // An empty body is not spooled; keep an empty part all the same.
            received = app.config.data_dir / "tmp" / ("empty-part-" + crypto::random_id());
            std::ofstream(received, std::ios::binary)
                .write(request.body.data(), static_cast<std::streamsize>(request.body.size()));
        }
        app.store->keep_part(upload_id, part, received);
    }
    // A random tag rather than a hash of the bytes. Each receipt gets a new one, so a completion
    // that lists the ETag of an earlier try at the part is turned down by checked_parts.
    auto etag = "\"" + crypto::random_id(32) + "\"";
    // A part sent again replaces its row, so it is counted once in part_share. NULLIF stores -1 as
    // NULL, meaning a file of its own, while 0 stays 0 because it is a real place, that of the
    // first part.
    app.database->query(
        "INSERT INTO multipart_parts (upload_id, part_number, etag, size, data_offset) "
        "VALUES ($1, $2, $3, $4, NULLIF(CAST($5 AS BIGINT), -1)) "
        "ON CONFLICT (upload_id, part_number) DO UPDATE SET etag = $3, size = $4, data_offset = "
        "NULLIF(CAST($5 AS BIGINT), -1)",
        {upload_id, part, etag, static_cast<std::int64_t>(request.body_size), offset});
    if (request.body_placed) {
        // Only once the row is written: if the query throws, the unrecorded claim frees the number
        // and the part can be placed anew.
        std::static_pointer_cast<PartClaim>(request.body_claim)->mark_recorded();
    }
    http::Response response;
    response.status = 200;
    response.set_header("ETag", etag);
    allow_cross_origin(response);
    return response;
}

// Used on both sides of the ETag comparison, so a client may send the tag with or without its
// quotes. The length test keeps a single quote character from counting as both the opening and the
// closing one.
std::string unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// What was fixed when the upload started. Completion takes the organisation, project and key from
// here, and the key in the request is only compared with it.
struct Upload {
    std::string organisation_id;
    std::string project_id;
    std::string key;
    std::string content_type;
};

// The ETag serves to check the client's list; the piece is what is handed on to the join.
struct StoredPart {
    std::string etag;
    PartPiece piece;
};

// The parts in order, or an error when a part is missing or its ETag differs.
std::variant<std::vector<PartPiece>, std::string> checked_parts(App& app,
                                                                const std::string& upload_id,
                                                                const json::object& fields,
                                                                std::int64_t& total) {
    auto it = fields.find("parts");
    if (it == fields.end() || !it->value().is_array() || it->value().as_array().empty()) {
        return std::string("No parts were given");
    }
    std::map<int, StoredPart> stored;
    for (const auto& row : app.database->query("SELECT part_number, etag, size, data_offset FROM "
                                               "multipart_parts WHERE upload_id = $1",
                                               {upload_id})) {
        auto number = static_cast<int>(row.integer(0));
        std::optional<std::uint64_t> offset;
        // No offset means the part lies in a file of its own; otherwise it already sits at that
        // place in the upload's data file.
        if (!row[3].is_null()) {
            offset = static_cast<std::uint64_t>(row.integer(3));
        }
        stored[number] = {row.text(1),
                          {number, offset, static_cast<std::uint64_t>(row.integer(2))}};
    }
    std::vector<PartPiece> order;
    for (const auto& entry : it->value().as_array()) {
        if (!entry.is_object()) {
            return std::string("Invalid part list");
        }
        // An entry without a part number reads as 0. No stored part has that number, since
        // receive_part refuses anything below 1, so the lookup that follows reports it as missing.
        int number =
            static_cast<int>(field_integer(entry.as_object(), "partNumber", 0, 0, max_parts));
        auto etag = field_text(entry.as_object(), "etag");
        auto found = stored.find(number);
        if (found == stored.end() || unquoted(found->second.etag) != unquoted(etag)) {
            return "Part " + std::to_string(number) + " is missing or its ETag does not match";
        }
        // Strictly ascending, which also rules out duplicates: the list 1, 2, 2 stops at the
        // second 2, whose bytes would otherwise be joined and counted twice.
        if (!order.empty() && number <= order.back().number) {
            return std::string("Parts must be listed in ascending order");
        }
        order.push_back(found->second.piece);
        // Adds to the caller's variable, which must start at 0. The sum uses the sizes recorded on
        // receipt, not figures sent by the client.
        total += static_cast<std::int64_t>(found->second.piece.size);
    }
    return order;
}

// A retried completion: the file the upload already became, when the caller's tenant has it.
std::optional<http::Response> completed_before(App& app, std::string_view file_id,
                                               std::string_view organisation_id) {
    auto row = app.database->first(
        "SELECT id, organisation_id, project_id, storage_key, file_name, content_type, size "
        "FROM files WHERE id = $1 AND organisation_id = $2",
        {file_id, organisation_id});
    // The upload names its file from the moment it is claimed, but the file record is inserted
    // only after the join. An id without a record therefore means that a completion is still under
    // way.
    if (!row) {
        return fail(409, "The upload is being completed");
    }
    return ok(file_reference({row->text(0), row->text(1), row->text(2), row->text(3), row->text(4),
                              row->text(5), row->integer(6)}));
}

// Goes through fixed stages: find the caller's upload, check the listed parts, claim the upload,
// join the bytes, insert the file record, then drop what is left of the parts. Up to the claim
// nothing has changed, so a refusal there needs no undoing; after it, each failure has to pass
// through `release`.
http::Response complete_upload(App& app, http::Request&, Scope& scope) {
    const auto& fields = scope.fields;
    auto upload_id = field_text(fields, "uploadId");
    auto row = app.database->first(
        "SELECT organisation_id, project_id, storage_key, content_type, completed_file_id, "
        "file_size FROM multipart_uploads WHERE id = $1 AND expires_at > $2 AND created_by = $3",
        {upload_id, now_iso(), scope.caller().user().id});
    // Only whoever started an upload completes it.
    if (!row || field_text(fields, "key") != row->text(2)) {
        return fail(404, "Upload not found");
    }
    Upload upload{row->text(0), row->text(1), row->text(2), row->text(3)};
    if (auto done = row->optional_text(4)) {
        // This has to come before the parts are checked: a finished completion has deleted their
        // rows, so a retry would otherwise be told that its parts are missing. completed_before
        // gives a response on both of its paths, hence the plain dereference.
        return *completed_before(app, *done, upload.organisation_id);
    }
    std::int64_t total = 0;
    auto parts = checked_parts(app, upload_id, fields, total);
    if (auto* error = std::get_if<std::string>(&parts)) {
        return fail(400, *error);
    }
    auto declared = field_integer(fields, "contentLength", -1);
    // contentLength is optional but must match exactly when given, and fileSize is an upper bound.
    // With a fileSize of 100, parts of 60 and 30 pass if contentLength is 90 or absent, and fail
    // if it is 100.
    if ((declared >= 0 && declared != total) || total > row->integer(5)) {
        return fail(400, "The parts do not add up to the declared length");
    }
    auto name = field_text(fields, "fileName");
    // The new id names the bytes, the file record and the claim alike. Without a fileName the last
    // segment of the key is used: "a/b/c.pdf" gives "c.pdf", and a key without a slash is taken
    // whole, because npos + 1 wraps to 0.
    FileRecord record{crypto::random_id(),
                      upload.organisation_id,
                      upload.project_id,
                      upload.key,
                      name.empty() ? upload.key.substr(upload.key.rfind('/') + 1) : name,
                      field_text(fields, "contentType"),
                      total};
    if (record.content_type.empty()) {
        record.content_type =
            upload.content_type.empty() ? "application/octet-stream" : upload.content_type;
    }
    // Refuse what can be refused before the parts are joined (the join consumes them), and
    // claim the upload so that a concurrent retry waits for this completion's answer.
    auto claimed =
        app.database->transaction([&](db::Connection& tx) -> std::optional<http::Response> {
            if (allowance_left(app, tx, record.organisation_id, upload_id) <
                static_cast<std::uint64_t>(record.size)) {
                return fail(403, "Storage limit exceeded for this organisation");
            }
            // Catches a key that is already in use before any bytes move. Another upload can still
            // take the key during the join, which is what the UniqueViolation handler further down
            // is for.
            if (tx.first("SELECT 1 FROM files WHERE organisation_id = $1 AND storage_key = $2",
                         {record.organisation_id, record.key})) {
                return fail(409, "A file with this key already exists");
            }
            // The IS NULL condition lets one completion win: a second one updates no row and gets
            // the 409. Once this commits, receive_part turns away late parts as well, so the set
            // of parts stays as it was checked.
            auto taken = tx.query("UPDATE multipart_uploads SET completed_file_id = $2 "
                                  "WHERE id = $1 AND completed_file_id IS NULL RETURNING id",
                                  {upload_id, record.id});
            if (taken.empty()) {
                return fail(409, "The upload is being completed");
            }
            return std::nullopt;
        });
    if (claimed) {
        return std::move(*claimed);
    }
    // Takes back a claim whose join or insert failed: the joined bytes go, and clearing
    // completed_file_id keeps the upload from answering "being completed" until it expires.
    auto release = [&] {
        app.store->remove(record.organisation_id, record.id);
        app.database->query("UPDATE multipart_uploads SET completed_file_id = NULL WHERE id = $1",
                            {upload_id});
    };
    try {
        // The join runs between two transactions, so a large file does not hold one open while its
        // bytes are put together.
        app.store->assemble(upload_id, std::get<std::vector<PartPiece>>(parts),
                            record.organisation_id, record.id);
        // The file record and the removal of the part rows commit together, so a failed insert
        // leaves those rows in place.
        app.database->transaction([&](db::Connection& tx) {
            insert_record(tx, record, scope.caller().user().id);
            tx.query("DELETE FROM multipart_parts WHERE upload_id = $1", {upload_id});
        });
    } catch (const db::UniqueViolation&) {
        release();
        return fail(409, "A file with this key already exists");
    } catch (...) {
        release();
        throw;
    }
    // The multipart_uploads row stays until it expires, so that a retry can still find the
    // finished file through completed_file_id. Only the parts' leftovers and their places in the
    // registry go now.
    app.store->discard_upload(upload_id);
    placements()->forget(upload_id);
    return ok(file_reference(record));
}

} // namespace

void remove_expired_uploads(App& app) {
    // Deleting the rows first means that no request can still find an upload whose parts are being
    // discarded. Rows of completed uploads go the same way; their files are records of their own
    // and stay.
    for (const auto& row : app.database->query(
             "DELETE FROM multipart_uploads WHERE expires_at <= $1 RETURNING id", {now_iso()})) {
        app.store->discard_upload(row.text(0));
        placements()->forget(row.text(0));
    }
}

// Starting and completing go through Routes with access rules, while the part routes go straight
// to the router and are open to anyone. The handlers hold `app` by reference, so it must outlive
// the router.
void add_multipart_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    routes.add("POST", "/api/files/presigned-multipart-url",
               in_project(body("organisationId"), body("projectId"))
                   .or_organisation()
                   .by_key_kind(body("key"))
                   .writes(),
               [&app](http::Request& r, Scope& s) { return start_upload(app, r, s); });
    // Access is judged by the place and key stored with the upload, not by what the request says
    // about them. An unknown id yields no location and is answered with "Upload not found".
    Need completion =
        at_records(body("uploadId"),
                   [](db::Connection& c, const std::vector<std::string>& ids) {
                       std::vector<Location> out;
                       if (auto row = c.first("SELECT organisation_id, project_id, storage_key "
                                              "FROM multipart_uploads WHERE id = $1",
                                              {ids.front()})) {
                           out.push_back(
                               {row->text(0), row->text(1), std::string(key_kind(row->text(2)))});
                       }
                       return out;
                   })
            .missing_as("Upload not found")
            .by_stored_kind()
            .writes();
    routes.add("POST", "/api/files/complete-multipart-upload", completion,
               [&app](http::Request& r, Scope& s) { return complete_upload(app, r, s); });
    // The signed URL is the credential: browsers send parts without the session.
    auto& part = router.add("PUT", "/api/files/parts/{uploadId}/{partNumber}", anyone(),
                            [&app](http::Request& r) { return receive_part(app, r); });
    // Spooled bodies reach receive_part as a file, so a part of several gigabytes is not held in
    // memory.
    part.body_mode = http::BodyMode::spool;
    part.body_limit = part_limit_bytes;
    // Both hooks need only the headers: this one can refuse a part before its body is taken in,
    // and the placer decides where the bytes of an accepted one are written.
    part.precheck = [&app](const http::Request& r) { return check_part(app, r); };
    part.placer = [&app](const http::Request& r) { return place_part(app, r); };
    // Browsers send this preflight before a PUT from another origin and go on only if the answer
    // allows it. It carries no data of the upload, so the signature is not looked at.
    router.add("OPTIONS", "/api/files/parts/{uploadId}/{partNumber}", anyone(), [](http::Request&) {
        http::Response response;
        response.status = 204;
        allow_cross_origin(response);
        return response;
    });
}

} // namespace ostrel::files
