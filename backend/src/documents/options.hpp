// The document types, statuses and disciplines a project offers: its own entries and the
// organisation's entries activated for it.
#pragma once

#include "core/db.hpp"
#include "core/json.hpp"

#include <string_view>
#include <vector>

namespace ostrel::documents {

enum class OptionKind { type, status, discipline };

std::string_view kind_name(OptionKind kind); // as stored: "document_type", …
std::string_view list_name(OptionKind kind); // as sent: "documentTypes", …

struct OptionEntry {
    std::string id;
    std::string name;
    std::string level; // "organisation" or "project"
    std::string style;
    std::optional<std::string> description;
};

std::vector<OptionEntry> available_options(db::Connection& connection,
                                           std::string_view organisation_id,
                                           std::string_view project_id, OptionKind kind);
json::array options_json(const std::vector<OptionEntry>& entries, bool with_style = false);

// True when `id` is an entry of `kind` that the project's documents may carry (its own, or
// one of its host organisation's, active or not: a document keeps an entry that was since
// switched off).
bool option_usable(db::Connection& connection, std::string_view id,
                   std::string_view organisation_id, std::string_view project_id, OptionKind kind);
// The usable entry with this name (any case), preferring the project's active list.
std::optional<std::string> option_named(db::Connection& connection, std::string_view name,
                                        std::string_view organisation_id,
                                        std::string_view project_id, OptionKind kind);

// Creates the default entries of `kind` that the level does not hold yet (project_id ""
// for the organisation level) and returns those created.
std::vector<OptionEntry> create_defaults(db::Connection& tx, std::string_view organisation_id,
                                         std::string_view project_id, OptionKind kind);
// Switches every organisation-level entry of `kinds` on for the project; returns how many.
std::size_t activate_organisation_entries_of(db::Connection& tx, std::string_view organisation_id,
                                             std::string_view project_id,
                                             const std::vector<std::string_view>& kinds);
// Switches every organisation-level document entry on for the project; returns how many.
std::size_t activate_organisation_entries(db::Connection& tx, std::string_view organisation_id,
                                          std::string_view project_id);

bool has_document_settings(db::Connection& connection, std::string_view organisation_id,
                           std::string_view project_id);
bool has_organisation_templates(db::Connection& connection, std::string_view organisation_id);

} // namespace ostrel::documents
