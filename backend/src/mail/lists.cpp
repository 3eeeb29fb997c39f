/*
 * Supplies the choices a mail form offers and fills in the standard ones. Entries of all three
 * kinds share the option_entries table, told apart by the strings of kind_name, and an empty
 * project_id marks an entry of the organisation. Reading goes through available, which lists_json
 * turns into JSON and offered uses to check a submitted id, so a form and its check follow the
 * same rule. The functions that write take the caller's transaction and leave committing to it.
 * The number code of a type is kept apart in mail_type_codes, where type_code looks it up.
 */
#include "mail/lists.hpp"

#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "documents/options.hpp"
#include "mail/validation.hpp"

namespace ostrel::mail {

namespace {

struct DefaultEntry {
    const char* name;
    const char* description;
    const char* style; // statuses: the badge; types: the number code
};

// The tables are built once and live as long as the program, so the returned reference stays
// valid. Their order matters: create_defaults numbers the entries by it.
const std::vector<DefaultEntry>& defaults_of(ListKind kind) {
    static const std::vector<DefaultEntry> types = {{"RFI", "Request for information", "RFI"},
                                                    {"Instruction", "Site instruction", "INS"},
                                                    {"Notice", "Formal notice", "NTC"},
                                                    {"Transmittal", "Issue of documents", "TRN"},
                                                    {"General", "General correspondence", "GEN"}};
    static const std::vector<DefaultEntry> statuses = {
        {"Open", "Awaiting action", "default"},
        {"Pending", "Waiting on another party", "outline"},
        {"Under Review", "Being reviewed", "outline"},
        {"Closed", "No further action", "secondary"}};
    static const std::vector<DefaultEntry> responses = {
        {"Approved", "Accepted as submitted", "default"},
        {"Rejected", "Not accepted", "default"},
        {"For Information", "No reply expected", "default"}};
    switch (kind) {
    case ListKind::type:
        return types;
    case ListKind::status:
        return statuses;
    case ListKind::response:
        return responses;
    }
    return types;
}

// The LEFT JOIN keeps a project's own entries, which need no activation row. An organisation entry
// without such a row has a null is_active, fails the comparison with 1 and is left out.
// Organisation entries come first, then position decides, with name and id settling ties.
constexpr const char* available_sql =
    "SELECT e.id, e.name, e.description, e.project_id, e.badge_style FROM option_entries e "
    "LEFT JOIN option_activations a ON a.entry_id = e.id AND a.project_id = $2 "
    "WHERE e.organisation_id = $1 AND e.kind = $3 "
    "AND (e.project_id = $2 OR (e.project_id = '' AND a.is_active = 1)) "
    "ORDER BY CASE WHEN e.project_id = '' THEN 0 ELSE 1 END, e.position, e.name, e.id";

} // namespace

// These strings are stored in the kind column and also written out in the queries and calls
// further down, so changing one here means changing it there and in the stored rows.
std::string_view kind_name(ListKind kind) {
    switch (kind) {
    case ListKind::type:
        return "mail_type";
    case ListKind::status:
        return "mail_status";
    case ListKind::response:
        return "mail_response";
    }
    return "";
}

std::vector<ListEntry> available(db::Connection& connection, std::string_view organisation_id,
                                 std::string_view project_id, ListKind kind) {
    std::vector<ListEntry> out;
    for (const auto& row :
         connection.query(available_sql, {organisation_id, project_id, kind_name(kind)})) {
        out.push_back(
            {row.text(0), row.text(1), row.optional_text(2), row.text(3).empty(), row.text(4)});
    }
    return out;
}

json::array lists_json(db::Connection& connection, const std::vector<ListEntry>& entries,
                       ListKind kind) {
    json::array out;
    for (const auto& entry : entries) {
        json::object item{{"id", entry.id},
                          {"name", entry.name},
                          {"description", nullable(entry.description)},
                          {"isOrgLevel", entry.organisation_level}};
        if (kind == ListKind::status) {
            item["mailStatusStyle"] = entry.style;
        }
        if (kind == ListKind::type) {
            // Runs one count for each type in the list, so the cost grows with the number of
            // types.
            item["customFieldCount"] = connection.scalar(
                "SELECT COUNT(*) FROM mail_custom_fields WHERE mail_type_id = $1", {entry.id});
        }
        out.push_back(std::move(item));
    }
    return out;
}

// Searches the same list the form is built from, so an id of another kind, of another project or
// of an entry not activated here gives nullopt, just like an unknown id.
std::optional<std::string> offered(db::Connection& connection, std::string_view id,
                                   std::string_view organisation_id, std::string_view project_id,
                                   ListKind kind) {
    for (const auto& entry : available(connection, organisation_id, project_id, kind)) {
        if (entry.id == id) {
            return entry.name;
        }
    }
    return std::nullopt;
}

// Locks the row of the level being filled before looking for names, so that two calls for the same
// level take turns and the second finds what the first inserted. The lock helps only while the
// caller's transaction stays open.
std::size_t create_defaults(db::Connection& tx, std::string_view organisation_id,
                            std::string_view project_id, ListKind kind) {
    if (project_id.empty()) {
        db::lock_row(tx, "organisations", organisation_id);
    } else {
        db::lock_row(tx, "projects", project_id);
    }
    std::size_t created = 0;
    int position = 0;
    for (const auto& entry : defaults_of(kind)) {
        // Counted before the skip, so each default keeps its place in the table: when "RFI" exists
        // already, "Instruction" is still inserted at position 2.
        ++position;
        // Names are compared without regard to case, so an existing "rfi" keeps the default "RFI"
        // from being added.
        if (tx.first("SELECT 1 FROM option_entries WHERE organisation_id = $1 AND project_id = $2 "
                     "AND kind = $3 AND LOWER(name) = LOWER($4)",
                     {organisation_id, project_id, kind_name(kind), entry.name})) {
            continue;
        }
        auto id = crypto::random_id();
        bool type = kind == ListKind::type;
        // For types the third column of the defaults holds the number code, not a badge. They get
        // the badge "default" here, and the code goes to mail_type_codes below.
        tx.query("INSERT INTO option_entries (id, organisation_id, project_id, kind, name, "
                 "description, position, badge_style, created_at) "
                 "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                 {id, organisation_id, project_id, kind_name(kind), entry.name, entry.description,
                  position, type ? "default" : entry.style, now_iso()});
        if (type) {
            tx.query("INSERT INTO mail_type_codes (entry_id, code) VALUES ($1, $2)",
                     {id, entry.style});
        }
        ++created;
    }
    return created;
}

std::size_t activate_organisation_entries(db::Connection& tx, std::string_view organisation_id,
                                          std::string_view project_id) {
    return documents::activate_organisation_entries_of(
        tx, organisation_id, project_id, {"mail_type", "mail_status", "mail_response"});
}

bool organisation_has_entries(db::Connection& connection, std::string_view organisation_id) {
    return connection
        .first("SELECT 1 FROM option_entries WHERE organisation_id = $1 AND project_id = '' "
               "AND kind IN ('mail_type', 'mail_status', 'mail_response')",
               {organisation_id})
        .has_value();
}

// The LEFT JOIN separates three cases: an unknown type gives "MAIL", a type without a stored code
// gets one derived from its name, and otherwise the stored code is used, such as "INS" for the
// default "Instruction".
std::string type_code(db::Connection& connection, std::string_view type_id) {
    auto row = connection.first("SELECT c.code, e.name FROM option_entries e "
                                "LEFT JOIN mail_type_codes c ON c.entry_id = e.id WHERE e.id = $1",
                                {type_id});
    if (!row) {
        return "MAIL";
    }
    return (*row)[0].is_null() ? type_code_of(row->text(1)) : row->text(0);
}

} // namespace ostrel::mail
