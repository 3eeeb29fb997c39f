// The directory pages' data: people of a project or organisation, the people who may be added,
// and the organisations taking part in a project.
#include "accounts/passwords.hpp"
#include "app.hpp"
#include "directory/routes.hpp"
#include "directory/rules.hpp"
#include "directory/shared.hpp"
#include "permissions/templates.hpp"

#include <algorithm>
#include <map>

namespace ostrel::directory {

// lookups is the allowance that lookup_user draws on, with the caller's id as the key: 120 in ten
// minutes.
Directory::Directory(App& a)
    : app(a), lookups(120, std::chrono::minutes(10)), welcomes(50, std::chrono::hours(1)) {}

// The same text goes under both error and message, so a client may read either key. This only
// builds the reply; the handler still has to return it.
http::Response refused(int status, std::string_view text) {
    return json_reply(status, json::object{{"success", false}, {"error", text}, {"message", text}});
}

// Never returns. Throwing lets helpers whose result is not a response, such as first_count, end
// the request, and it also leaves a running transaction by exception. Use refused where the
// handler can simply return.
void refuse(int status, std::string_view text) {
    throw http::Refusal(refused(status, text));
}

// For text columns read as plain strings, where empty means nothing was entered: a first name of
// "" is sent as null. Columns that may themselves be NULL are read with optional_text and nullable
// instead.
json::value text_or_null(const std::string& text) {
    return text.empty() ? json::value(nullptr) : json::value(text);
}

// Joins the memberships table to itself on the organisation. The relation works both ways, and
// asking about the caller's own id gives true as soon as they have one membership.
bool shares_organisation(db::Connection& connection, std::string_view caller_id,
                         std::string_view user_id) {
    return connection
        .first("SELECT 1 FROM organisation_users a JOIN organisation_users b "
               "ON b.organisation_id = a.organisation_id WHERE a.user_id = $1 AND b.user_id = $2",
               {caller_id, user_id})
        .has_value();
}

namespace {

// Columns 0–17 of a person row; `place` adds the membership's template and date.
constexpr const char* person_columns =
    "SELECT u.id, ou.id, u.first_name, u.last_name, u.email, u.job_title, u.phone_number, "
    "u.avatar_url, o.id, o.name, o.description, o.discipline, o.logo, o.created_at, "
    "CASE WHEN pm.organisation_user_id IS NULL THEN 'active' ELSE 'pending' END, "
    "t.name, t.id, ";

// Follows a FROM that has already named organisation_users as ou. The pending table is joined with
// LEFT JOIN because most of the point is its absence: no row there makes the CASE above say
// active. The alias t is left to each query, since the template comes from the project place in
// one and from the membership in the other.
constexpr const char* person_joins =
    "JOIN users u ON u.id = ou.user_id JOIN organisations o ON o.id = ou.organisation_id "
    "LEFT JOIN directory_pending_members pm ON pm.organisation_user_id = ou.id ";

// Reads by position, so it is tied to the order of person_columns: 8 to 13 are the organisation,
// 14 the status, 15 and 16 the template, and 17 the date that each query appends itself. A column
// inserted in the middle shifts all the later ones.
json::object person_json(const db::Row& row) {
    json::object organisation{{"id", row.text(8)},
                              {"name", row.text(9)},
                              {"description", nullable(row.optional_text(10))},
                              {"discipline", nullable(row.optional_text(11))},
                              {"avatarUrl", nullable(row.optional_text(12))},
                              {"dateCreated", row.text(13)}};
    return {{"id", row.text(0)},
            {"organisationUserId", row.text(1)},
            {"firstName", text_or_null(row.text(2))},
            {"lastName", text_or_null(row.text(3))},
            {"email", row.text(4)},
            {"jobTitle", nullable(row.optional_text(5))},
            {"phoneNumber", nullable(row.optional_text(6))},
            {"dateOfBirth", nullptr},
            {"avatarStorageKey", nullptr},
            {"avatarUrl", nullable(row.optional_text(7))},
            {"organisation", std::move(organisation)},
            {"organisationUserStatus", row.text(14)},
            {"permissionTemplateName", nullable(row.optional_text(15))},
            {"projectPermissionTemplateId", nullable(row.optional_text(16))},
            {"dateCreated", row.text(17)}};
}

// The flag is worked out for each template from its own scope, so a list that mixes scopes is
// still marked entry by entry.
json::array template_choices(const std::vector<permissions::Template>& templates) {
    json::array out;
    for (const auto& t : templates) {
        out.push_back(permissions::template_json(t, t.scope == "project"));
    }
    return out;
}

// `?first=` asks for only the first people of the list, in its order: a screen paints its
// first page from them while the whole list is still on its way.
constexpr int most_first = 100;

// A missing or empty value gives no number, which means the whole list. Anything else must be
// digits from 1 to 100 or the request is refused, so callers can use the result without checking
// it again.
std::optional<int> first_count(const http::Request& request) {
    auto text = request.query_or("first");
    if (text.empty()) {
        return std::nullopt;
    }
    // Both tests protect the conversion below: digits alone mean stoi always finds a number, and
    // three characters at most mean it cannot overflow. "1000" and "-5" stop here, while "007"
    // passes and becomes 7.
    if (text.size() > 3 ||
        !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        refuse(400, "first must be a number from 1 to 100");
    }
    auto count = std::stoi(text);
    // Catches what three digits still allow: "0" and "101" to "999".
    if (count < 1 || count > most_first) {
        refuse(400, "first must be a number from 1 to 100");
    }
    return count;
}

http::Response project_people(Directory& d, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    // Read before a connection is leased, so a malformed value is refused without touching the
    // database.
    auto first = first_count(request);
    auto connection = d.app.database->lease();
    json::array users;
    // Goes from the project place to the membership it was given through, so a person is shown
    // with that organisation even if they belong to others. The order ends in pu.id to settle
    // equal names, which makes a limited list the exact beginning of the full one. The limit is
    // joined into the text as a number already checked by first_count.
    for (const auto& row :
         connection->query(std::string(person_columns) +
                               "pu.created_at FROM project_users pu "
                               "JOIN organisation_users ou ON ou.id = pu.organisation_user_id " +
                               person_joins +
                               "LEFT JOIN permission_templates t ON t.id = pu.template_id "
                               "WHERE pu.project_id = $1 "
                               "ORDER BY u.first_name, u.last_name, u.email, pu.id" +
                               (first ? " LIMIT " + std::to_string(*first) : std::string()),
                           {project.project_id})) {
        users.push_back(person_json(row));
    }
    // New people join one of the project's organisations; outside their own organisations the
    // caller only asks, and the organisation's administrators decide.
    json::array organisations;
    for (const auto& row : connection->query("SELECT o.id, o.name FROM project_organisations po "
                                             "JOIN organisations o ON o.id = po.organisation_id "
                                             "WHERE po.project_id = $1 ORDER BY o.name, o.id",
                                             {project.project_id})) {
        // Both conditions are needed: the caller must be a member of that organisation and hold
        // the right there. Someone who holds the right without a membership still gets
        // requiresApproval true.
        bool adds = scope.caller().membership(row.text(0)) &&
                    scope.caller().holds_in_organisation(row.text(0), "directory",
                                                         {"can_add_organisation_people"});
        organisations.push_back(
            json::object{{"id", row.text(0)}, {"name", row.text(1)}, {"requiresApproval", !adds}});
    }
    // Offers templates by the same organisation and project ids that add_to_project later checks
    // the chosen template against.
    auto templates =
        permissions::project_templates(*connection, project.organisation_id, project.project_id);
    return ok(
        {{"directory", json::object{{"users", std::move(users)},
                                    {"projectPermissionTemplates", template_choices(templates)},
                                    {"organisations", std::move(organisations)}}}});
}

// The project's people in short, for pickers elsewhere (the project manager of the settings).
http::Response project_users(Directory& d, http::Request&, Scope& scope) {
    json::array users;
    // Reads names through the user id stored on the place itself, so no membership join is needed.
    // The membership id is sent as well, because that is what remove_from_project expects.
    for (const auto& row : d.app.database->query(
             "SELECT pu.organisation_user_id, u.id, u.first_name, u.last_name, u.email "
             "FROM project_users pu JOIN users u ON u.id = pu.user_id "
             "WHERE pu.project_id = $1 "
             "ORDER BY u.first_name, u.last_name, u.email, pu.id",
             {scope.project->project_id})) {
        users.push_back(json::object{{"organisationUserId", row.text(0)},
                                     {"id", row.text(1)},
                                     {"firstName", text_or_null(row.text(2))},
                                     {"lastName", text_or_null(row.text(3))},
                                     {"email", row.text(4)}});
    }
    // The reply is a bare array, unlike the other lists here, which are wrapped in an object.
    return json_reply(200, users);
}

http::Response organisation_people(Directory& d, http::Request&, Scope& scope) {
    auto connection = d.app.database->lease();
    json::array users;
    // The same columns as in project_people, but here the template and the date come from the
    // membership itself. The template is joined with LEFT JOIN because add_to_organisation creates
    // members without one, and an inner join would drop them from the list. Memberships awaiting
    // approval are listed too, with the status pending.
    for (const auto& row :
         connection->query(std::string(person_columns) +
                               "ou.created_at FROM organisation_users ou " + person_joins +
                               "LEFT JOIN permission_templates t ON t.id = ou.template_id "
                               "WHERE ou.organisation_id = $1 "
                               "ORDER BY u.first_name, u.last_name, u.email, ou.id",
                           {scope.organisation_id})) {
        users.push_back(person_json(row));
    }
    auto templates =
        permissions::organisation_templates(*connection, scope.organisation_id, "organisation");
    return ok({{"directory",
                json::object{{"users", std::move(users)},
                             {"organisationPermissionTemplates", template_choices(templates)}}}});
}

// Memberships of the project's organisations: only they may be added to it.
http::Response project_candidates(Directory& d, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto connection = d.app.database->lease();
    json::array data;
    // Gives one row for each membership, not for each person: someone in two of the project's
    // organisations appears twice, with the same id and different uniqueId values. The place is
    // matched by user, so once that person is in the project both rows say inProject. People
    // already in it stay in the list, only marked.
    for (const auto& row : connection->query(
             "SELECT ou.id, u.id, u.first_name, u.last_name, u.email, u.avatar_url, u.job_title, "
             "o.name, ou.created_at, pu.id, pu.template_id FROM project_organisations po "
             "JOIN organisation_users ou ON ou.organisation_id = po.organisation_id "
             "JOIN users u ON u.id = ou.user_id "
             "JOIN organisations o ON o.id = ou.organisation_id "
             "LEFT JOIN project_users pu ON pu.project_id = po.project_id AND pu.user_id = u.id "
             "WHERE po.project_id = $1 ORDER BY u.first_name, u.last_name, u.email, ou.id",
             {project.project_id})) {
        // uniqueId and organisationUserId are both the membership id, which is the value
        // add_to_project takes in userOrgUserIds. The user's own id is not accepted there.
        data.push_back(
            json::object{{"uniqueId", row.text(0)},
                         {"id", row.text(1)},
                         {"fullName", display_name(row.text(2), row.text(3), row.text(4))},
                         {"email", row.text(4)},
                         {"firstName", text_or_null(row.text(2))},
                         {"lastName", text_or_null(row.text(3))},
                         {"avatarUrl", nullable(row.optional_text(5))},
                         {"jobTitle", nullable(row.optional_text(6))},
                         {"organisation", row.text(7)},
                         {"dateJoined", row.text(8)},
                         {"inProject", !row[9].is_null()},
                         {"organisationUserId", row.text(0)},
                         {"projectPermissionTemplateId", nullable(row.optional_text(10))}});
    }
    auto templates =
        permissions::project_templates(*connection, project.organisation_id, project.project_id);
    return ok({{"data", std::move(data)}, {"templates", template_choices(templates)}});
}

// People the caller already works with (a shared organisation) or who take part in this
// organisation's projects, who are not yet members.
http::Response organisation_candidates(Directory& d, http::Request&, Scope& scope) {
    auto connection = d.app.database->lease();
    // UNION merges people reached both ways into one entry, and NOT IN then takes out those who
    // are already members. NOT IN relies on user_id having no nulls, since a single null would
    // empty the result. The first half must stay in step with the check in add_to_organisation,
    // which decides who is accepted.
    auto rows = connection->query(
        "SELECT u.id, u.first_name, u.last_name, u.email, u.avatar_url, u.job_title, "
        "u.created_at, ao.name FROM users u "
        "LEFT JOIN organisations ao ON ao.id = u.active_organisation_id "
        "WHERE u.id IN ("
        " SELECT b.user_id FROM organisation_users a JOIN organisation_users b "
        " ON b.organisation_id = a.organisation_id WHERE a.user_id = $2 "
        " UNION SELECT pu.user_id FROM project_users pu JOIN projects p ON p.id = pu.project_id "
        " WHERE p.organisation_id = $1) "
        "AND u.id NOT IN (SELECT user_id FROM organisation_users WHERE organisation_id = $1) "
        "ORDER BY u.first_name, u.last_name, u.email, u.id",
        {scope.organisation_id, scope.caller().user().id});
    // One text for each person, naming the organisations they belong to. A single query fetches
    // them for everybody, which avoids one query for each row of the list. Its parameters are in
    // the opposite order to the query above: here $1 is the caller and $2 the organisation.
    std::map<std::string, std::string> memberships;
    for (const auto& row :
         connection->query("SELECT ou.user_id, o.name FROM organisation_users ou "
                           "JOIN organisations o ON o.id = ou.organisation_id "
                           "WHERE ou.user_id IN (SELECT b.user_id FROM organisation_users a "
                           "JOIN organisation_users b ON b.organisation_id = a.organisation_id "
                           "WHERE a.user_id = $1 UNION SELECT pu.user_id FROM project_users pu "
                           "JOIN projects p ON p.id = pu.project_id WHERE p.organisation_id = $2) "
                           "ORDER BY o.name, o.id",
                           {scope.caller().user().id, scope.organisation_id})) {
        auto& text = memberships[row.text(0)];
        // The separator is added only once there is something before it: "North" followed by
        // "South" becomes "North, South". The names come out alphabetically because the query
        // sorts by them.
        text += (text.empty() ? "" : ", ") + row.text(1);
    }
    json::array data;
    for (const auto& row : rows) {
        // organisation is the one the person has active, while memberships names all they belong
        // to. Looking up a person who has no entry in the map adds an empty text, so the key is
        // always filled.
        data.push_back(
            json::object{{"id", row.text(0)},
                         {"uniqueId", row.text(0)},
                         {"fullName", display_name(row.text(1), row.text(2), row.text(3))},
                         {"firstName", text_or_null(row.text(1))},
                         {"lastName", text_or_null(row.text(2))},
                         {"email", row.text(3)},
                         {"avatarUrl", nullable(row.optional_text(4))},
                         {"jobTitle", nullable(row.optional_text(5))},
                         {"organisation", nullable(row.optional_text(7))},
                         {"memberships", memberships[row.text(0)]},
                         {"dateCreated", row.text(6)}});
    }
    return ok({{"data", std::move(data)}});
}

http::Response member_organisations(Directory& d, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto connection = d.app.database->lease();
    // People are gathered by organisation id first and attached to the organisations afterwards,
    // so two queries are enough however many organisations take part. A person is counted under
    // the organisation of the membership they were placed through.
    std::map<std::string, json::array> members;
    for (const auto& row : connection->query(
             "SELECT ou.organisation_id, u.id, u.first_name, u.last_name, u.email, o.name, "
             "u.avatar_url FROM project_users pu "
             "JOIN organisation_users ou ON ou.id = pu.organisation_user_id "
             "JOIN users u ON u.id = pu.user_id JOIN organisations o ON o.id = ou.organisation_id "
             "WHERE pu.project_id = $1 ORDER BY u.first_name, u.last_name, u.email, u.id",
             {project.project_id})) {
        members[row.text(0)].push_back(
            json::object{{"id", row.text(1)},
                         {"name", display_name(row.text(2), row.text(3), row.text(4))},
                         {"firstName", text_or_null(row.text(2))},
                         {"lastName", text_or_null(row.text(3))},
                         {"email", row.text(4)},
                         {"organisation", row.text(5)},
                         {"avatarUrl", nullable(row.optional_text(6))},
                         {"avatarStorageKey", nullptr}});
    }
    json::array list;
    for (const auto& row : connection->query(
             "SELECT o.id, o.name, o.description, o.logo, o.discipline, po.created_at "
             "FROM project_organisations po JOIN organisations o ON o.id = po.organisation_id "
             "WHERE po.project_id = $1 ORDER BY o.name, o.id",
             {project.project_id})) {
        // An organisation with nobody in the project has no entry yet; the lookup creates an empty
        // array, so it is still listed, with memberCount 0. The count covers the organisation's
        // people in this project, not its whole membership.
        auto& own = members[row.text(0)];
        list.push_back(json::object{{"id", row.text(0)},
                                    {"name", row.text(1)},
                                    {"description", nullable(row.optional_text(2))},
                                    {"logoUrl", nullable(row.optional_text(3))},
                                    {"discipline", nullable(row.optional_text(4))},
                                    {"accountingLink", nullptr},
                                    {"memberCount", own.size()},
                                    {"members", own},
                                    {"dateCreated", row.text(5)}});
    }
    return ok({{"organisations", json::object{{"organisations", std::move(list)}}}});
}

// Whether the caller already sees `user_id` somewhere: a shared organisation or project, or a
// membership of an organisation that takes part in the project being added to (the add page
// lists those people anyway).
bool already_seen(db::Connection& connection, std::string_view caller_id, std::string_view user_id,
                  const std::optional<ProjectAccess>& project) {
    // The three tests run from the general to the particular and stop at the first that holds. The
    // first two depend only on the two people, the last only on the project and the person looked
    // up.
    if (shares_organisation(connection, caller_id, user_id)) {
        return true;
    }
    if (connection.first("SELECT 1 FROM project_users a JOIN project_users b "
                         "ON b.project_id = a.project_id WHERE a.user_id = $1 AND b.user_id = $2",
                         {caller_id, user_id})) {
        return true;
    }
    // Without a project this is false, so in an organisation lookup only a shared organisation or
    // a shared project makes a person seen.
    return project && connection
                          .first("SELECT 1 FROM organisation_users ou JOIN project_organisations "
                                 "po ON po.organisation_id = ou.organisation_id "
                                 "WHERE po.project_id = $1 AND ou.user_id = $2",
                                 {project->project_id, user_id})
                          .has_value();
}

// Tells the add dialogs whether an address belongs to an account, and where it already takes
// part, limited to the organisations the caller belongs to. Adding an existing account needs
// no more than that it exists (its names are never taken from the request), so a stranger's
// names, job title and id stay undisclosed: typing an address must not reveal who owns it.
http::Response lookup_user(Directory& d, http::Request& request, Scope& scope) {
    Access& access = scope.caller();
    // Taken before anything is read, so every lookup counts, also those that find nobody. The key
    // is the caller's account, so a new session does not bring a new allowance.
    if (!d.lookups.try_take(access.user().id)) {
        return refused(429, "Too many lookups. Please wait a few minutes and try again.");
    }
    // The query below compares for equality, so the typed address has to be brought into the
    // normal form first; otherwise a difference in spelling alone could hide an existing account.
    auto email = accounts::normalise_email(request.query_or("email"));
    // Starts with every key set to its "nothing known" value. The early returns below can then
    // send the reply as it stands, and a client finds the same keys in every case.
    json::object reply{{"exists", false},
                       {"alreadyInProject", false},
                       {"alreadyInOrganisation", false},
                       {"user", nullptr},
                       {"organisationMemberships", json::array()}};
    auto connection = d.app.database->lease();
    auto row = connection->first(
        "SELECT id, first_name, last_name, job_title FROM users WHERE email = $1", {email});
    if (!row) {
        return ok(std::move(reply));
    }
    auto user_id = row->text(0);
    reply["exists"] = true;
    // Everything that says who the person is or where they take part is filled in after this
    // point. For a stranger only exists has changed, and the flags and the user keep their
    // starting values.
    if (!already_seen(*connection, access.user().id, user_id, scope.project)) {
        return ok(std::move(reply));
    }
    reply["user"] = json::object{{"id", user_id},
                                 {"firstName", text_or_null(row->text(1))},
                                 {"lastName", text_or_null(row->text(2))},
                                 {"jobTitle", nullable(row->optional_text(3))}};
    // In an organisation lookup there is no project to ask about, and the flag stays false.
    if (scope.project) {
        reply["alreadyInProject"] =
            connection
                ->first("SELECT 1 FROM project_users WHERE project_id = $1 AND user_id = $2",
                        {scope.project->project_id, user_id})
                .has_value();
    }
    reply["alreadyInOrganisation"] =
        connection
            ->first("SELECT 1 FROM organisation_users WHERE organisation_id = $1 AND user_id = $2",
                    {scope.organisation_id, user_id})
            .has_value();
    // Only organisations that both belong to are listed, and only by id. The list may be empty for
    // a person who is seen through a project: if the two share project P but no organisation, user
    // is filled in and this stays an empty array.
    json::array shared;
    for (const auto& membership : connection->query(
             "SELECT b.organisation_id FROM organisation_users a JOIN organisation_users b "
             "ON b.organisation_id = a.organisation_id WHERE a.user_id = $1 AND b.user_id = $2 "
             "ORDER BY b.organisation_id",
             {access.user().id, user_id})) {
        shared.push_back(json::object{{"organisationId", membership.text(0)}});
    }
    reply["organisationMemberships"] = std::move(shared);
    return ok(std::move(reply));
}

} // namespace

void add_page_routes(Routes& routes, const std::shared_ptr<Directory>& directory) {
    // Gives each handler its own share of the Directory and hides that argument from the routes,
    // so the handlers can stay plain functions.
    auto bind = [directory](auto handler) -> ScopedHandler {
        return
            [directory, handler](http::Request& r, Scope& s) { return handler(*directory, r, s); };
    };
    // These paths name both the organisation and the project. The routes further down that name a
    // project alone, or take the ids from the query, need a gate of their own.
    const auto project = in_project(path("organisationId"), path("projectId"));
    const auto organisation = in_organisation(path("organisationId"));
    routes.add("GET", "/api/project/{organisationId}/{projectId}/directory/people",
               project.right("directory"), bind(project_people));
    // Asks for the right to add people and not merely for access to the directory, because the
    // list also shows members of the organisations who are not in the project. The organisation's
    // add page below is guarded in the same way.
    routes.add("GET", "/api/project/{organisationId}/{projectId}/directory/people/add",
               project.right("directory", {"can_add_people"}), bind(project_candidates));
    routes.add("GET", "/api/project/{organisationId}/{projectId}/directory/organisations",
               project.right("directory"), bind(member_organisations));
    routes.add("GET", "/api/organisation/{organisationId}/directory",
               organisation.right("directory"), bind(organisation_people));
    routes.add("GET", "/api/organisation/{organisationId}/directory/add",
               organisation.right("directory", {"can_add_organisation_people"}),
               bind(organisation_candidates));
    // Anyone of the project; the gate finds its organisation.
    routes.add("GET", "/api/directory/{projectId}/users", in_project(Field{}, path("projectId")),
               bind(project_users));
    // In a project, or (without projectId) in an organisation: whoever may add people there.
    routes.add("GET", "/api/directory/lookup-user",
               in_project(query("organisationId"), query("projectId"))
                   .or_organisation()
                   .right("directory", {"can_add_people", "can_add_organisation_people"}),
               bind(lookup_user));
}

} // namespace ostrel::directory
