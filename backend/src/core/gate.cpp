/*
 * Decides whether a request may reach its handler and collects what the handler needs to know
 * about the caller. Routes::add wraps a handler in a guard that calls resolve(), which checks the
 * session and then the place or records the need names, with check_place() judging one location at
 * a time. In these functions an empty optional means "go on" and a Response is the refusal to
 * send. Results gather in a Scope, which belongs to one request. For some routes with a body a
 * precheck does this work earlier and leaves the Scope on the request, so the guard does not
 * repeat it.
 */
#include "core/gate.hpp"

#include "app.hpp"
#include "core/object_key.hpp"

#include <algorithm>

namespace ostrel {

namespace {

constexpr std::string_view forbidden = "You do not have permission to do this";

// Both members: some screens read `error`, others `message`.
http::Response refusal(int status, std::string_view text) {
    return json_reply(status, json::object{{"success", false}, {"error", text}, {"message", text}});
}

// Reads the named field as a list of values. The path and the query give at most one, and an empty
// one counts as absent. In the body a string gives one value and an array gives its distinct
// strings in order; another JSON type gives none.
std::vector<std::string> values_of(const Field& field, const http::Request& request,
                                   const json::object& fields) {
    std::vector<std::string> out;
    if (field.name.empty()) {
        return out;
    }
    if (field.from != From::body) {
        auto value =
            field.from == From::path ? request.param(field.name) : request.query_or(field.name);
        if (!value.empty()) {
            out.push_back(std::move(value));
        }
        return out;
    }
    auto it = fields.find(field.name);
    if (it == fields.end()) {
        return out;
    }
    if (it->value().is_string()) {
        out.emplace_back(it->value().as_string());
    } else if (it->value().is_array()) {
        for (const auto& entry : it->value().as_array()) {
            if (!entry.is_string()) {
                return {}; // not a list of ids: the handler answers it as malformed
            }
            std::string id(entry.as_string());
            // Duplicates are dropped because resolve_records compares the number of ids with the
            // number of records found: ["a", "a", "b"] must count as 2.
            if (std::find(out.begin(), out.end(), id) == out.end()) {
                out.push_back(std::move(id));
            }
        }
    }
    return out;
}

// The first value, or an empty string when there is none; the callers treat empty as "not given".
std::string text_of(const Field& field, const http::Request& request, const json::object& fields) {
    auto values = values_of(field, request, fields);
    return values.empty() ? std::string() : values.front();
}

// Holds views only, so the text they point at must outlive the rule.
struct Rule {
    std::string_view category;
    std::vector<std::string_view> keys;
};

// The rights the need asks for at `at`, any of which will do (none: membership alone); nullopt
// when its kind of stored file has no place there.
std::optional<std::vector<Rule>> rules_at(const Need& need, const Location& at) {
    std::vector<Rule> rules;
    if (!need.by_kind) {
        for (const auto& right : need.rights) {
            rules.push_back({right.category, {right.keys.begin(), right.keys.end()}});
        }
        return rules;
    }
    // For stored files the rights follow from the kind of file and from whether it lies in a
    // project, not from need.rights. Without `write` the rule names the category with an empty key
    // list.
    auto kind = kind_rights(at.storage_kind, !at.project_id.empty());
    if (!kind) {
        return std::nullopt;
    }
    rules.push_back(
        {kind->category, need.write ? kind->write_keys : std::vector<std::string_view>{}});
    return rules;
}

template <class Holds> bool any_holds(const std::vector<Rule>& rules, Holds holds) {
    // No rules means no right is demanded. This has to be tested separately because any_of is
    // false for an empty list.
    return rules.empty() || std::any_of(rules.begin(), rules.end(), [&](const Rule& rule) {
               return holds(rule.category, rule.keys);
           });
}

// Checks one place; on success the caller's part in it is kept in `scope`.
std::optional<http::Response> check_place(const Need& need, const Location& at, Scope& scope,
                                          std::string_view missing) {
    Access& access = scope.caller();
    auto rules = rules_at(need, at);
    if (!at.project_id.empty()) {
        auto project = access.project(at.organisation_id, at.project_id);
        // Answered with the caller's `missing` text, as for a project that does not exist. The 403
        // below is reached only once access.project has returned something, so it does not reveal
        // the project to others.
        if (!project) {
            return refusal(404, missing);
        }
        auto holds = [&](std::string_view category, const std::vector<std::string_view>& keys) {
            return access.holds_in_project(project->project_id, category, keys);
        };
        // `!rules` must stay first, because any_holds dereferences the optional.
        if (!rules || (need.host_only && !project->host) || !any_holds(*rules, holds)) {
            return refusal(403, forbidden);
        }
        // emplace keeps an existing entry, so several records in one project share the first
        // result.
        scope.projects.emplace(project->project_id, *project);
        return std::nullopt;
    }
    const auto* membership = access.membership(at.organisation_id);
    // A caller without membership gets past this point only if the need admits participants and
    // the organisation is visible to them. `holds` is then false for them, so they succeed only
    // where no right is asked for and `host_only` is off; with even one rule the answer is 403.
    if (!membership && !(need.participants && !at.organisation_id.empty() &&
                         access.can_see_organisation(at.organisation_id))) {
        return refusal(404, missing);
    }
    auto holds = [&](std::string_view category, const std::vector<std::string_view>& keys) {
        return membership && access.holds_in_organisation(at.organisation_id, category, keys);
    };
    if (!rules || (need.host_only && (!membership || membership->account_type != "host")) ||
        !any_holds(*rules, holds)) {
        return refusal(403, forbidden);
    }
    return std::nullopt;
}

std::optional<http::Response> resolve_place(App& app, const Need& need,
                                            const http::Request& request, Scope& scope) {
    std::string kind;
    if (!need.storage_key.name.empty()) {
        // The key is checked before its kind is derived from it, and a bad key is answered 400
        // before any access check.
        auto key = text_of(need.storage_key, request, scope.fields);
        if (auto problem = key_problem(key)) {
            return refusal(400, *problem);
        }
        kind = std::string(key_kind(key));
    }
    Location at{text_of(need.organisation, request, scope.fields),
                text_of(need.project, request, scope.fields), kind};
    // With `project_optional` an empty project id goes on, and check_place then judges the
    // organisation alone.
    if (need.place == Place::project && at.project_id.empty() && !need.project_optional) {
        return refusal(404, "Project not found");
    }
    // The request named only the project, so its organisation is read from the database;
    // check_place needs both ids.
    if (need.place == Place::project && !at.project_id.empty() && at.organisation_id.empty()) {
        auto row = app.database->first("SELECT organisation_id FROM projects WHERE id = $1",
                                       {at.project_id});
        if (!row) {
            return refusal(404, "Project not found");
        }
        at.organisation_id = row->text(0);
    }
    auto missing = at.project_id.empty() ? "Organisation not found" : "Project not found";
    if (auto refused = check_place(need, at, scope, missing)) {
        return refused;
    }
    scope.organisation_id = at.organisation_id;
    if (!at.project_id.empty()) {
        // Depends on check_place having just stored the project under this id; at() would throw if
        // it were not there.
        scope.project = scope.projects.at(at.project_id);
    }
    return std::nullopt;
}

std::optional<http::Response> resolve_records(App& app, const Need& need,
                                              const http::Request& request, Scope& scope) {
    if (need.read_ids) {
        scope.ids = need.read_ids(read_json_body(request));
    } else {
        scope.ids = values_of(need.records, request, scope.fields);
    }
    if (scope.ids.empty()) {
        return std::nullopt; // nothing named: the handler says what is missing
    }
    std::vector<Location> found;
    {
        // The block gives the connection back before the checks below, which go through an Access
        // built on the same database. The request then does not hold one connection while asking
        // for another.
        auto connection = app.database->lease();
        found = need.locate(*connection, scope.ids);
    }
    // With `any_record` one reachable record is enough. If three records are refused, accepted and
    // refused, `reached` holds the second and the call succeeds. The first refusal is kept in case
    // none is accepted.
    if (need.any_record) {
        std::optional<http::Response> first_refusal;
        for (const auto& at : found) {
            auto refused = check_place(need, at, scope, need.missing);
            if (!refused) {
                scope.reached.push_back(at);
            } else if (!first_refusal) {
                first_refusal = std::move(refused);
            }
        }
        if (scope.reached.empty()) {
            // A key's records in other tenants stay unknown: a stored file refused is "missing".
            return need.by_kind || !first_refusal ? refusal(404, need.missing)
                                                  : std::move(*first_refusal);
        }
        scope.organisation_id = scope.reached.front().organisation_id;
        return std::nullopt;
    }
    // Here all ids must exist and pass. With 3 ids and 2 locations found the answer is `missing`,
    // given before any location is checked.
    if (found.size() < scope.ids.size()) {
        return refusal(404, need.missing);
    }
    for (const auto& at : found) {
        if (auto refused = check_place(need, at, scope, need.missing)) {
            return refused;
        }
    }
    scope.reached = std::move(found);
    // front() is valid: `ids` is not empty and at least as many locations were found. Where the
    // records span organisations, this is the organisation of the first one.
    scope.organisation_id = scope.reached.front().organisation_id;
    return std::nullopt;
}

} // namespace

// Returns null for a project that no accepted location belonged to. The pointer refers into
// `projects` and lives no longer than the scope.
const ProjectAccess* Scope::project_of(std::string_view project_id) const {
    auto found = projects.find(project_id);
    return found == projects.end() ? nullptr : &found->second;
}

std::optional<http::Response> resolve(App& app, const Need& need, http::Request& request,
                                      Scope& scope) {
    // A route whose need was left undeclared is refused, not opened.
    if (!need.declared()) {
        return refusal(403, "This call declares no access rule");
    }
    // A body read by `read_ids` has a shape of its own (a list of rows, say).
    if (need.reads_body() && !need.read_ids) {
        scope.fields = read_fields(request);
    }
    // Open routes return before a session is looked up, so `scope.access` stays empty and their
    // handlers must not call scope.caller().
    if (need.audience == Audience::anyone) {
        return std::nullopt;
    }
    auto user = session_user(*app.database, request);
    if (!user) {
        return refusal(401, "Not signed in");
    }
    if (need.audience == Audience::verified && !user->verified) {
        return refusal(403, "Please verify your email address first");
    }
    scope.access.emplace(*app.database, std::move(*user));
    switch (need.place) {
    case Place::none:
        return std::nullopt;
    case Place::organisation:
    case Place::project:
        return resolve_place(app, need, request, scope);
    case Place::records:
        return resolve_records(app, need, request, scope);
    }
    // Reached only if `place` holds a value outside the cases above; the answer is then a refusal.
    return refusal(403, forbidden);
}

http::Route& Routes::add(std::string method, std::string pattern, Need need,
                         ScopedHandler handler) {
    App& app = app_;
    // A copy for the guard and the precheck to share, since `need` itself is moved into the router
    // below. Both also keep a reference to the App, which must outlive the routes.
    auto declared = std::make_shared<const Need>(need);
    auto guarded = [&app, declared, handler = std::move(handler)](http::Request& request) {
        // A scope already on the request comes from the precheck, which means the need has been
        // resolved.
        if (!request.scope) {
            auto scope = std::make_shared<Scope>();
            if (auto refused = resolve(app, *declared, request, *scope)) {
                return std::move(*refused);
            }
            request.scope = std::move(scope);
        }
        // Fills in the body fields that resolve() did not read, either because the precheck ran
        // before the body arrived or because the need does not use the body. Bodies with a
        // `read_ids` shape are left to their handler.
        if (!declared->read_ids && request.scope->fields.empty() && !request.body.empty()) {
            request.scope->fields = read_fields(request);
        }
        return handler(request, *request.scope);
    };
    auto& route =
        router_.add(std::move(method), std::move(pattern), std::move(need), std::move(guarded));
    // Uses route.method because `method` has been moved from.
    bool carries_body = route.method == "POST" || route.method == "PUT" || route.method == "PATCH";
    if (!carries_body || declared->audience == Audience::anyone) {
        return route;
    }
    if (declared->reads_body()) {
        // The place is in the body: only the session is checked before it is read.
        auto caller = std::make_shared<const Need>(audience(declared->audience));
        route.precheck = [&app, caller](http::Request& request) -> std::optional<http::Response> {
            // This scope is thrown away on purpose: request.scope stays empty, so the guard
            // resolves the full need once the body is there.
            Scope scope;
            return resolve(app, *caller, request, scope);
        };
        return route;
    }
    route.precheck = [&app, declared](http::Request& request) -> std::optional<http::Response> {
        auto scope = std::make_shared<Scope>();
        if (auto refused = resolve(app, *declared, request, *scope)) {
            return refused;
        }
        request.scope = std::move(scope);
        return std::nullopt;
    };
    return route;
}

} // namespace ostrel
