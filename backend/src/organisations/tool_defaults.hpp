// Each tool's option lists: seeding an organisation's defaults and copying the organisation's
// lists into a project. A tool names its kinds here once (register_tool) and both calls
// (`tool-defaults`, `activate-templates`) run every tool in one transaction.
#pragma once

#include "core/db.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::organisations {

struct ToolLists {
    std::string name; // for logs: "documents", "mail", …
    // The option kinds the tool keeps, as stored: "document_type", "mail_status", …
    std::vector<std::string_view> kinds;
    // Creates the organisation-level default entries of one of `kinds`.
    std::function<void(db::Connection& tx, std::string_view organisation_id, std::string_view kind)>
        seed;
};

// At start-up, before requests are served.
void register_tool(ToolLists tool);
// The documents lists are built in; the rest arrive through register_tool.
const std::vector<ToolLists>& tools();

// Seeds each kind the organisation holds no entry of. A kind with entries is the
// organisation's own list and is left as it is, defaults or not.
void seed_tool_defaults(db::Connection& tx, std::string_view organisation_id);
// Switches every organisation entry of every tool on for the project; returns how many.
std::size_t activate_tool_lists(db::Connection& tx, std::string_view organisation_id,
                                std::string_view project_id);

} // namespace ostrel::organisations
