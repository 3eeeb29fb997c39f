#include "documents/views.hpp"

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
    "WHERE d.project_id = $1 AND d.state = $2 "
    "ORDER BY d.document_number, d.register_sequence DESC, d.created_at DESC, d.id";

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

bool thumbnail_kind(std::string_view content_type) {
    return content_type == "image/jpeg" || content_type == "image/png" ||
           content_type == "image/gif" || content_type == "image/webp" ||
           content_type == "application/pdf";
}

json::object row_json(const db::Row& row, const json::storage_ptr& storage) {
    auto name = display_name(row.text(16), row.text(17), row.text(18));
    json::object author({{"name", name},
                         {"email", row.text(18)},
                         {"avatarUrl", nullable(row.optional_text(19))},
                         {"organisation", row.text(22)},
                         {"organisationUserId", row.text(20)}},
                        storage);
    auto content_type = row.text(6);
    return json::object({{"id", row.text(0)},
                         {"documentId", row.text(0)},
                         {"documentNumber", row.text(1)},
                         {"documentName", row.text(2)},
                         {"fileName", row.text(3)},
                         {"revision", row.text(4)},
                         {"revisionDate", nullable(row.optional_text(5))},
                         {"contentType", content_type},
                         {"size", row.integer(7)},
                         {"obsolete", row.integer(8)},
                         {"createdBy", row.text(9)},
                         {"dateCreated", row.text(10)},
                         {"dateModified", row.text(11)},
                         {"hasThumbnail", thumbnail_kind(content_type) && row.text(12) == "ready"},
                         {"status", row.text(13)},
                         {"discipline", row.text(14)},
                         {"type", row.text(15)},
                         {"author", std::move(author)},
                         {"organisation", row.text(22)},
                         {"organisationId", row.text(21)},
                         {"hasMail", row.flag(23)},
                         {"projectId", row.text(24)},
                         {"isOlderRevision", false}},
                        storage);
}

json::object history_entry(const json::object& row, const json::storage_ptr& storage) {
    return json::object({{"documentId", row.at("id")},
                         {"revision", row.at("revision")},
                         {"revisionDate", row.at("revisionDate")},
                         {"hasMail", row.at("hasMail")}},
                        storage);
}

json::array status_list(db::Connection& connection, std::string_view organisation_id,
                        std::string_view project_id) {
    return options_json(
        available_options(connection, organisation_id, project_id, OptionKind::status), true);
}

// Rows arrive grouped by number, newest first: the first of each group is current.
struct Listing {
    explicit Listing(const json::storage_ptr& storage)
        : all(storage), current(storage), history(storage) {}
    json::array all;
    json::array current;
    json::object history;
};

Listing list_rows(db::Connection& connection, std::string_view project_id, std::string_view state,
                  const json::storage_ptr& storage) {
    Listing out(storage);
    std::string previous_number;
    bool first_row = true;
    for (const auto& row : connection.query(row_sql, {project_id, state})) {
        auto item = row_json(row, storage);
        auto number = row.text(1);
        bool is_current = first_row || number != previous_number;
        first_row = false;
        previous_number = number;
        item["isOlderRevision"] = !is_current;
        auto slot = out.history.find(number);
        if (slot == out.history.end()) {
            slot = out.history.emplace(number, json::array(storage)).first;
        }
        slot->value().as_array().push_back(history_entry(item, storage));
        if (is_current && item.at("obsolete").as_int64() == 0) {
            out.current.push_back(item);
        }
        out.all.push_back(std::move(item));
    }
    return out;
}

json::object file_part(const Revision& r) {
    return {{"id", r.id},
            {"fileName", r.file_name},
            {"contentType", r.content_type},
            {"contentLength", r.size}};
}

std::string option_name(db::Connection& connection, const std::optional<std::string>& id) {
    if (!id) {
        return {};
    }
    auto row = connection.first("SELECT name FROM option_entries WHERE id = $1", {*id});
    return row ? row->text(0) : std::string();
}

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

json::object revision_record(db::Connection& connection, const Revision& r) {
    return {{"document", file_part(r)},
            {"metadata", metadata_part(connection, r)},
            {"author", author_part(connection, r)},
            {"authorOrganisation", organisation_part(connection, r.author_organisation_id)},
            {"hasMail", has_mail(connection, r.id)}};
}

// The other revisions under the same number: the registered ones, and the revision itself
// whatever its state, newest first.
json::array sibling_revisions(db::Connection& connection, const Revision& revision) {
    json::array out;
    for (const auto& row : connection.query(
             "SELECT id FROM document_revisions WHERE project_id = $1 AND document_number = $2 "
             "AND (state = 'registered' OR id = $3) "
             "ORDER BY CASE WHEN register_sequence IS NULL THEN 1 ELSE 0 END DESC, "
             "register_sequence DESC, created_at DESC, id",
             {revision.project_id, revision.document_number, revision.id})) {
        if (auto sibling = load_revision(connection, row.text(0))) {
            out.push_back(revision_record(connection, *sibling));
        }
    }
    return out;
}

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

json::object register_payload(db::Connection& connection, std::string_view organisation_id,
                              std::string_view project_id, const json::storage_ptr& storage) {
    auto listing = list_rows(connection, project_id, "registered", storage);
    json::object out(storage);
    out["data"] = std::move(listing.current);
    out["allDocuments"] = std::move(listing.all);
    out["revisionHistory"] = std::move(listing.history);
    out["documentStatuses"] = status_list(connection, organisation_id, project_id);
    return out;
}

json::object temporary_payload(db::Connection& connection, std::string_view organisation_id,
                               std::string_view project_id, const json::storage_ptr& storage) {
    auto listing = list_rows(connection, project_id, "temporary", storage);
    json::object out(storage);
    out["data"] = std::move(listing.all);
    out["revisionHistory"] = std::move(listing.history);
    out["documentStatuses"] = status_list(connection, organisation_id, project_id);
    return out;
}

json::object detail_payload(db::Connection& connection, const Revision& revision) {
    return {{"document", revision_record(connection, revision)},
            {"revisions", sibling_revisions(connection, revision)},
            {"mailReferences", mail_references(connection, revision.id)}};
}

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
