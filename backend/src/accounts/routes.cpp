#include "accounts/routes.hpp"

namespace ostrel::accounts {

void add_routes(http::Router&, App&) {}

} // namespace ostrel::accounts
