// The sidebar search: only over what the caller may see in the open organisation or project.
#include "app.hpp"
#include "core/gate.hpp"
#include "organisations/search_hooks.hpp"
#include "permissions/rights.hpp"

namespace ostrel::organisations {

namespace {

// The list is created on first use, so a feature may register from another file's static
// initialiser without depending on initialisation order. Nothing locks it, so registration has to
// be finished before searches run.
std::vector<std::pair<std::string, ProjectSearch>>& searches() {
    static std::vector<std::pair<std::string, ProjectSearch>> all;
    return all;
}

} // namespace

// Replacing a search keeps its place in the list, so features run in the order in which their
// names were first registered.
void register_project_search(std::string name, ProjectSearch search) {
    for (auto& [existing, entry] : searches()) {
        if (existing == name) {
            entry = std::move(search);
            return;
        }
    }
    searches().emplace_back(std::move(name), std::move(search));
}

const std::vector<std::pair<std::string, ProjectSearch>>& project_searches() {
    return searches();
}

namespace {

// The keys that empty_results prepares. The code that fills results calls as_array() on its
// category, so a category used in `pages` or by a helper below has to be listed here.
constexpr const char* categories[] = {"directory",   "mail",     "documents", "contracts",
                                      "procurement", "settings", "tools",     "admin"};

struct Page {
    const char* category;
    const char* title;
    const char* subtitle;
    const char* url;
    const char* right; // category the user needs, or "" for none
    bool project;      // a project page (else an organisation page)
};

// Addresses are relative to the open organisation or project, which is why "/settings", "/tools"
// and "/permissions" appear twice; the `project` flag tells the two apart.
constexpr Page pages[] = {
    {"settings", "Project Settings", "Project details, dates and members", "/settings", "settings",
     true},
    {"tools", "Project Tools", "Tool settings of this project", "/tools", "tools", true},
    {"admin", "Project Permissions", "Permission templates of this project", "/permissions",
     "permissions", true},
    {"directory", "Project People", "People in this project", "/directory/people", "directory",
     true},
    {"settings", "Organisation Settings", "Organisation details", "/settings", "settings", false},
    {"tools", "Organisation Tools", "Tool settings of this organisation", "/tools", "tools", false},
    {"admin", "Organisation Permissions", "Permission templates of this organisation",
     "/permissions", "permissions", false},
    {"admin", "User Applications", "Requests to join this organisation", "/user-applications",
     "user_applications", false},
    {"directory", "Organisation Directory", "People in this organisation", "/directory",
     "directory", false},
};

// Folds `text` but not `needle`, so the caller must pass the needle in lower case or capitals in
// it will not match.
bool contains_folded(std::string_view text, std::string_view needle) {
    return http::lower(text).find(needle) != std::string::npos;
}

json::object result(std::string_view category, std::string title, std::string subtitle,
                    std::string url) {
    return json::object{{"title", std::move(title)},
                        {"subtitle", std::move(subtitle)},
                        {"category", category},
                        {"url", std::move(url)}};
}

// Gives each category an empty array, so the reply has the same shape whether or not anything was
// found, and the helpers can append without creating a list first.
json::object empty_results() {
    json::object results;
    for (const char* category : categories) {
        results[category] = json::array();
    }
    return results;
}

// Runs a people query whose columns must be id, first name, last name and email. `like` is
// appended after `params`, so with the single id that both callers pass it becomes $2, the number
// used in people_match.
void add_people(App& app, json::object& results, const std::string& like, const std::string& sql,
                const db::Params& params, const std::string& url_prefix) {
    auto& list = results["directory"].as_array();
    db::Params all = params;
    all.emplace_back(like);
    for (const auto& row : app.database->query(sql, all)) {
        // With both names empty the joined text is a single space, and the email becomes the title
        // instead.
        auto name = row.text(1) + " " + row.text(2);
        list.push_back(json::object{{"title", name == " " ? row.text(3) : name},
                                    {"subtitle", row.text(3)},
                                    {"category", "directory"},
                                    {"url", url_prefix + "?userId=" + row.text(0)}});
    }
}

// Registered revisions of the project, and the unregistered ones that someone of the caller's
// own organisation uploaded: those are nobody else's to see yet.
void add_documents(App& app, json::object& results, const std::string& like,
                   const ProjectAccess& project) {
    // $2 is the LIKE pattern, reused for number, title and file name, and $3 is the organisation
    // through which the caller belongs to the project. The C++ '\\' reaches the database as one
    // backslash, matching the escapes made in search(). Revisions sharing a number come newest
    // first.
    constexpr const char* sql =
        "SELECT d.id, d.document_number, d.title, d.file_name, d.revision, d.state "
        "FROM document_revisions d WHERE d.project_id = $1 AND d.obsolete = 0 "
        "AND (LOWER(d.document_number) LIKE $2 ESCAPE '\\' OR LOWER(d.title) LIKE $2 ESCAPE "
        "'\\' OR LOWER(d.file_name) LIKE $2 ESCAPE '\\') "
        "AND (d.state = 'registered' OR EXISTS (SELECT 1 FROM project_users pu "
        "JOIN organisation_users ou ON ou.id = pu.organisation_user_id "
        "WHERE pu.project_id = d.project_id AND pu.user_id = d.created_by "
        "AND ou.organisation_id = $3)) "
        "ORDER BY d.document_number, d.created_at DESC LIMIT 20";
    auto& list = results["documents"].as_array();
    for (const auto& row :
         app.database->query(sql, {project.project_id, like, project.member_organisation_id})) {
        // A revision without a title is listed under its file name.
        auto title = row.text(2).empty() ? row.text(3) : row.text(2);
        auto subtitle = row.text(1) + " · Rev " + row.text(4);
        if (row.text(5) != "registered") {
            subtitle += " · Temporary";
        }
        list.push_back(result("documents", std::move(title), std::move(subtitle),
                              "/documents/" + row.text(0)));
    }
}

// The caller's organisations and projects, wherever the search is opened. Their addresses
// are the app's own, not relative to the open organisation or project.
void add_places(json::object& results, Access& access, std::string_view needle) {
    // Compares names in memory with the plain needle. The LIKE pattern would not do here, because
    // its percent signs and backslashes would be looked for literally.
    auto& list = results["admin"].as_array();
    for (const auto& membership : access.memberships()) {
        if (contains_folded(membership.name, needle)) {
            auto entry = result("admin", membership.name, "Organisation",
                                "/" + membership.organisation_id + "/dashboard");
            entry["absolute"] = true;
            list.push_back(std::move(entry));
        }
    }
    for (const auto& project : access.projects()) {
        if (contains_folded(project.name, needle)) {
            auto entry =
                result("admin", project.name, "Project",
                       "/" + project.organisation_id + "/" + project.project_id + "/dashboard");
            entry["absolute"] = true;
            list.push_back(std::move(entry));
        }
    }
}

// Trims the text, builds the LIKE pattern, then fills the results from the open project or,
// failing that, the open organisation. Matching pages and the caller's own places follow. A
// project id takes precedence: when one is sent, the organisation id serves to look the project
// up.
http::Response search(App& app, http::Request& request, Access& access) {
    auto text = request.query_or("q");
    auto first = text.find_first_not_of(" \t");
    text = first == std::string::npos
               ? ""
               : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    auto results = empty_results();
    // Shorter text returns the empty categories before any lookup, so even an unknown project id
    // gives a normal reply here. The size is in bytes, so one two-byte letter is enough to search.
    if (text.size() < 2) {
        return ok({{"results", std::move(results)}});
    }
    auto needle = http::lower(text);
    auto organisation_id = request.query_or("organisationId");
    auto project_id = request.query_or("projectId");
    // LIKE wildcards in the text are matched literally.
    std::string like = "%";
    // For example, the text 50%_a becomes the pattern %50\%\_a%, where only the outer percent
    // signs act as wildcards.
    for (char c : needle) {
        if (c == '%' || c == '_' || c == '\\') {
            like.push_back('\\');
        }
        like.push_back(c);
    }
    like += "%";
    // Begins with AND and refers to $2, so it has to follow a WHERE clause that uses just $1.
    constexpr const char* people_match = " AND (LOWER(u.first_name || ' ' || u.last_name) LIKE $2 "
                                         "ESCAPE '\\' OR LOWER(u.email) LIKE $2 ESCAPE '\\')"
                                         " ORDER BY u.first_name, u.last_name LIMIT 20";

    // Stays empty when nothing is open, or when the caller can see the organisation without being
    // a member of it. The people and page checks below read it.
    json::object granted;
    bool project_scope = !project_id.empty();
    if (project_scope) {
        auto project = access.project(organisation_id, project_id);
        if (!project) {
            return fail(404, "Project not found");
        }
        granted = access.project_rights(project->project_id);
        if (access.may_use_category(*project, "documents")) {
            add_documents(app, results, like, *project);
        }
        // No category is checked before these calls, so a feature whose results depend on a right
        // has to check it itself through `access`.
        for (const auto& [name, feature_search] : project_searches()) {
            feature_search(app, access, *project, like, results);
        }
        if (rights::has_category(granted, "directory")) {
            add_people(app, results, like,
                       "SELECT u.id, u.first_name, u.last_name, u.email FROM project_users pu JOIN "
                       "users u ON u.id = pu.user_id "
                       "WHERE pu.project_id = $1" +
                           std::string(people_match),
                       {project->project_id}, "/directory/people");
        }
    } else if (!organisation_id.empty()) {
        // Seeing an organisation and belonging to it are separate tests: failing the first gives a
        // 404, while passing it without a membership leaves `granted` empty.
        if (!access.can_see_organisation(organisation_id)) {
            return fail(404, "Organisation not found");
        }
        if (access.membership(organisation_id)) {
            granted = access.organisation_rights(organisation_id);
        }
        if (rights::has_category(granted, "directory")) {
            add_people(app, results, like,
                       "SELECT u.id, u.first_name, u.last_name, u.email FROM organisation_users ou "
                       "JOIN users u ON u.id = ou.user_id WHERE ou.organisation_id = $1" +
                           std::string(people_match),
                       {organisation_id}, "/directory");
        }
    }
    for (const Page& page : pages) {
        // Skips pages of the other scope, and all pages when neither an organisation nor a project
        // is open.
        if (page.project != project_scope || (organisation_id.empty() && !project_scope)) {
            continue;
        }
        // The subtitle counts as well as the title. With a project open and the rights granted,
        // "settings" finds Project Settings by its title and Project Tools by its subtitle, "Tool
        // settings of this project".
        if (!rights::has_category(granted, page.right) ||
            !(contains_folded(page.title, needle) || contains_folded(page.subtitle, needle))) {
            continue;
        }
        results[page.category].as_array().push_back(
            result(page.category, page.title, page.subtitle, page.url));
    }
    // Runs in both scopes and with nothing open, so the caller can reach another organisation or
    // project from anywhere. These entries follow the matching pages in the "admin" list.
    add_places(results, access, needle);
    return ok({{"results", std::move(results)}});
}

} // namespace

void add_search_routes(http::Router& router, App& app) {
    Routes(router, app).add("GET", "/api/search", signed_in(), [&app](http::Request& r, Scope& s) {
        return search(app, r, s.caller());
    });
}

} // namespace ostrel::organisations
