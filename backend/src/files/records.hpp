// What the storage calls share: the storage allowance, the file record, where records live
// for the access check, and how a stored file is sent back. Who may read or write which kind
// of file is declared on the routes (core/object_key.hpp has the kinds' rights).
#pragma once

#include "core/access.hpp"
#include "core/json.hpp"
#include "core/need.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::files {

struct Refusal {
    int status;
    std::string error;
};

// What the organisation may still store: its allowance less its files, the declared sizes of
// its open multipart uploads (except `except_upload`, the one being completed) and the bytes
// single uploads are receiving. Locks the organisation's row, so concurrent checks in other
// transactions wait for this one.
std::uint64_t allowance_left(App& app, db::Connection& tx, std::string_view organisation_id,
                             std::string_view except_upload = "");
// The same without the uploads being received: what reservations for them are made against.
std::uint64_t stored_allowance_left(App& app, db::Connection& tx, std::string_view organisation_id);

struct FileRecord {
    std::string id;
    std::string organisation_id;
    std::string project_id;
    std::string key;
    std::string file_name;
    std::string content_type;
    std::int64_t size = 0;
};

// Inserts the record; throws db::UniqueViolation when the key is taken in that tenant.
void insert_record(db::Connection& tx, const FileRecord& record, std::string_view user_id);
json::object file_reference(const FileRecord& record);

// The records stored under `key` (one per tenant at most), newest first, for the access check.
std::vector<Location> locate_files(db::Connection& connection, std::string_view key);
std::optional<FileRecord> record_at(db::Connection& connection, std::string_view key,
                                    std::string_view organisation_id);

http::Response send_file(App& app, const FileRecord& record, const http::Request& request);

} // namespace ostrel::files
