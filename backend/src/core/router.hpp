// Binds method and path templates ("/api/project/{organisationId}/{projectId}/layout",
// "/api/files/storage/{key*}") to handlers. A literal segment beats a parameter, so a
// route like "/api/search" is never shadowed by "/api/{anything}". Every route carries the
// declaration of what it needs; one registered without a declaration is refused.
#pragma once

#include "core/http.hpp"
#include "core/need.hpp"

#include <deque>

namespace ostrel::http {

struct Route {
    std::string method;
    std::string pattern;
    Need need;
    Handler handler;
    BodyMode body_mode = BodyMode::memory;
    std::uint64_t body_limit = 1024 * 1024;
    Precheck precheck;
    Placer placer;                     // spool mode only
    std::vector<std::string> segments; // the pattern split at "/"
};

struct Match {
    const Route* route = nullptr;
    Params params;
};

class Router {
  public:
    Route& add(std::string method, std::string pattern, Need need, Handler handler);
    // Without a declaration: the route answers every call with 403.
    Route& add(std::string method, std::string pattern, Handler handler);
    std::optional<Match> match(std::string_view method, std::string_view path) const;
    bool knows_path(std::string_view path) const;

    // The table, in registration order: what the rights matrix walks.
    const std::deque<Route>& routes() const { return routes_; }

    void set_fallback(Handler handler) { fallback_ = std::move(handler); }
    const Handler& fallback() const { return fallback_; }

  private:
    std::deque<Route> routes_;
    Handler fallback_;
};

std::vector<std::string_view> split_path(std::string_view path);

} // namespace ostrel::http
