// The stored document revision and the writes on it. Every function takes the connection
// of the caller's transaction.
#pragma once

#include "core/db.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ostrel::documents {

struct Revision {
    std::string id;
    std::string organisation_id;
    std::string project_id;
    std::string storage_key;
    std::string file_name;
    std::string content_type;
    std::int64_t size = 0;
    std::string document_number;
    std::string title;
    std::string revision;
    std::optional<std::string> revision_date;
    std::optional<std::string> type_id;
    std::optional<std::string> status_id;
    std::optional<std::string> discipline_id;
    std::string notes;
    std::string state; // provisional, temporary or registered
    bool obsolete = false;
    std::string created_by;
    std::optional<std::string> author_organisation_user_id;
    std::optional<std::string> author_organisation_id;
    std::string uploader_organisation_id; // who may see it before it is sent (see README)
    std::optional<std::int64_t> page_count;
    std::string thumbnail_state;
    std::string created_at;
    std::string modified_at;

    bool is_pdf() const;
};

std::optional<Revision> load_revision(db::Connection& connection, std::string_view id);
void insert_revision(db::Connection& tx, const Revision& revision);

// A change of the editable metadata: only the fields that are set are written. An id field
// or the date holding "" is cleared.
struct MetadataChange {
    std::optional<std::string> document_number;
    std::optional<std::string> title;
    std::optional<std::string> type_id;
    std::optional<std::string> revision;
    std::optional<std::string> revision_date;
    std::optional<std::string> status_id;
    std::optional<std::string> discipline_id;
    std::optional<std::string> notes;
    std::optional<std::string> author_organisation_id;

    bool empty() const;
};

void apply_change(db::Connection& tx, std::string_view id, const MetadataChange& change);

// Moves a revision into the register (after every revision registered before it); one that
// is already registered keeps its place.
void register_revision(db::Connection& tx, const Revision& revision);
// Parks a provisional revision; registered ones stay in the register.
void park_revision(db::Connection& tx, const Revision& revision);
void mark_obsolete(db::Connection& tx, std::string_view id);
bool has_mail(db::Connection& connection, std::string_view id);
// Removes the revision and remembers where it was (a second delete then succeeds).
void delete_revision(db::Connection& tx, const Revision& revision);
void remember_page_count(db::Connection& connection, std::string_view id, std::int64_t count);

} // namespace ostrel::documents
