// Resolves a route's declared need (core/need.hpp) once per request, before its handler runs,
// and hands the handler the result. Feature modules register their routes through `Routes`.
#pragma once

#include "core/access.hpp"
#include "core/need.hpp"
#include "core/router.hpp"

#include <map>

namespace ostrel {

struct App;

// What a declaration resolved to.
struct Scope {
    std::optional<Access> access;         // absent only on routes open to anyone
    std::optional<ProjectAccess> project; // project place
    std::string organisation_id;          // organisation and project places
    // Records place: the ids the declaration named (each checked), the location of each
    // reachable record, and the caller's part in each project among them.
    std::vector<std::string> ids;
    std::vector<Location> reached;
    std::map<std::string, ProjectAccess, std::less<>> projects;
    json::object fields; // the JSON body, when the declaration reads it

    Access& caller() { return *access; }
    const ProjectAccess* project_of(std::string_view project_id) const;
};

using ScopedHandler = std::function<http::Response(http::Request&, Scope&)>;

// The refusal for the request, or nothing when `scope` now holds what `need` resolved to.
std::optional<http::Response> resolve(App& app, const Need& need, http::Request& request,
                                      Scope& scope);

class Routes {
  public:
    Routes(http::Router& router, App& app) : router_(router), app_(app) {}

    // Routes that carry a body and name their place outside it are checked on the headers
    // alone, before the first body byte is read.
    http::Route& add(std::string method, std::string pattern, Need need, ScopedHandler handler);

    App& app() { return app_; }

  private:
    http::Router& router_;
    App& app_;
};

} // namespace ostrel
