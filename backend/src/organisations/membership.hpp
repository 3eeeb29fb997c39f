// Memberships the organisations module makes on its own account: what a project's creator and
// its administrators hold in it.
#pragma once

#include "core/db.hpp"

#include <string>

namespace ostrel::organisations {

// Makes the host organisation's member a member of the project, holding the project's
// administrator template, unless they are one already (their template then stays).
void ensure_project_member(db::Connection& tx, std::string_view organisation_id,
                           std::string_view project_id, std::string_view organisation_user_id);

} // namespace ostrel::organisations
