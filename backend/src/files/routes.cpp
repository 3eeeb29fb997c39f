#include "files/routes.hpp"

namespace ostrel::files {

void add_routes(http::Router&, App&) {}

} // namespace ostrel::files
