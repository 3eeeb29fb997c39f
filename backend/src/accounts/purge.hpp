#pragma once

#include "core/db.hpp"

namespace ostrel::accounts {

// Deletes sessions past their lifetime or idle limit, codes past their expiry and attempt
// window, and one-time tokens past their expiry (used or not).
void purge_expired(db::Database& database);

} // namespace ostrel::accounts
