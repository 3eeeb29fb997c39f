/*
 * Keeps one process-wide list of tools and runs it over an organisation or a project. Seeding and
 * activation both walk tools() in registration order, so a tool added through register_tool joins
 * both. Registration has to be finished first, because growing the vector would invalidate the
 * references those loops hold.
 */
#include "organisations/tool_defaults.hpp"

#include "documents/options.hpp"

namespace ostrel::organisations {

namespace {

std::vector<ToolLists>& registry() {
    using documents::OptionKind;
    static constexpr OptionKind document_kinds[] = {OptionKind::type, OptionKind::status,
                                                    OptionKind::discipline};
    static std::vector<ToolLists> all = {{
        "documents",
        {documents::kind_name(OptionKind::type), documents::kind_name(OptionKind::status),
         documents::kind_name(OptionKind::discipline)},
        [](db::Connection& tx, std::string_view organisation_id, std::string_view kind) {
            // The kind arrives as its stored name and is matched back to the enum; a name outside
            // document_kinds creates nothing.
            for (auto each : document_kinds) {
                if (documents::kind_name(each) == kind) {
                    documents::create_defaults(tx, organisation_id, "", each);
                }
            }
        },
    }};
    return all;
}

} // namespace

void register_tool(ToolLists tool) {
    auto& all = registry();
    // A tool registered again under the same name replaces the old entry in place, so it is not
    // run twice. The kinds are string_views, so their text must outlive the registry.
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
    // Two seeders at once would both find a kind empty and both fill it.
    db::lock_row(tx, "organisations", organisation_id);
    for (const auto& tool : tools()) {
        for (auto kind : tool.kinds) {
            // Checked per kind: an organisation with types but no statuses gets only the statuses.
            bool held = tx.first("SELECT 1 FROM option_entries WHERE organisation_id = $1 AND "
                                 "project_id = '' AND kind = $2",
                                 {organisation_id, kind})
                            .has_value();
            if (!held) {
                tool.seed(tx, organisation_id, kind);
            }
        }
    }
}

std::size_t activate_tool_lists(db::Connection& tx, std::string_view organisation_id,
                                std::string_view project_id) {
    std::size_t count = 0;
    for (const auto& tool : tools()) {
        count += documents::activate_organisation_entries_of(tx, organisation_id, project_id,
                                                             tool.kinds);
    }
    return count;
}

} // namespace ostrel::organisations
