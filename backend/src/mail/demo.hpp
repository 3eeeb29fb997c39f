// Demo mail for `seed --demo`, so that the mail screens have something to show.
#pragma once

#include "core/db.hpp"

namespace ostrel::mail {

struct DemoPerson {
    std::string user_id;
    std::string organisation_user_id;
    std::string organisation_id;
    std::string email;
};

// The project's mail lists and a short thread from
// `sender` to `recipient` numbered like sent mail.
void seed_demo_mail(db::Connection& tx, std::string_view host, std::string_view project,
                    const DemoPerson& sender, const DemoPerson& recipient);

} // namespace ostrel::mail
