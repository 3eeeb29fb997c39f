/*
 * Works out how much an organisation may still store, keeps the file records, and turns a record
 * into an HTTP response. Both allowance functions share one database sum, taken after locking the
 * organisation's row; allowance_left then also takes off the bytes held in app.spooling. A
 * record's id names its object in the store while its key is what clients ask for, so a read goes
 * from key to record, and from the record's organisation and id to a path.
 */
#include "files/records.hpp"

#include "app.hpp"
#include "core/clock.hpp"
#include "core/input_text.hpp"
#include "core/object_key.hpp"
#include "core/storage.hpp"
#include "files/spooling.hpp"

namespace ostrel::files {

namespace {

// The result goes inside a quoted header value, so control characters, quotes and backslashes
// become underscores: a"b.txt turns into a_b.txt. Bytes from 0x80 up pass through unchanged.
std::string header_safe_name(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        out.push_back(c < 0x20 || c == 0x7f || c == '"' || c == '\\' ? '_' : static_cast<char>(c));
    }
    return out.empty() ? "file" : out;
}

// Matches anywhere in the lower-cased type, so parameters do not matter and "image/svg+xml"
// counts. So does any type that merely contains "xml", such as the openxmlformats types of office
// documents.
bool active_content(std::string_view type) {
    auto lowered = http::lower(type);
    return lowered.find("html") != std::string::npos || lowered.find("svg") != std::string::npos ||
           lowered.find("xml") != std::string::npos ||
           lowered.find("javascript") != std::string::npos;
}

} // namespace

namespace {

std::uint64_t left_in_database(App& app, db::Connection& tx, std::string_view organisation_id,
                               std::string_view except_upload) {
    db::lock_row(tx, "organisations", organisation_id);
    auto row =
        tx.first("SELECT storage_allowance FROM organisations WHERE id = $1", {organisation_id});
    // An organisation with no allowance of its own gets the configured default.
    std::int64_t allowance = row && !(*row)[0].is_null()
                                 ? row->integer(0)
                                 : static_cast<std::int64_t>(app.config.storage_allowance);
    // An open upload counts with its full declared size before its bytes arrive. Once completed it
    // is left out here, because its file is then in the first sum.
    auto used =
        tx.scalar("SELECT COALESCE(SUM(size), 0) FROM files WHERE organisation_id = $1",
                  {organisation_id}) +
        tx.scalar(
            "SELECT COALESCE(SUM(file_size), 0) FROM multipart_uploads WHERE organisation_id = $1 "
            "AND completed_file_id IS NULL AND expires_at > $2 AND id <> $3",
            {organisation_id, now_iso(), except_upload});
    // Compared while still signed: with an allowance of 100 and 120 used, the difference of -20
    // would turn into a huge unsigned number.
    return used >= allowance ? 0 : static_cast<std::uint64_t>(allowance - used);
}

} // namespace

std::uint64_t allowance_left(App& app, db::Connection& tx, std::string_view organisation_id,
                             std::string_view except_upload) {
    auto left = left_in_database(app, tx, organisation_id, except_upload);
    auto receiving = app.spooling->held(organisation_id);
    // The held bytes can exceed what is left, since check_allowance lets reservations go past it
    // by framing_allowance; the result is then 0 instead of wrapping round.
    return left > receiving ? left - receiving : 0;
}

std::uint64_t stored_allowance_left(App& app, db::Connection& tx,
                                    std::string_view organisation_id) {
    return left_in_database(app, tx, organisation_id, "");
}

void insert_record(db::Connection& tx, const FileRecord& record, std::string_view user_id) {
    tx.query("INSERT INTO files (id, organisation_id, project_id, storage_key, file_name, "
             "content_type, size, "
             "uploaded_by, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
             {record.id, record.organisation_id, record.project_id, record.key, record.file_name,
              safe_content_type(record.content_type), record.size, user_id, now_iso()});
}

json::object file_reference(const FileRecord& record) {
    return {{"documentId", record.id},
            {"key", record.key},
            {"fileName", record.file_name},
            {"contentType", safe_content_type(record.content_type)},
            {"size", record.size}};
}

std::vector<Location> locate_files(db::Connection& connection, std::string_view key) {
    std::vector<Location> out;
    // A malformed key gives the same empty list as an unknown one, without a query.
    if (key_problem(key)) {
        return out;
    }
    for (const auto& row :
         connection.query("SELECT organisation_id, project_id FROM files WHERE storage_key = $1 "
                          "ORDER BY created_at DESC",
                          {key})) {
        out.push_back({row.text(0), row.text(1), std::string(key_kind(key))});
    }
    return out;
}

std::optional<FileRecord> record_at(db::Connection& connection, std::string_view key,
                                    std::string_view organisation_id) {
    auto row = connection.first(
        "SELECT id, organisation_id, project_id, storage_key, file_name, content_type, size "
        "FROM files WHERE storage_key = $1 AND organisation_id = $2",
        {key, organisation_id});
    if (!row) {
        return std::nullopt;
    }
    return FileRecord{row->text(0), row->text(1), row->text(2),   row->text(3),
                      row->text(4), row->text(5), row->integer(6)};
}

http::Response send_file(App& app, const FileRecord& record, const http::Request& request) {
    // A record whose object is not in the store is answered like a missing file.
    auto path = app.store->find(record.organisation_id, record.id);
    if (!path) {
        return fail(404, "File not found");
    }
    http::Response response;
    response.file = *path;
    response.set_header("Content-Type", safe_content_type(record.content_type));
    bool download = request.query_or("download") == "true";
    bool preview = request.query_or("preview") == "true";
    // download=true wins over preview=true. With neither, active content is sent as an attachment
    // and everything else inline.
    auto disposition =
        (download || (!preview && active_content(record.content_type))) ? "attachment" : "inline";
    response.set_header("Content-Disposition", std::string(disposition) + "; filename=\"" +
                                                   header_safe_name(record.file_name) + "\"");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Cache-Control", "private, no-cache");
    if (active_content(record.content_type)) {
        // Uploaded markup is shown, never run, on this origin.
        response.set_header("Content-Security-Policy", "sandbox");
    }
    return response;
}

} // namespace ostrel::files
