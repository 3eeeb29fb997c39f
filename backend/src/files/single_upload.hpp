// The single-request upload, for features that take a file on an address of their own (a
// pasted mail image) and store it like POST /api/files/storage would.
#pragma once

#include "app.hpp"
#include "core/gate.hpp"

namespace ostrel::files {

// A precheck: the declared length must fit the organisation's allowance (403 otherwise).
std::optional<http::Response> check_allowance(App& app, http::Request& request);
// Stores the multipart body's file under the query's `key` and `contentType`.
http::Response upload(App& app, http::Request& request, Scope& scope);

} // namespace ostrel::files
