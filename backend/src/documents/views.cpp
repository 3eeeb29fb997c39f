/*
 * Builds the JSON of the document screens from database rows. Lists are written straight into a
 * string: `read_listing` makes one pass over a sorted query, appends the rows, gathers the history
 * by number and notes where the current rows lie, and the two payload writers put these pieces in
 * place. Those positions hold only for the string the rows were written to. The detail screen and
 * the form are small, so they are built as JSON values from a loaded `Revision`, the detail screen
 * with further queries for names, people and mails.
 */
#include "documents/views.hpp"

#include "core/json_text.hpp"
#include "documents/options.hpp"

namespace ostrel::documents {

namespace {

// One query for every list screen; the derived fields are worked out from its rows.
constexpr const char* row_sql =
    "SELECT d.id, d.document_number, d.title, d.file_name, d.revision, d.revision_date, "
    "d.content_type, d.size, d.obsolete, d.created_by, d.created_at, d.modified_at, "
    "d.thumbnail_state, st.name, di.name, ty.name, u.first_name, u.last_name, u.email, "
    "u.avatar_url, d.author_organisation_user_id, ao.id, ao.name, "
    "CASE WHEN EXISTS (SELECT 1 FROM document_mail_references m WHERE m.document_id = d.id) "
    "THEN 1 ELSE 0 END, d.project_id "
    "FROM document_revisions d "
    "LEFT JOIN option_entries st ON st.id = d.status_id "
    "LEFT JOIN option_entries di ON di.id = d.discipline_id "
    "LEFT JOIN option_entries ty ON ty.id = d.type_id "
    "LEFT JOIN users u ON u.id = d.created_by "
    "LEFT JOIN organisations ao ON ao.id = d.author_organisation_id "
    "WHERE d.project_id = $1 AND d.state = $2 " OSTREL_VISIBLE_TO_VIEWER
    "ORDER BY d.document_number, d.register_sequence DESC, d.created_at DESC, d.id";

// When just one of the two names is set, joining them without a space gives that name alone: "Ada"
// and "" give "Ada", not "Ada ". The email stands in when both are empty.
std::string display_name(const std::string& first, const std::string& last,
                         const std::string& email) {
    if (!first.empty() && !last.empty()) {
        return first + " " + last;
    }
    if (!first.empty() || !last.empty()) {
        return first + last;
    }
    return email;
}

// The comparison is exact, so a content type with parameters or capitals does not count.
bool thumbnail_kind(std::string_view content_type) {
    return content_type == "image/jpeg" || content_type == "image/png" ||
           content_type == "image/gif" || content_type == "image/webp" ||
           content_type == "application/pdf";
}

// The view points into the row, so it must not outlive it; copy the text to keep it. A null, or a
// value that is not text, comes back as an empty view.
std::string_view text_at(const db::Row& row, std::size_t column) {
    const auto* text = std::get_if<std::string>(&row[column].data);
    return text ? std::string_view(*text) : std::string_view();
}

// Keeps null apart from empty text, which `text_at` alone would merge.
std::optional<std::string_view> optional_text_at(const db::Row& row, std::size_t column) {
    if (row[column].is_null()) {
        return std::nullopt;
    }
    return text_at(row, column);
}

// The column numbers are positions in the SELECT list of `row_sql`, counted from 0. A column
// inserted in the middle shifts those after it, here, in `append_history_entry` and in
// `read_listing`, so new ones belong at the end. Names from the LEFT JOINs are null when nothing
// matched and are written as empty text.
void append_row(std::string& out, const db::Row& row, bool older_revision) {
    auto content_type = text_at(row, 6);
    std::string author;
    json_text::ObjectWriter(author)
        .text("name", display_name(row.text(16), row.text(17), row.text(18)))
        .text("email", text_at(row, 18))
        .nullable_text("avatarUrl", optional_text_at(row, 19))
        .text("organisation", text_at(row, 22))
        .text("organisationUserId", text_at(row, 20))
        .close();
    // `author` is a finished object by now and goes in raw. `id` and `documentId` carry the same
    // value.
    json_text::ObjectWriter(out)
        .text("id", text_at(row, 0))
        .text("documentId", text_at(row, 0))
        .text("documentNumber", text_at(row, 1))
        .text("documentName", text_at(row, 2))
        .text("fileName", text_at(row, 3))
        .text("revision", text_at(row, 4))
        .nullable_text("revisionDate", optional_text_at(row, 5))
        .text("contentType", content_type)
        .number("size", row.integer(7))
        .number("obsolete", row.integer(8))
        .text("createdBy", text_at(row, 9))
        .text("dateCreated", text_at(row, 10))
        .text("dateModified", text_at(row, 11))
        .boolean("hasThumbnail", thumbnail_kind(content_type) && text_at(row, 12) == "ready")
        .text("status", text_at(row, 13))
        .text("discipline", text_at(row, 14))
        .text("type", text_at(row, 15))
        .raw("author", author)
        .text("organisation", text_at(row, 22))
        .text("organisationId", text_at(row, 21))
        .boolean("hasMail", row.flag(23))
        .text("projectId", text_at(row, 24))
        .boolean("isOlderRevision", older_revision)
        .close();
}

// Reads the same rows as `append_row`, so its column numbers follow `row_sql` too.
void append_history_entry(std::string& out, const db::Row& row) {
    json_text::ObjectWriter(out)
        .text("documentId", text_at(row, 0))
        .text("revision", text_at(row, 4))
        .nullable_text("revisionDate", optional_text_at(row, 5))
        .boolean("hasMail", row.flag(23))
        .close();
}

// Serialised here because the payloads are text and take their members as finished JSON.
std::string status_list(db::Connection& connection, std::string_view organisation_id,
                        std::string_view project_id) {
    return json::serialize(options_json(
        available_options(connection, organisation_id, project_id, OptionKind::status), true));
}

// What one pass over a project's revisions gives besides the rows' text: where the current
// rows sit in that text, and the history by number.
struct Listing {
    // Offset and length of each row, not views, because the string may move in memory while it
    // grows.
    std::vector<std::pair<std::size_t, std::size_t>> current_rows;
    std::string history = "{";
};

// The conditions and parameters match those of `row_sql`, so the count fits the rows to come. It
// only sizes the reservations; a count that is off costs memory or copying, not correctness.
std::size_t count_revisions(db::Connection& connection, std::string_view project_id,
                            std::string_view state, std::string_view viewer) {
    auto count = connection.first("SELECT COUNT(*) FROM document_revisions d WHERE "
                                  "d.project_id = $1 AND d.state = $2" OSTREL_VISIBLE_TO_VIEWER,
                                  {project_id, state, viewer});
    return count ? static_cast<std::size_t>(count->integer(0)) : 0;
}

// Which rows go into the rows' text, and whether the history is written too.
enum class RowsWritten { every, current, none };
// The defaults ask for everything, which is what the temporary documents' payload relies on.
struct ListingWanted {
    RowsWritten rows = RowsWritten::every;
    bool history = true;
};

// Appends the rows `wanted` asks for as a JSON array to `rows` (the payload itself, so that
// each row is written once).
Listing read_listing(std::string& rows, db::Connection& connection, std::string_view project_id,
                     std::string_view state, std::string_view viewer, ListingWanted wanted = {}) {
    Listing listing;
    // Generous room for the text about to be written: pages never written are never touched,
    // while growing by copying megabytes costs copies and page faults over all of them.
    constexpr std::size_t row_room = 1536;
    constexpr std::size_t history_room = 128;
    auto count = count_revisions(connection, project_id, state, viewer);
    // `rows` may already hold part of the payload, so the room is added to its present size. For
    // 10,000 revisions that is about 15 MB. The count covers older revisions too, so it is an
    // upper estimate when just the current rows are wanted.
    if (wanted.rows != RowsWritten::none) {
        rows.reserve(rows.size() + count * row_room);
    }
    if (wanted.history) {
        listing.history.reserve(count * history_room);
    }
    std::string previous_number;
    bool first_row = true;
    // The brackets are written even when no rows are wanted, so a caller after the history alone
    // must pass a string it can discard.
    rows += '[';
    // Rows arrive grouped by number, newest first: the first of each group is current, and
    // each group's history is written in one run.
    connection.for_each_row(row_sql, {project_id, state, viewer}, [&](const db::Row& row) {
        auto number = text_at(row, 1);
        // `first_row` is needed because `previous_number` starts out empty: a first row with an
        // empty number would otherwise pass for an older revision.
        bool is_current = first_row || number != previous_number;
        if (wanted.history) {
            if (is_current) {
                // A new number first closes the list of the one before. Rows A-1, A-1, A-2 give
                // {"A-1":[x,y],"A-2":[z]}, with the last list closed after the loop.
                listing.history += first_row ? "" : "],";
                json_text::append_string(listing.history, number);
                listing.history += ":[";
            } else {
                listing.history += ',';
            }
            append_history_entry(listing.history, row);
        }
        // Only the newest revision of a number can be shown. If it is obsolete, the number has no
        // current row; an older revision does not move up in its place.
        bool shown = is_current && row.integer(8) == 0;
        if (wanted.rows == RowsWritten::every || (wanted.rows == RowsWritten::current && shown)) {
            // Looks at the text instead of `first_row`, because the first row written need not be
            // the first one read when rows are filtered. A written row ends in a closing brace, so
            // a bracket here means that the array is still empty.
            if (rows.back() != '[') {
                rows += ',';
            }
            // Taken after the comma, so the noted stretch is the bare object and can be copied
            // into another array.
            auto row_start = rows.size();
            append_row(rows, row, !is_current);
            if (shown) {
                listing.current_rows.emplace_back(row_start, rows.size() - row_start);
            }
        }
        first_row = false;
        // `number` is a view into the current row, so the text is copied for the comparison with
        // the next one.
        previous_number.assign(number);
    });
    rows += ']';
    if (wanted.history) {
        // Without rows there is no open list to close and the history becomes {}.
        listing.history += first_row ? "}" : "]}";
    }
    return listing;
}

// `out` must not be empty, and its last character must be the object's opening brace or the end of
// the previous member. The brace is how the first member is recognised, and it gets no comma.
void append_key(std::string& out, std::string_view key) {
    if (out.back() != '{') {
        out += ',';
    }
    json_text::append_string(out, key);
    out += ':';
}

// `value` goes in unescaped, so it must already be JSON.
void append_member(std::string& out, std::string_view key, std::string_view value) {
    append_key(out, key);
    out += value;
}

// `rows` may be `out` itself: appending from itself is safe, the source is copied before any
// reallocation frees it.
void append_current_rows(std::string& out, const std::string& rows, const Listing& listing) {
    out += '[';
    for (std::size_t i = 0; i < listing.current_rows.size(); ++i) {
        out += i == 0 ? "" : ",";
        // Appending changes nothing before the old end, so the noted offsets stay right even while
        // `out` grows from its own text.
        out.append(rows, listing.current_rows[i].first, listing.current_rows[i].second);
    }
    out += ']';
}

json::object file_part(const Revision& r) {
    return {{"id", r.id},
            {"fileName", r.file_name},
            {"contentType", r.content_type},
            {"contentLength", r.size}};
}

// A missing id and an id without an entry both give an empty name. Each call with an id costs one
// query.
std::string option_name(db::Connection& connection, const std::optional<std::string>& id) {
    if (!id) {
        return {};
    }
    auto row = connection.first("SELECT name FROM option_entries WHERE id = $1", {*id});
    return row ? row->text(0) : std::string();
}

// Runs up to three queries for the names. The ids go out beside them as null when unset, while the
// names are then empty text.
json::object metadata_part(db::Connection& connection, const Revision& r) {
    return {{"registered", r.state == "registered" ? 1 : 0},
            {"state", r.state},
            {"documentNumber", r.document_number},
            {"title", r.title},
            {"type", option_name(connection, r.type_id)},
            {"typeId", nullable(r.type_id)},
            {"discipline", option_name(connection, r.discipline_id)},
            {"disciplineId", nullable(r.discipline_id)},
            {"status", option_name(connection, r.status_id)},
            {"statusId", nullable(r.status_id)},
            {"notes", r.notes},
            {"revision", r.revision},
            {"revisionDate", nullable(r.revision_date)},
            {"obsolete", r.obsolete ? 1 : 0},
            {"dateCreated", r.created_at},
            {"dateModified", r.modified_at}};
}

// An unknown user gives an empty object, unlike `organisation_part`, which answers null when it
// finds nothing.
json::object author_part(db::Connection& connection, const Revision& r) {
    auto row = connection.first(
        "SELECT first_name, last_name, email, avatar_url FROM users WHERE id = $1", {r.created_by});
    if (!row) {
        return {};
    }
    return {{"id", r.created_by},
            {"firstName", row->text(0)},
            {"lastName", row->text(1)},
            {"email", row->text(2)},
            {"avatarUrl", nullable(row->optional_text(3))},
            {"avatarStorageKey", nullptr}};
}

json::value organisation_part(db::Connection& connection, const std::optional<std::string>& id) {
    if (!id) {
        return nullptr;
    }
    auto row = connection.first("SELECT id, name FROM organisations WHERE id = $1", {*id});
    if (!row) {
        return nullptr;
    }
    return json::object{{"id", row->text(0)}, {"name", row->text(1)}};
}

// Runs several queries for one revision. `detail_payload` needs a record for the revision and for
// each entry of its history, so the cost grows with the number of revisions.
json::object revision_record(db::Connection& connection, const Revision& r) {
    return {{"document", file_part(r)},
            {"metadata", metadata_part(connection, r)},
            {"author", author_part(connection, r)},
            {"authorOrganisation", organisation_part(connection, r.author_organisation_id)},
            {"hasMail", has_mail(connection, r.id)}};
}

// The other revisions under the same number: the registered ones, and the revision itself
// whatever its state, newest first.
json::array sibling_revisions(db::Connection& connection, const Revision& revision,
                              std::string_view viewer) {
    // The visibility text starts with AND, so it has to follow a condition. It sits inside the
    // inner brackets and thus limits the registered revisions only; the revision itself comes in
    // by its id. Rows without a `register_sequence` sort first, then the highest sequence: none,
    // 7, 6.
    json::array out;
    for (const auto& row : connection.query(
             "SELECT d.id FROM document_revisions d WHERE d.project_id = $1 AND "
             "d.document_number = $2 AND ((d.state = 'registered'" OSTREL_VISIBLE_TO_VIEWER
             ") OR d.id = $4) "
             "ORDER BY CASE WHEN d.register_sequence IS NULL THEN 1 ELSE 0 END DESC, "
             "d.register_sequence DESC, d.created_at DESC, d.id",
             {revision.project_id, revision.document_number, viewer, revision.id})) {
        // A row whose revision cannot be loaded is left out of the list.
        if (auto sibling = load_revision(connection, row.text(0))) {
            out.push_back(revision_record(connection, *sibling));
        }
    }
    return out;
}

// The LEFT JOINs keep a mail in the list when its sender or organisation is not found. The joined
// id being null is the sign of that, and the member is then written as null instead of an object
// of empty fields.
json::array mail_references(db::Connection& connection, std::string_view id) {
    json::array out;
    for (const auto& row : connection.query(
             "SELECT m.mail_item_id, m.mail_number, m.subject, m.sent_at, u.id, u.first_name, "
             "u.last_name, u.email, u.avatar_url, o.id, o.name FROM document_mail_references m "
             "LEFT JOIN users u ON u.id = m.from_user_id "
             "LEFT JOIN organisations o ON o.id = m.from_organisation_id "
             "WHERE m.document_id = $1 ORDER BY m.sent_at DESC, m.mail_item_id",
             {id})) {
        json::value from_user = nullptr;
        if (!row[4].is_null()) {
            from_user = json::object{{"id", row.text(4)},
                                     {"firstName", row.text(5)},
                                     {"lastName", row.text(6)},
                                     {"email", row.text(7)},
                                     {"avatarUrl", nullable(row.optional_text(8))}};
        }
        json::value from_organisation = nullptr;
        if (!row[9].is_null()) {
            from_organisation = json::object{{"id", row.text(9)}, {"name", row.text(10)}};
        }
        out.push_back(json::object{{"mailItem", json::object{{"id", row.text(0)},
                                                             {"mailNumber", row.text(1)},
                                                             {"subject", row.text(2)},
                                                             {"dateCreated", row.text(3)}}},
                                   {"fromUser", std::move(from_user)},
                                   {"fromOrganisation", std::move(from_organisation)}});
    }
    return out;
}

} // namespace

// `unknown` is written only on failure. Naming a member twice does no harm.
std::optional<RegisterParts> parse_register_parts(std::string_view list, std::string& unknown) {
    if (list.empty()) {
        return RegisterParts{};
    }
    // A list that is not empty starts from nothing, unlike the defaults of the struct, and each
    // name switches its part on.
    RegisterParts parts{false, false, false, false};
    while (!list.empty()) {
        auto comma = list.find(',');
        auto name = list.substr(0, comma);
        // Without a comma, `substr` above has taken the whole rest, and the empty list ends the
        // loop. "data," is therefore accepted, while ",data" fails with an empty name in
        // `unknown`.
        list = comma == std::string_view::npos ? "" : list.substr(comma + 1);
        if (name == "allDocuments") {
            parts.all_documents = true;
        } else if (name == "data") {
            parts.data = true;
        } else if (name == "revisionHistory") {
            parts.revision_history = true;
        } else if (name == "documentStatuses") {
            parts.document_statuses = true;
        } else {
            unknown.assign(name);
            return std::nullopt;
        }
    }
    return parts;
}

void write_register_payload(std::string& out, db::Connection& connection,
                            std::string_view organisation_id, std::string_view project_id,
                            std::string_view viewer, const RegisterParts& parts) {
    // This brace has to come first, since `append_key` looks at the last character. With no parts
    // asked for, the result is {}.
    out += '{';
    // When every revision is written anyway, `data` is copied from that text by position, so one
    // pass over the query serves both members. The key goes in before `read_listing`, which
    // appends its array right behind it.
    if (parts.all_documents) {
        append_key(out, "allDocuments");
        auto listing = read_listing(out, connection, project_id, "registered", viewer,
                                    {RowsWritten::every, parts.revision_history});
        if (parts.data) {
            append_key(out, "data");
            append_current_rows(out, out, listing);
        }
        if (parts.revision_history) {
            append_member(out, "revisionHistory", listing.history);
        }
    } else if (parts.data || parts.revision_history) {
        // Without every revision, only the current rows are written, straight where they go.
        std::string unused;
        if (parts.data) {
            append_key(out, "data");
        }
        // When just the history is wanted, `unused` takes the empty array that `read_listing`
        // still writes, which would otherwise land in the payload.
        auto listing = read_listing(
            parts.data ? out : unused, connection, project_id, "registered", viewer,
            {parts.data ? RowsWritten::current : RowsWritten::none, parts.revision_history});
        // The history can be written only after the pass has ended. If it was not asked for,
        // `listing.history` is still a lone opening brace and must not be used.
        if (parts.revision_history) {
            append_member(out, "revisionHistory", listing.history);
        }
    }
    if (parts.document_statuses) {
        append_member(out, "documentStatuses",
                      status_list(connection, organisation_id, project_id));
    }
    out += '}';
}

void write_temporary_payload(std::string& out, db::Connection& connection,
                             std::string_view organisation_id, std::string_view project_id,
                             std::string_view viewer) {
    out += R"("data":)";
    // With the default `ListingWanted`, `data` holds every temporary revision, older and obsolete
    // ones included, unlike `data` in the register payload. The caller supplies the braces and any
    // comma before the first member.
    auto listing = read_listing(out, connection, project_id, "temporary", viewer);
    out += R"(,"revisionHistory":)";
    out += listing.history;
    out += R"(,"documentStatuses":)";
    out += status_list(connection, organisation_id, project_id);
}

// The revision appears twice, as `document` and again among `revisions`. The mail references are
// those of this revision alone, not of the others under its number.
json::object detail_payload(db::Connection& connection, const Revision& revision,
                            std::string_view viewer) {
    return {{"document", revision_record(connection, revision)},
            {"revisions", sibling_revisions(connection, revision, viewer)},
            {"mailReferences", mail_references(connection, revision.id)}};
}

// Needs no database: the form gets the ids of type, status and discipline, null when unset, and
// not their names. `registered` and `obsolete` go out as 1 or 0, as in `metadata_part`.
json::object form_data(const Revision& r) {
    return {{"id", r.id},
            {"documentId", r.id},
            {"documentNumber", r.document_number},
            {"title", r.title},
            {"typeId", nullable(r.type_id)},
            {"revision", r.revision},
            {"revisionDate", nullable(r.revision_date)},
            {"statusId", nullable(r.status_id)},
            {"disciplineId", nullable(r.discipline_id)},
            {"notes", r.notes},
            {"authorOrganisationId", nullable(r.author_organisation_id)},
            {"fileName", r.file_name},
            {"contentLength", r.size},
            {"contentType", r.content_type},
            {"registered", r.state == "registered" ? 1 : 0},
            {"state", r.state},
            {"obsolete", r.obsolete ? 1 : 0}};
}

} // namespace ostrel::documents
