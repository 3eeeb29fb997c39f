/*
 * Reads, creates and activates the option entries kept in option_entries. A row with an empty
 * project_id belongs to the organisation and reaches a project's list only through an active row
 * in option_activations; a project's own rows show up directly. Creating organisation defaults
 * thus changes no project's list until activate_organisation_entries has run for that project.
 * Name lookup and the settings check build on available_options, while option_usable queries the
 * table itself and ignores activation. The functions that write expect the caller to hold a
 * transaction.
 */
#include "documents/options.hpp"

#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/http.hpp"

namespace ostrel::documents {

namespace {

struct DefaultEntry {
    const char* name;
    const char* style;
};

// The order within a list is stored as the entry's position, counted from 1, so "Approved" gets 2.
// The lists are static, so the returned reference stays valid for the life of the program.
const std::vector<DefaultEntry>& defaults_of(OptionKind kind) {
    static const std::vector<DefaultEntry> types = {
        {"Drawing", "default"}, {"Specification", "default"}, {"Report", "default"},
        {"Model", "default"},   {"Schedule", "default"},      {"Correspondence", "default"}};
    static const std::vector<DefaultEntry> statuses = {{"For Review", "warning"},
                                                       {"Approved", "success"},
                                                       {"For Construction", "default"},
                                                       {"For Information", "secondary"},
                                                       {"Rejected", "destructive"}};
    static const std::vector<DefaultEntry> disciplines = {
        {"General", "default"},   {"Architecture", "default"}, {"Structural", "default"},
        {"Civil", "default"},     {"Mechanical", "default"},   {"Electrical", "default"},
        {"Hydraulic", "default"}, {"Fire", "default"},         {"Landscape", "default"}};
    switch (kind) {
    case OptionKind::type:
        return types;
    case OptionKind::status:
        return statuses;
    case OptionKind::discipline:
        return disciplines;
    }
    return types;
}

// The project test sits in the join condition so that activations for other projects neither match
// nor duplicate an entry. Where no activation exists, is_active is NULL and the organisation's
// entry drops out, while the project's own entries pass without one. Organisation entries come
// first, and the id settles ties in position and name.
constexpr const char* available_sql =
    "SELECT e.id, e.name, e.project_id, e.badge_style, e.description FROM option_entries e "
    "LEFT JOIN option_activations a ON a.entry_id = e.id AND a.project_id = $2 "
    "WHERE e.organisation_id = $1 AND e.kind = $3 "
    "AND (e.project_id = $2 OR (e.project_id = '' AND a.is_active = 1)) "
    "ORDER BY CASE WHEN e.project_id = '' THEN 0 ELSE 1 END, e.position, e.name, e.id";

// Relies on the column order of available_sql. The stored level is just an empty or filled
// project_id, turned into a word here.
OptionEntry read_entry(const db::Row& row) {
    return {row.text(0), row.text(1), row.text(2).empty() ? "organisation" : "project", row.text(3),
            row.optional_text(4)};
}

} // namespace

// These strings are stored in the rows, so changing one detaches the existing entries.
// activate_organisation_entries and has_organisation_templates repeat them as literals and have to
// change along with them.
std::string_view kind_name(OptionKind kind) {
    switch (kind) {
    case OptionKind::type:
        return "document_type";
    case OptionKind::status:
        return "document_status";
    case OptionKind::discipline:
        return "document_discipline";
    }
    return "";
}

std::string_view list_name(OptionKind kind) {
    switch (kind) {
    case OptionKind::type:
        return "documentTypes";
    case OptionKind::status:
        return "documentStatuses";
    case OptionKind::discipline:
        return "documentDisciplines";
    }
    return "";
}

// With an empty project_id the first branch of the query matches every organisation-level entry,
// activated or not.
std::vector<OptionEntry> available_options(db::Connection& connection,
                                           std::string_view organisation_id,
                                           std::string_view project_id, OptionKind kind) {
    std::vector<OptionEntry> out;
    for (const auto& row :
         connection.query(available_sql, {organisation_id, project_id, kind_name(kind)})) {
        out.push_back(read_entry(row));
    }
    return out;
}

json::array options_json(const std::vector<OptionEntry>& entries, bool with_style) {
    json::array out;
    for (const auto& entry : entries) {
        json::object item{{"id", entry.id},
                          {"name", entry.name},
                          {"level", entry.level},
                          {"description", nullable(entry.description)}};
        // Without with_style the key is absent altogether, not sent empty.
        if (with_style) {
            item["documentStatusStyle"] = entry.style;
        }
        out.push_back(std::move(item));
    }
    return out;
}

// The organisation condition stops an id from another organisation from matching. Here $3 is the
// kind and $4 the project, the reverse of available_sql, which matters when copying the
// parameters.
bool option_usable(db::Connection& connection, std::string_view id,
                   std::string_view organisation_id, std::string_view project_id, OptionKind kind) {
    return connection
        .first("SELECT 1 FROM option_entries WHERE id = $1 AND organisation_id = $2 AND kind = $3 "
               "AND (project_id = $4 OR project_id = '')",
               {id, organisation_id, kind_name(kind), project_id})
        .has_value();
}

// Compares lowercased names, so "for review" finds "For Review". The first match in list order
// wins: if an active organisation entry and a project entry share a name, the organisation's id is
// returned.
std::optional<std::string> option_named(db::Connection& connection, std::string_view name,
                                        std::string_view organisation_id,
                                        std::string_view project_id, OptionKind kind) {
    auto wanted = http::lower(name);
    for (const auto& entry : available_options(connection, organisation_id, project_id, kind)) {
        if (http::lower(entry.name) == wanted) {
            return entry.id;
        }
    }
    return std::nullopt;
}

std::vector<OptionEntry> create_defaults(db::Connection& tx, std::string_view organisation_id,
                                         std::string_view project_id, OptionKind kind) {
    std::vector<OptionEntry> created;
    // The lock on the owning row comes before any check. Without it, two simultaneous calls could
    // both find a name missing and both insert it.
    if (project_id.empty()) {
        db::lock_row(tx, "organisations", organisation_id);
    } else {
        db::lock_row(tx, "projects", project_id);
    }
    int position = 0;
    for (const auto& entry : defaults_of(kind)) {
        // Counted before the check, so a skipped entry still uses up its number. If a project
        // already has "Drawing", the other five types are created with positions 2 to 6.
        ++position;
        // Looks only at the exact level being filled: an organisation's "Report" does not keep a
        // project from getting its own. Case is ignored, so an existing "report" at that level
        // does.
        bool present =
            tx.first("SELECT 1 FROM option_entries WHERE organisation_id = $1 AND project_id = $2 "
                     "AND kind = $3 AND LOWER(name) = LOWER($4)",
                     {organisation_id, project_id, kind_name(kind), entry.name})
                .has_value();
        if (present) {
            continue;
        }
        OptionEntry made{crypto::random_id(), entry.name,
                         project_id.empty() ? "organisation" : "project", entry.style,
                         std::nullopt};
        // For the organisation level this stores an empty string as project_id, not NULL; the
        // queries in this file compare with ''.
        tx.query("INSERT INTO option_entries (id, organisation_id, project_id, kind, name, "
                 "position, badge_style, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                 {made.id, organisation_id, project_id, kind_name(kind), made.name, position,
                  made.style, now_iso()});
        created.push_back(std::move(made));
    }
    return created;
}

