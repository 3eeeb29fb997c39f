// People placed in an organisation by a project administrator from outside it (the project
// directory's "create and add"). Their membership waits for the organisation's administrators:
// the applications page lists each as an application "added by project admin", and approving
// or rejecting it, there or from the directory, settles the membership.
#pragma once

#include "core/db.hpp"

#include <optional>
#include <string>

namespace ostrel::organisations {

// Columns as the applications list reads them: id (the membership), status, created, reviewed,
// message, response, applicant's first and last name and e-mail, project name, initiator's id
// and first and last name. $1 is the organisation.
extern const std::string placed_member_applications_sql;

std::int64_t placed_members_waiting(db::Connection& connection, std::string_view organisation_id);

struct Settlement {
    enum Outcome {
        settled,
        decided_before, // `earlier` says how
        unknown,        // not a membership placed in this organisation
    } outcome;
    std::string earlier;
};

// Settles the waiting membership `id` of the organisation, keeping the decision among its
// applications under the membership's id, so the same id later reads as decided. Approving
// keeps the membership (with `template_id` when given); rejecting ends it, and with it the
// project places it carried and the rights given there.
Settlement settle_placed_member(db::Connection& tx, std::string_view id,
                                std::string_view organisation_id, bool approve,
                                const db::Value& template_id,
                                const std::optional<std::string>& response,
                                std::string_view reviewer);

} // namespace ostrel::organisations
