/*
 * Calling add_routes leaves the router unchanged, since its body is empty.
 */
#include "organisations/routes.hpp"

namespace ostrel::organisations {

void add_routes(http::Router&, App&) {}

} // namespace ostrel::organisations
