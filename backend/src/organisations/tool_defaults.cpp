#include "organisations/tool_defaults.hpp"

#include "documents/options.hpp"

namespace ostrel::organisations {

namespace {

std::vector<ToolLists>& registry() {
    static std::vector<ToolLists> all = {{
        "documents",
        [](db::Connection& tx, std::string_view organisation_id) {
            for (auto kind : {documents::OptionKind::type, documents::OptionKind::status,
                              documents::OptionKind::discipline}) {
                documents::create_defaults(tx, organisation_id, "", kind);
            }
        },
        [](db::Connection& tx, std::string_view organisation_id, std::string_view project_id) {
            return documents::activate_organisation_entries(tx, organisation_id, project_id);
        },
    }};
    return all;
}

} // namespace

void register_tool(ToolLists tool) {
    auto& all = registry();
    for (auto& existing : all) {
        if (existing.name == tool.name) {
            existing = std::move(tool);
            return;
        }
    }
    all.push_back(std::move(tool));
}

const std::vector<ToolLists>& tools() {
    return registry();
}

void seed_tool_defaults(db::Connection& tx, std::string_view organisation_id) {
    for (const auto& tool : tools()) {
        tool.seed(tx, organisation_id);
    }
}

std::size_t activate_tool_lists(db::Connection& tx, std::string_view organisation_id,
                                std::string_view project_id) {
    std::size_t count = 0;
    for (const auto& tool : tools()) {
        count += tool.activate(tx, organisation_id, project_id);
    }
    return count;
}

} // namespace ostrel::organisations
