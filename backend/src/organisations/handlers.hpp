// Adapters from the module's handler shapes to the scoped handler that routes take.
#pragma once

#include "core/gate.hpp"

namespace ostrel::organisations {

// For handlers that need only the caller.
template <class Handler> ScopedHandler with(App& app, Handler handler) {
    return [&app, handler](http::Request& r, Scope& s) { return handler(app, r, s.caller()); };
}

template <class Handler> ScopedHandler scoped(App& app, Handler handler) {
    return [&app, handler](http::Request& r, Scope& s) { return handler(app, r, s); };
}

} // namespace ostrel::organisations
