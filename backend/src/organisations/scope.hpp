// Who administers an organisation or a project. The route declarations admit members; these
// rules decide which of them may change settings, images, administrators, or delete.
#pragma once

#include "core/access.hpp"

namespace ostrel::organisations {

// An administrator of the organisation (its own flag on the membership).
bool administers_organisation(Access& access, std::string_view organisation_id);
// An administrator of the host organisation, or named on the project's administrator list.
bool administers_project(db::Connection& connection, Access& access,
                         std::string_view organisation_id, std::string_view project_id);

http::Response not_administrator();

} // namespace ostrel::organisations
