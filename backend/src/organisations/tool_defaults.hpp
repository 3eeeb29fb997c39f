// Each tool's option lists: seeding an organisation's defaults and copying the organisation's
// lists into a project. A tool adds its pair here once (register_tool) and both calls
// (`tool-defaults`, `activate-templates`) run every tool in one transaction.
#pragma once

#include "core/db.hpp"

#include <functional>
#include <string>

namespace ostrel::organisations {

struct ToolLists {
    std::string name; // for logs: "documents", "mail", …
    // Creates the organisation-level default entries it does not hold yet.
    std::function<void(db::Connection& tx, std::string_view organisation_id)> seed;
    // Switches the organisation's entries on for the project; returns how many.
    std::function<std::size_t(db::Connection& tx, std::string_view organisation_id,
                              std::string_view project_id)>
        activate;
};

// At start-up, before requests are served.
void register_tool(ToolLists tool);
// The documents lists are built in; the rest arrive through register_tool.
const std::vector<ToolLists>& tools();

void seed_tool_defaults(db::Connection& tx, std::string_view organisation_id);
std::size_t activate_tool_lists(db::Connection& tx, std::string_view organisation_id,
                                std::string_view project_id);

} // namespace ostrel::organisations
