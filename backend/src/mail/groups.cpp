// Distribution groups: named sets of project people for addressing mail. Any member of the
// project may keep them; every member added must take part in the group's own project.
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "mail/shared.hpp"

namespace ostrel::mail {

// Declared outside the unnamed namespace on purpose: inside it, this would name a separate
// function local to this source.
json::array people_of_project(db::Connection& connection, std::string_view project_id);

namespace {

// Both limits are handed to the field readers, which run before read_naming trims the text.
constexpr std::size_t name_limit = 200;
constexpr std::size_t description_limit = 2000;

// Finds the organisation and project a group belongs to, so that access is checked against the
// stored group and not against anything the request claims. Unknown ids add no location.
std::vector<Location> locate_groups(db::Connection& connection,
                                    const std::vector<std::string>& ids) {
    std::vector<Location> out;
    for (const auto& id : ids) {
        if (auto row = connection.first(
                "SELECT organisation_id, project_id FROM distribution_groups WHERE id = $1",
                {id})) {
            out.push_back({row->text(0), row->text(1), ""});
        }
    }
    return out;
}

// Lists a group's members in the order they were added, with the id breaking ties, since members
// added in one request share a time. Despite its name, only_added_after is an inclusive bound: a
// member created at exactly that time is returned, and add_members depends on this.
json::array members_json(db::Connection& connection, std::string_view group_id,
                         std::string_view only_added_after = "") {
    json::array out;
    for (const auto& row : connection.query(
             "SELECT gm.id, gm.organisation_user_id, u.id, u.first_name, u.last_name, u.email, "
             "u.avatar_url FROM distribution_group_members gm "
             "JOIN organisation_users ou ON ou.id = gm.organisation_user_id "
             "LEFT JOIN users u ON u.id = ou.user_id WHERE gm.group_id = $1 AND "
             "gm.created_at >= $2 ORDER BY gm.created_at, gm.id",
             {group_id, only_added_after})) {
        // The users table is joined with LEFT JOIN, so a membership without a user row still
        // appears, with user as null. The membership itself must exist in organisation_users, or
        // the member is dropped.
        json::value user = nullptr;
        if (!row[2].is_null()) {
            user = json::object{{"id", row.text(2)},
                                {"firstName", row.text(3)},
                                {"lastName", row.text(4)},
                                {"email", row.text(5)},
                                {"avatarUrl", nullable(row.optional_text(6))},
                                {"avatarStorageKey", nullptr}};
        }
        out.push_back(json::object{
            {"id", row.text(0)}, {"organisationUserId", row.text(1)}, {"user", std::move(user)}});
    }
    return out;
}

// Reads the row by position, so a query feeding it must select id, name, description and
// created_at in that order, as group_sql and the one in page do.
json::object group_json(db::Connection& connection, const db::Row& row, bool with_members) {
    json::object out{{"id", row.text(0)},
                     {"name", row.text(1)},
                     {"description", nullable(row.optional_text(2))},
                     {"dateCreated", row.text(3)}};
    // The members are loaded even when only their count is wanted. The count has to be taken
    // before the list is moved into the result.
    auto members = members_json(connection, row.text(0));
    out["memberCount"] = members.size();
    if (with_members) {
        out["members"] = std::move(members);
    }
    return out;
}

constexpr const char* group_sql =
    "SELECT id, name, description, created_at FROM distribution_groups WHERE id = $1";

// Shared by create and rename so that both apply the same rules. It returns a pair and not a
// response, so a bad name is refused by throwing.
std::pair<std::string, std::optional<std::string>> read_naming(const json::object& fields) {
    auto name = field_text(fields, "name", name_limit);
    auto trimmed = [](std::string text) {
        auto start = text.find_first_not_of(" \t\r\n");
        auto end = text.find_last_not_of(" \t\r\n");
        // For two spaces, "Site team" and one space, start is 2 and end is 10, giving 9
        // characters. Text made only of blanks has no start and becomes empty.
        return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
    };
    name = trimmed(name);
    if (name.empty()) {
        throw http::Refusal(fail(400, "Group name is required"));
    }
    auto description = optional_text(fields, "description", description_limit);
    if (description) {
        *description = trimmed(*description);
        // A description of blanks only is treated as none, so that no empty text is stored.
        if (description->empty()) {
            description.reset();
        }
    }
    return {name, description};
}

// Gathers what the directory page needs in one answer: the project's groups, oldest first and with
// their members, and the people who can be picked. Each group costs one further query for its
// members.
http::Response page(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto connection = app.database->lease();
    json::array groups;
    for (const auto& row : connection->query("SELECT id, name, description, created_at FROM "
                                             "distribution_groups WHERE project_id = $1 "
                                             "ORDER BY created_at, id",
                                             {project.project_id})) {
        groups.push_back(group_json(*connection, row, true));
    }
    return ok({{"groups", std::move(groups)},
               {"usersByOrg", people_of_project(*connection, project.project_id)},
               {"projectId", project.project_id},
               {"organisationId", project.organisation_id}});
}

http::Response create(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    // Validation comes before the connection is leased, so a refused name never takes one from the
    // database.
    auto [name, description] = read_naming(scope.fields);
    auto id = crypto::random_id();
    auto connection = app.database->lease();
    connection->query("INSERT INTO distribution_groups (id, organisation_id, project_id, name, "
                      "description, created_by, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                      {id, project.organisation_id, project.project_id, name, description,
                       scope.caller().user().id, now_iso()});
    // Read back on the same connection, so the answer has the shape and values of the stored row.
    // The member list of a new group is empty.
    auto row = connection->first(group_sql, {id});
    return ok({{"group", group_json(*connection, *row, true)},
               {"message", "Distribution group created successfully"}});
}

http::Response rename(App& app, http::Request& request, Scope&) {
    auto [name, description] = read_naming(read_fields(request));
    auto connection = app.database->lease();
    // Both columns are written each time, so sending a blank description clears the stored one.
    connection->query("UPDATE distribution_groups SET name = $2, description = $3 WHERE id = $1",
                      {request.param("groupId"), name, description});
    auto row = connection->first(group_sql, {request.param("groupId")});
    // Without members, the answer still carries memberCount but leaves out the list.
    return ok({{"group", group_json(*connection, *row, false)},
               {"message", "Distribution group updated successfully"}});
}

// The number of deleted rows is not looked at; whether the group exists is settled by the route,
// which locates it first.
http::Response remove(App& app, http::Request& request, Scope&) {
    app.database->query("DELETE FROM distribution_groups WHERE id = $1",
                        {request.param("groupId")});
    return ok({{"message", "Distribution group deleted successfully"}});
}

http::Response members(App& app, http::Request& request, Scope&) {
    // The leased connection is a temporary that lives until the end of this full expression, so it
    // is still held while members_json runs.
    return ok({{"members", members_json(*app.database->lease(), request.param("groupId"))}});
}

// Accepts a single string or an array of strings. A field that is absent or of another type gives
// an empty list, which both callers answer with a 400. Duplicates are kept.
std::vector<std::string> id_list(const json::object& fields, std::string_view name) {
    std::vector<std::string> out;
    auto* list = fields.if_contains(name);
    if (list && list->is_string()) {
        out.emplace_back(list->as_string());
    } else if (list && list->is_array()) {
        // An array of 1000 entries passes and one of 1001 is refused. The size is checked before
        // any entry is copied.
        if (list->as_array().size() > 1000) {
            throw http::Refusal(fail(400, "Too many members"));
        }
        for (const auto& value : list->as_array()) {
            if (!value.is_string() || value.as_string().size() > 100) {
                throw http::Refusal(fail(400, std::string("Invalid ") + std::string(name)));
            }
            out.emplace_back(value.as_string());
        }
    }
    return out;
}

http::Response add_members(App& app, http::Request& request, Scope& scope) {
    auto wanted = id_list(read_fields(request), "organisationUserIds");
    if (wanted.empty()) {
        return fail(400, "Please select at least one user");
    }
    auto group_id = request.param("groupId");
    // The project comes from the located group, so the membership check below cannot be pointed at
    // another project by the request.
    auto project_id = scope.reached.front().project_id;
    return app.database->transaction([&](db::Connection& tx) -> http::Response {
        // One time for the whole batch, used both to stamp the new rows and to find them again
        // below. Reading the clock for each row would break neither insert nor order, but the
        // batch would lose its common mark.
        auto now = now_iso();
        for (const auto& membership : wanted) {
            if (!tx.first("SELECT 1 FROM project_users WHERE project_id = $1 AND "
                          "organisation_user_id = $2",
                          {project_id, membership})) {
                // Thrown rather than returned, so that the callback does not end normally with the
                // earlier members of the list already inserted. One outsider refuses the whole
                // request.
                throw http::Refusal(fail(400, "Every member must take part in this project"));
            }
            // Someone already in the group keeps the old row and its creation time, so repeating a
            // request or an id does no harm.
            tx.query("INSERT INTO distribution_group_members (id, group_id, "
                     "organisation_user_id, created_at) VALUES ($1, $2, $3, $4) "
                     "ON CONFLICT (group_id, organisation_user_id) DO NOTHING",
                     {crypto::random_id(), group_id, membership, now});
        }
        // Lists the rows stamped now or later. If A joined at an earlier time and the request
        // names A and B, only B is returned.
        return ok({{"addedMembers", members_json(tx, group_id, now)},
                   {"message", "Members added successfully"}});
    });
}

// Expects the ids of the membership rows, as given in "id" by members_json, not organisation user
// ids.
http::Response remove_members(App& app, http::Request& request, Scope&) {
    auto ids = id_list(read_fields(request), "memberIds");
    if (ids.empty()) {
        return fail(400, "No member chosen");
    }
    std::size_t removed = 0;
    app.database->transaction([&](db::Connection& tx) {
        for (const auto& id : ids) {
            // The group is part of the condition, so an id from another group matches no row.
            // RETURNING yields one row per deletion, which makes the result size the count; an id
            // sent twice counts once.
            removed += tx.query("DELETE FROM distribution_group_members WHERE id = $1 AND "
                                "group_id = $2 RETURNING id",
                                {id, request.param("groupId")})
                           .size();
        }
    });
    // Only a request that removed no one is a 404. With three ids of which one is unknown, two are
    // removed and the answer is a success.
    if (removed == 0) {
        return fail(404, "Member not found");
    }
    return ok({{"message", "Member removed successfully"}});
}

} // namespace

void add_group_routes(Routes& routes) {
    auto& app = routes.app();
    routes.add("GET", "/api/project/{organisationId}/{projectId}/directory/distribution-groups",
               in_project(path("organisationId"), path("projectId")), with(app, page));
    // There is no project in this path, so it is taken from the body, unlike in the GET above.
    routes.add("POST", "/api/directory/distribution-groups",
               in_project(body("organisationId"), body("projectId")).writes(), with(app, create));
    const std::string one = "/api/directory/distribution-groups/{groupId}";
    // Held const and reused: the changing routes each take writes() from it, while the GET for
    // members uses it as it is.
    const auto group = at_records(path("groupId"), locate_groups).missing_as("Group not found");
    routes.add("PUT", one, group.writes(), with(app, rename));
    routes.add("DELETE", one, group.writes(), with(app, remove));
    routes.add("GET", one + "/members", group, with(app, members));
    routes.add("POST", one + "/members", group.writes(), with(app, add_members));
    routes.add("DELETE", one + "/members", group.writes(), with(app, remove_members));
}

} // namespace ostrel::mail
