// Who may do what with documents. The project-level rights are declared on the routes (the
// declarations below) and checked by the core before a handler runs; what is left here are
// the rules on single revisions: who sees one, and an uploader's rights over their own
// unregistered rows. A revision the caller may not see is answered like a missing one.
#pragma once

#include "core/gate.hpp"
#include "documents/revisions.hpp"

#include <variant>

namespace ostrel {
struct App;
}

namespace ostrel::documents {

enum class Act { read, upload, edit, share, remove };

// A call on the project named by the path's organisationId and projectId.
ostrel::Need project_need(Act act);
// A call on the project named by `project` (and `organisation`, when given).
ostrel::Need project_need(Act act, Field organisation, Field project);
// A call on the revisions whose ids `ids` holds (a path id, or a body list).
ostrel::Need revision_need(Act act, Field ids);

// The uploader's organisation sees a revision from the start; others see a registered
// revision once it has been sent in a mail.
bool visible(const Revision& revision, const ProjectAccess& viewer, bool sent);

// Whether the rules on single revisions let `act` through (the project rights were checked).
bool permits(Access& access, const ProjectAccess& project, const Revision& revision, Act act);

// {"success":false,"error":…,"message":…}: the screens of this module read `message`.
http::Response refuse(int status, std::string_view text);

struct Found {
    Revision revision;
    ProjectAccess project;
};

using FoundResult = std::variant<Found, http::Response>;

// A revision the declaration reached, checked against the rules for `act`.
FoundResult find_revision(App& app, Scope& scope, std::string_view id, Act act);
// As find_revision, for addresses that also name the organisation and project: a revision
// of another project is not found there.
FoundResult find_revision_in_route(App& app, Scope& scope, const http::Request& request,
                                   std::string_view id_parameter, Act act);

// Every revision the declaration named, or the refusal for the first that cannot be reached.
using FoundListResult = std::variant<std::vector<Found>, http::Response>;
FoundListResult find_revisions(App& app, Scope& scope, Act act);

// Where the revisions named by `ids` live, for the access check.
std::vector<Location> locate_revisions(db::Connection& connection,
                                       const std::vector<std::string>& ids);

} // namespace ostrel::documents
