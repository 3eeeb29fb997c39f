// What the storage calls share: where a file may be written, the storage allowance, the
// file record and how a stored file is sent back.
#pragma once

#include "core/access.hpp"
#include "core/json.hpp"

namespace ostrel {
struct App;
}

namespace ostrel::files {

// The tenant a write lands in: the project's host organisation (and the project), or an
// organisation alone for organisation-wide files.
struct Destination {
    std::string organisation_id;
    std::string project_id; // "" for organisation files
};

struct Refusal {
    int status;
    std::string error;
};

using DestinationResult = std::variant<Destination, Refusal>;

// Checks the key and that the caller may write files of its kind to the named place.
DestinationResult writable_destination(Access& access, std::string_view key, std::string_view organisation_id,
                                       std::string_view project_id);

std::uint64_t allowance_left(App& app, db::Connection& tx, std::string_view organisation_id);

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

// The record for `key` that the caller may read (or write, for deletes); nullopt when
// there is none or it belongs to another tenant.
std::optional<FileRecord> readable_record(App& app, Access& access, std::string_view key, bool for_write);

http::Response send_file(App& app, const FileRecord& record, const http::Request& request);

} // namespace ostrel::files
