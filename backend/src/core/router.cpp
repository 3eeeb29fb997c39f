/*
 * Keeps a table of routes and finds the one that fits a method and path best. add splits each
 * pattern once, at registration; match splits the incoming path the same way, scores it against
 * the routes of that method and keeps the highest score. A Match points into the table, so the
 * router must outlive it.
 */
#include "core/router.hpp"

#include "core/json.hpp"

namespace ostrel::http {

// Empty segments are dropped, so "/api//search/" and "/api/search" split alike and "/" gives none.
// The views point into `path`, which must outlive them.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            out.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

Route& Router::add(std::string method, std::string pattern, Handler handler) {
    // The empty Need makes the other overload discard this handler and answer 403 instead.
    return add(std::move(method), std::move(pattern), Need{}, std::move(handler));
}

Route& Router::add(std::string method, std::string pattern, Need need, Handler handler) {
    if (!need.declared()) {
        handler = [](Request&) { return fail(403, "This call declares no access rule"); };
    }
    // A deque keeps references to its elements valid as it grows at the end, so the returned Route
    // can still be adjusted after later calls.
    Route& route = routes_.emplace_back();
    if (!need.declared()) {
        route.precheck = [](Request&) -> std::optional<Response> {
            return fail(403, "This call declares no access rule");
        };
    }
    route.need = std::move(need);
    // Must come before `pattern` is moved below, as the views point into it; the route stores
    // copies.
    for (auto segment : split_path(pattern)) {
        route.segments.emplace_back(segment);
    }
    route.method = std::move(method);
    route.pattern = std::move(pattern);
    route.handler = std::move(handler);
    return route;
}

namespace {

bool is_parameter(std::string_view segment) {
    // "{}" is too short to be a parameter and counts as literal text.
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

bool is_rest(std::string_view segment) {
    return is_parameter(segment) && segment[segment.size() - 2] == '*';
}

// Expects a segment that passed is_parameter: "{key*}" loses its braces, then the star, and gives
// "key".
std::string parameter_name(std::string_view segment) {
    segment = segment.substr(1, segment.size() - 2);
    if (!segment.empty() && segment.back() == '*') {
        segment.remove_suffix(1);
    }
    return std::string(segment);
}

// Returns the number of literal segments matched (higher wins), or -1.
int match_segments(const Route& route, const std::vector<std::string_view>& parts,
                   std::string_view path, Params& params) {
    int literals = 0;
    for (std::size_t i = 0; i < route.segments.size(); ++i) {
        const std::string& segment = route.segments[i];
        if (is_rest(segment)) {
            // A rest parameter needs at least one part, so "/api/files/storage" does not match
            // "/api/files/storage/{key*}".
            if (i >= parts.size()) {
                return -1;
            }
            // The parts are views into `path`, so the pointer difference is an offset: for
            // "/api/files/storage/a/b" it is 19, and the parameter takes "a/b", slashes included.
            auto offset = static_cast<std::size_t>(parts[i].data() - path.data());
            params[parameter_name(segment)] = percent_decode(path.substr(offset));
            return literals;
        }
        if (i >= parts.size()) {
            return -1;
        }
        if (is_parameter(segment)) {
            // Decoded after splitting, so "%2F" gives a slash inside the value and no new segment.
            params[parameter_name(segment)] = percent_decode(parts[i]);
        } else if (segment == parts[i]) {
            ++literals;
        } else {
            return -1;
        }
    }
    return parts.size() == route.segments.size() ? literals : -1;
}

} // namespace

std::optional<Match> Router::match(std::string_view method, std::string_view path) const {
    auto parts = split_path(path);
    std::optional<Match> best;
    int best_score = -1;
    for (const Route& route : routes_) {
        if (route.method != method) {
            continue;
        }
        // Fresh for each route, since a failed match may leave some parameters filled in.
        Params params;
        int score = match_segments(route, parts, path, params);
        // For "/api/search", "/api/{anything}" scores 1 and "/api/search" scores 2. On a tie the
        // route registered first stays.
        if (score > best_score) {
            best_score = score;
            best = Match{&route, std::move(params)};
        }
    }
    return best;
}

// Ignores the method, so it is also true for a path that match refuses under the method asked for.
bool Router::knows_path(std::string_view path) const {
    auto parts = split_path(path);
    for (const Route& route : routes_) {
        Params params;
        if (match_segments(route, parts, path, params) >= 0) {
            return true;
        }
    }
    return false;
}

} // namespace ostrel::http
