// Features that answer the sidebar search inside a project add themselves here at start-up;
// the search calls each with the caller's project and the LIKE pattern of the text.
#pragma once

#include "core/access.hpp"

#include <functional>

namespace ostrel {
struct App;
}

namespace ostrel::organisations {

// `like` is lower-case with LIKE wildcards escaped by '\'; add results under their category.
using ProjectSearch = std::function<void(App& app, Access& access, const ProjectAccess& project,
                                         const std::string& like, json::object& results)>;

// Once per feature: registering `name` again replaces its search.
void register_project_search(std::string name, ProjectSearch search);
const std::vector<std::pair<std::string, ProjectSearch>>& project_searches();

} // namespace ostrel::organisations