std::size_t activate_organisation_entries_of(db::Connection& tx, std::string_view organisation_id,
                                             std::string_view project_id,
                                             const std::vector<std::string_view>& kinds) {
    std::string sql = "SELECT id FROM option_entries WHERE organisation_id = $1 AND "
                      "project_id = '' AND kind IN (";
    db::Params params{organisation_id};
    for (std::string_view kind : kinds) {
        params.emplace_back(kind);
        // The organisation id is already $1, so the size after adding a kind is that kind's
        // placeholder number. Two kinds give "IN ($2, $3)", the comma starting with the second.
        sql += (params.size() > 2 ? ", $" : "$") + std::to_string(params.size());
    }
    sql += ")";
    auto rows = tx.query(sql, params);
    // The upsert turns an existing inactive row back on, so running this again also undoes any
    // switching off done for the project since.
    for (const auto& row : rows) {
        tx.query(
            "INSERT INTO option_activations (entry_id, project_id, is_active) "
            "VALUES ($1, $2, 1) ON CONFLICT (entry_id, project_id) DO UPDATE SET is_active = 1",
            {row.text(0), project_id});
    }
    return rows.size();
}

std::size_t activate_organisation_entries(db::Connection& tx, std::string_view organisation_id,
                                          std::string_view project_id) {
    return activate_organisation_entries_of(
        tx, organisation_id, project_id,
        {"document_type", "document_status", "document_discipline"});
}

// Needs at least one active type and one active status; disciplines don't count. The second query
// is skipped when there are no types.
bool has_document_settings(db::Connection& connection, std::string_view organisation_id,
                           std::string_view project_id) {
    return !available_options(connection, organisation_id, project_id, OptionKind::type).empty() &&
           !available_options(connection, organisation_id, project_id, OptionKind::status).empty();
}

// Here one type or one status is enough, whether or not any project has activated it.
bool has_organisation_templates(db::Connection& connection, std::string_view organisation_id) {
    return connection
        .first("SELECT 1 FROM option_entries WHERE organisation_id = $1 AND project_id = '' AND "
               "kind IN ('document_type', 'document_status')",
               {organisation_id})
        .has_value();
}

} // namespace ostrel::documents
