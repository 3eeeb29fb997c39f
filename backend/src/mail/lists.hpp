// The mail types, statuses and responses a project offers: option entries of the mail kinds,
// the organisation's activated for the project plus the project's own.
#pragma once

#include "core/db.hpp"
#include "core/json.hpp"

namespace ostrel::mail {

enum class ListKind { type, status, response };

std::string_view kind_name(ListKind kind); // as stored: "mail_type", …

struct ListEntry {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    bool organisation_level = false;
    std::string style;
};

std::vector<ListEntry> available(db::Connection& connection, std::string_view organisation_id,
                                 std::string_view project_id, ListKind kind);
// `isOrgLevel` and, for statuses, `mailStatusStyle`; types add `customFieldCount`.
json::array lists_json(db::Connection& connection, const std::vector<ListEntry>& entries,
                       ListKind kind);
// The entry's name when `id` is one the project offers now.
std::optional<std::string> offered(db::Connection& connection, std::string_view id,
                                   std::string_view organisation_id, std::string_view project_id,
                                   ListKind kind);

// The default entries of `kind` the level lacks (project_id "" for the organisation).
std::size_t create_defaults(db::Connection& tx, std::string_view organisation_id,
                            std::string_view project_id, ListKind kind);
std::size_t activate_organisation_entries(db::Connection& tx, std::string_view organisation_id,
                                          std::string_view project_id);
bool organisation_has_entries(db::Connection& connection, std::string_view organisation_id);

// The code a type adds to mail numbers.
std::string type_code(db::Connection& connection, std::string_view type_id);

} // namespace ostrel::mail
