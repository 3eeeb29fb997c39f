// Who may do what with documents, and finding a project or a revision for the caller. A
// revision of a project the caller does not take part in is answered like a missing one.
#pragma once

#include "core/access.hpp"
#include "documents/revisions.hpp"

#include <variant>

namespace ostrel {
struct App;
}

namespace ostrel::documents {

enum class Need { read, upload, edit, share, remove };

bool allowed(Access& access, const ProjectAccess& project, Need need);

// {"success":false,"error":…,"message":…}: the screens of this module read `message`.
http::Response refuse(int status, std::string_view text);

using ProjectResult = std::variant<ProjectAccess, http::Response>;

ProjectResult find_project(Access& access, std::string_view organisation_id,
                           std::string_view project_id, Need need);
// For calls that name only the project.
ProjectResult find_project_by_id(App& app, Access& access, std::string_view project_id, Need need);

struct Found {
    Revision revision;
    ProjectAccess project;
};

using FoundResult = std::variant<Found, http::Response>;

FoundResult find_revision(App& app, Access& access, std::string_view id, Need need);
// As find_revision, for addresses that also name the organisation and project: a revision
// of another project is not found there.
FoundResult find_revision_in_route(App& app, Access& access, const http::Request& request,
                                   std::string_view id_parameter, Need need);

// Every revision of the list, or the refusal for the first that cannot be reached.
using FoundListResult = std::variant<std::vector<Found>, http::Response>;
FoundListResult find_revisions(App& app, Access& access, const std::vector<std::string>& ids,
                               Need need);

// `documentIds` of a request body; empty when missing or not a list of texts.
std::vector<std::string> id_list(const json::object& fields, std::string_view name = "documentIds");

} // namespace ostrel::documents
