/*
 * Maps rows of document_revisions to Revision and back, and holds the SQL that moves a revision
 * through its life. A row starts as provisional, may be parked as temporary, and can be registered
 * from either state, which gives it a sequence number within its project. Callers load a revision
 * first and pass it to the register, park and delete functions, which act on the state and ids it
 * carries. Metadata edits go through one UPDATE built from the fields that are set. Deleting a row
 * leaves a record of it in a second table.
 */
#include "documents/revisions.hpp"

#include "core/clock.hpp"
#include "core/http.hpp"

namespace ostrel::documents {

namespace {

// The order is a contract with read_revision, which reads by position: id is 0 and
// uploader_organisation_id is 24. A column added in the middle shifts every index after it.
constexpr const char* revision_columns =
    "id, organisation_id, project_id, storage_key, file_name, content_type, size, "
    "document_number, title, revision, revision_date, type_id, status_id, discipline_id, notes, "
    "state, obsolete, created_by, author_organisation_user_id, author_organisation_id, "
    "page_count, thumbnail_state, created_at, modified_at, uploader_organisation_id";

Revision read_revision(const db::Row& row) {
    Revision r;
    r.id = row.text(0);
    r.organisation_id = row.text(1);
    r.project_id = row.text(2);
    r.storage_key = row.text(3);
    r.file_name = row.text(4);
    r.content_type = row.text(5);
    r.size = row.integer(6);
    r.document_number = row.text(7);
    r.title = row.text(8);
    r.revision = row.text(9);
    r.revision_date = row.optional_text(10);
    r.type_id = row.optional_text(11);
    r.status_id = row.optional_text(12);
    r.discipline_id = row.optional_text(13);
    r.notes = row.text(14);
    r.state = row.text(15);
    r.obsolete = row.flag(16);
    r.created_by = row.text(17);
    r.author_organisation_user_id = row.optional_text(18);
    r.author_organisation_id = row.optional_text(19);
    // Stays unset while the column is null, so a page count not yet known differs from a count of
    // 0.
    if (!row[20].is_null()) {
        r.page_count = row.integer(20);
    }
    r.thumbnail_state = row.text(21);
    r.created_at = row.text(22);
    r.modified_at = row.text(23);
    r.uploader_organisation_id = row.text(24);
    return r;
}

// "" clears a nullable column.
db::Value nullable_value(const std::string& text) {
    return text.empty() ? db::Value() : db::Value(text);
}

} // namespace

// Either sign is enough, whatever the letter case: "Plan.PDF" sent as application/octet-stream
// counts. The content is not looked at, so a true answer doesn't mean the file can be read as a
// PDF.
bool Revision::is_pdf() const {
    auto name = http::lower(file_name);
    return http::lower(content_type) == "application/pdf" || name.ends_with(".pdf");
}

std::optional<Revision> load_revision(db::Connection& connection, std::string_view id) {
    static const std::string sql =
        std::string("SELECT ") + revision_columns + " FROM document_revisions WHERE id = $1";
    auto row = connection.first(sql, {id});
    if (!row) {
        return std::nullopt;
    }
    return read_revision(*row);
}

// The state is written as 'provisional' whatever r.state holds, and $19 fills both created_at and
// modified_at, so the two start equal. Obsolete, page_count and thumbnail_state are not listed and
// take the table's defaults.
void insert_revision(db::Connection& tx, const Revision& r) {
    tx.query("INSERT INTO document_revisions (id, organisation_id, project_id, storage_key, "
             "file_name, content_type, size, document_number, title, revision, revision_date, "
             "type_id, status_id, discipline_id, notes, state, created_by, "
             "author_organisation_user_id, author_organisation_id, created_at, modified_at, "
             "uploader_organisation_id) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
             "'provisional', $16, $17, $18, $19, $19, $20)",
             {r.id,
              r.organisation_id,
              r.project_id,
              r.storage_key,
              r.file_name,
              r.content_type,
              r.size,
              r.document_number,
              r.title,
              r.revision,
              r.revision_date,
              r.type_id,
              r.status_id,
              r.discipline_id,
              r.notes,
              r.created_by,
              r.author_organisation_user_id,
              r.author_organisation_id,
              now_iso(),
              r.uploader_organisation_id});
}

// A field set to "" counts as a change, because it may be there to clear a column.
bool MetadataChange::empty() const {
    return !document_number && !title && !type_id && !revision && !revision_date && !status_id &&
           !discipline_id && !notes && !author_organisation_id;
}

// Builds the UPDATE from the set fields. With title "Slab" and type_id "", the SET list becomes
// "modified_at = $2, title = $3, type_id = $4", and the last two values bound are "Slab" and null.
void apply_change(db::Connection& tx, std::string_view id, const MetadataChange& change) {
    // Column names come from this fixed table only; values are always bound.
    const std::pair<const char*, const std::optional<std::string>*> columns[] = {
        {"document_number", &change.document_number},
        {"title", &change.title},
        {"type_id", &change.type_id},
        {"revision", &change.revision},
        {"revision_date", &change.revision_date},
        {"status_id", &change.status_id},
        {"discipline_id", &change.discipline_id},
        {"notes", &change.notes},
        {"author_organisation_id", &change.author_organisation_id},
    };
    // Having modified_at first keeps the SET list valid when no field is set, and lets each later
    // column start with a comma.
    std::string sql = "UPDATE document_revisions SET modified_at = $2";
    db::Params params{id, now_iso()};
    for (const auto& [column, value] : columns) {
        if (!*value) {
            continue;
        }
        // For these columns "" is stored as null. The other texts, such as title and notes, store
        // "" as it is.
        bool nullable = std::string_view(column).ends_with("_id") ||
                        std::string_view(column) == "revision_date";
        params.push_back(nullable ? nullable_value(**value) : db::Value(**value));
        // The value was pushed just before, so the size of params is its placeholder number: 3 for
        // the first column, after the id and the time.
        sql += std::string(", ") + column + " = $" + std::to_string(params.size());
    }
    tx.query(sql + " WHERE id = $1", params);
}

void register_revision(db::Connection& tx, const Revision& revision) {
    if (revision.state == "registered") {
        return;
    }
    // Locking the project row makes registrations in one project take turns. Without it, two
    // transactions could read the same maximum and hand out the same number. The lock has to come
    // before the SELECT.
    db::lock_row(tx, "projects", revision.project_id);
    // The first registration in a project gets 1, as COALESCE turns the missing maximum into 0;
    // after a highest value of 7 the next is 8.
    auto next = tx.scalar("SELECT COALESCE(MAX(register_sequence), 0) + 1 FROM "
                          "document_revisions WHERE project_id = $1",
                          {revision.project_id});
    tx.query("UPDATE document_revisions SET state = 'registered', register_sequence = $2, "
             "modified_at = $3 WHERE id = $1",
             {revision.id, next, now_iso()});
}

// Does nothing, without an error, for a revision that is already temporary or registered.
void park_revision(db::Connection& tx, const Revision& revision) {
    if (revision.state != "provisional") {
        return;
    }
    tx.query("UPDATE document_revisions SET state = 'temporary', modified_at = $2 WHERE id = $1",
             {revision.id, now_iso()});
}

// Sets the flag and leaves the state alone, so a registered revision stays registered while
// obsolete.
void mark_obsolete(db::Connection& tx, std::string_view id) {
    tx.query("UPDATE document_revisions SET obsolete = 1, modified_at = $2 WHERE id = $1",
             {id, now_iso()});
}

bool has_mail(db::Connection& connection, std::string_view id) {
    return connection.first("SELECT 1 FROM document_mail_references WHERE document_id = $1", {id})
        .has_value();
}

// The second table is filled from the loaded revision, since the row itself is gone by then. If
// the id is already recorded there, ON CONFLICT keeps the first record. Both statements belong in
// one transaction, or a failure between them would lose the trace.
void delete_revision(db::Connection& tx, const Revision& revision) {
    tx.query("DELETE FROM document_revisions WHERE id = $1", {revision.id});
    tx.query("INSERT INTO deleted_document_revisions (id, organisation_id, project_id, created_by, "
             "state, deleted_at) VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (id) DO NOTHING",
             {revision.id, revision.organisation_id, revision.project_id, revision.created_by,
              revision.state, now_iso()});
}

// Leaves modified_at alone: the count is derived from the file and is not an edit.
void remember_page_count(db::Connection& connection, std::string_view id, std::int64_t count) {
    connection.query("UPDATE document_revisions SET page_count = $2 WHERE id = $1", {id, count});
}

} // namespace ostrel::documents
