// Reading mail: the inbox, the drafts and the mail page with its thread.
#include "mail/lists.hpp"
#include "mail/shared.hpp"
#include "mail/validation.hpp"

#include <map>

namespace ostrel::mail {

Viewer viewer_of(Scope& scope, const ProjectAccess& project) {
    return {scope.caller().user().id, project.member_organisation_id, project.project_id,
            project.organisation_id};
}

std::string visible_condition(int project, int user, int organisation) {
    auto p = "$" + std::to_string(project);
    auto u = "$" + std::to_string(user);
    auto o = "$" + std::to_string(organisation);
    return "(m.project_id = " + p + " AND ((m.is_draft = 1 AND m.from_user_id = " + u +
           ") OR (m.is_draft = 0 AND (m.from_organisation_id = " + o +
           " OR EXISTS (SELECT 1 FROM mail_recipients vr WHERE vr.mail_id = m.id AND "
           "vr.organisation_id = " +
           o + ")))))";
}

db::Params visible_params(const Viewer& viewer) {
    return {viewer.project_id, viewer.user_id, viewer.organisation_id};
}

std::optional<MailRow> visible_mail(db::Connection& connection, const Viewer& viewer,
                                    std::string_view id) {
    auto params = visible_params(viewer);
    params.emplace_back(id);
    auto row = connection.first(
        "SELECT m.id, m.project_id, m.thread_id, m.parent_id, m.level, m.is_draft, "
        "m.from_user_id FROM mail_items m WHERE m.id = $4 AND " +
            visible_condition(1, 2, 3),
        params);
    if (!row) {
        return std::nullopt;
    }
    return MailRow{row->text(0),    row->text(1), row->text(2), row->optional_text(3),
                   row->integer(4), row->flag(5), row->text(6)};
}

json::array attachments_json(db::Connection& connection, std::string_view mail_id) {
    json::array out;
    for (const auto& row :
         connection.query("SELECT id, kind, name, reference_id, storage_key, content_type, size "
                          "FROM mail_attachments WHERE mail_id = $1 ORDER BY position",
                          {mail_id})) {
        out.push_back(json::object{{"id", row.text(0)},
                                   {"referenceType", row.text(1)},
                                   {"attachmentType", row.text(1)},
                                   {"referenceId", nullable(row.optional_text(3))},
                                   {"storageKey", nullable(row.optional_text(4))},
                                   {"key", nullable(row.optional_text(4))},
                                   {"fileName", row.text(2)},
                                   {"name", row.text(2)},
                                   {"contentType", nullable(row.optional_text(5))},
                                   {"type", nullable(row.optional_text(5))},
                                   {"contentLength", row.integer(6)},
                                   {"size", row.integer(6)}});
    }
    return out;
}

json::object person_json(db::Connection& connection, std::string_view user_id,
                         std::string_view organisation_user_id) {
    auto row = connection.first(
        "SELECT u.first_name, u.last_name, u.email, u.avatar_url, u.created_at, o.name, o.logo "
        "FROM users u LEFT JOIN organisation_users ou ON ou.id = $2 "
        "LEFT JOIN organisations o ON o.id = ou.organisation_id WHERE u.id = $1",
        {user_id, organisation_user_id});
    if (!row) {
        return {};
    }
    return {{"firstName", row->text(0)},
            {"lastName", row->text(1)},
            {"email", row->text(2)},
            {"avatarUrl", nullable(row->optional_text(3))},
            {"avatarStorageKey", nullptr},
            {"dateCreated", row->text(4)},
            {"organisation", row->text(5)},
            {"organisationLogoUrl", nullable(row->optional_text(6))},
            {"organisationUserId", std::string(organisation_user_id)}};
}

namespace {

std::string attachment_list_type(const std::string& kind, const std::string& content_type) {
    if (kind == "document-reference") {
        return "document";
    }
    if (kind == "mail-reference") {
        return "mail";
    }
    return content_type;
}

} // namespace

json::array list_items(db::Connection& connection, const Viewer& viewer, std::string_view where,
                       const db::Params& extra, bool status_as_name) {
    auto params = visible_params(viewer);
    params.insert(params.end(), extra.begin(), extra.end());
    auto condition = visible_condition(1, 2, 3) + " AND " + std::string(where);

    std::map<std::string, json::array> recipients;
    connection.for_each_row(
        "SELECT r.mail_id, u.first_name, u.last_name, r.email, pu.created_at, o.name, r.kind, "
        "u.avatar_url FROM mail_items m JOIN mail_recipients r ON r.mail_id = m.id "
        "LEFT JOIN users u ON u.id = r.user_id "
        "LEFT JOIN organisations o ON o.id = r.organisation_id "
        "LEFT JOIN project_users pu ON pu.project_id = m.project_id AND "
        "pu.organisation_user_id = r.organisation_user_id WHERE " +
            condition + " ORDER BY r.mail_id, r.kind DESC, r.position",
        params, [&](const db::Row& row) {
            auto name = row.text(1) + (row.text(2).empty() ? "" : " " + row.text(2));
            recipients[row.text(0)].push_back(
                json::object{{"name", name},
                             {"email", row.text(3)},
                             {"dateJoined", nullable(row.optional_text(4))},
                             {"organisation", row.text(5)},
                             {"type", row.text(6)},
                             {"avatarUrl", nullable(row.optional_text(7))},
                             {"avatarStorageKey", nullptr}});
        });
    std::map<std::string, json::array> attachments;
    connection.for_each_row(
        "SELECT a.mail_id, a.name, a.size, a.kind, a.content_type, a.storage_key "
        "FROM mail_items m JOIN mail_attachments a ON a.mail_id = m.id WHERE " +
            condition + " ORDER BY a.mail_id, a.position",
        params, [&](const db::Row& row) {
            attachments[row.text(0)].push_back(
                json::object{{"name", row.text(1)},
                             {"size", row.integer(2)},
                             {"type", attachment_list_type(row.text(3), row.text(4))},
                             {"key", nullable(row.optional_text(5))}});
        });
    json::array items;
    connection.for_each_row(
        "SELECT m.id, m.mail_number, m.subject, m.body, m.created_at, u.first_name, u.last_name, "
        "u.email, o.name, m.from_organisation_user_id, u.avatar_url, m.from_organisation_id, "
        "s.id, s.name FROM mail_items m LEFT JOIN users u ON u.id = m.from_user_id "
        "LEFT JOIN organisations o ON o.id = m.from_organisation_id "
        "LEFT JOIN option_entries s ON s.id = m.status_id WHERE " +
            condition + " ORDER BY m.created_at DESC, m.id",
        params, [&](const db::Row& row) {
            auto id = row.text(0);
            json::value status = nullptr;
            if (!row[12].is_null()) {
                status =
                    status_as_name
                        ? json::value(row.text(13))
                        : json::value(json::object{{"id", row.text(12)}, {"name", row.text(13)}});
            }
            auto name = row.text(5) + (row.text(6).empty() ? "" : " " + row.text(6));
            auto r = recipients.find(id);
            auto a = attachments.find(id);
            items.push_back(json::object{
                {"id", id},
                {"mailNumber", row.text(1)},
                {"subject", row.text(2)},
                {"body", row.text(3)},
                {"dateCreated", row.text(4)},
                {"fromName", name},
                {"fromEmail", row.text(7)},
                {"fromOrganisation", row.text(8)},
                {"organisationUserId", row.text(9)},
                {"fromUser", json::object{{"avatarUrl", nullable(row.optional_text(10))},
                                          {"avatarStorageKey", nullptr}}},
                {"recipients", r == recipients.end() ? json::array() : std::move(r->second)},
                {"type", row.text(11) == viewer.organisation_id ? "outbound" : "inbound"},
                {"status", std::move(status)},
                {"attachments", a == attachments.end() ? json::array() : std::move(a->second)}});
        });
    return items;
}

namespace {

// The Date column's range, when the address carries one: `dateFrom` and `dateTo`, each the
// first or last instant of one of the reader's own calendar days (or a bare day, read in UTC).
http::Response inbox(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto viewer = viewer_of(scope, project);
    std::string where = "m.is_draft = 0";
    db::Params range;
    for (auto [name, end] : {std::pair{"dateFrom", false}, std::pair{"dateTo", true}}) {
        auto text = request.query_or(name);
        if (text.empty()) {
            continue;
        }
        auto bound = range_bound(text, end);
        if (!bound) {
            return fail(400, "Invalid date range");
        }
        range.emplace_back(*bound);
        where += std::string(" AND m.created_at ") + (end ? "<=" : ">=") + " $" +
                 std::to_string(3 + range.size());
    }
    auto connection = app.database->lease();
    auto items = list_items(*connection, viewer, where, range, false);
    auto statuses =
        available(*connection, project.organisation_id, project.project_id, ListKind::status);
    auto types =
        available(*connection, project.organisation_id, project.project_id, ListKind::type);
    return ok({{"inboxData",
                json::object{{"items", std::move(items)},
                             {"mailStatuses", lists_json(*connection, statuses, ListKind::status)},
                             {"mailTypes", lists_json(*connection, types, ListKind::type)}}}});
}

http::Response drafts(App& app, http::Request&, Scope& scope) {
    auto viewer = viewer_of(scope, *scope.project);
    auto items = list_items(*app.database->lease(), viewer, "m.is_draft = 1", {}, true);
    return ok({{"draftsData", json::object{{"items", std::move(items)}}}});
}

json::value named(const db::Row& row, std::size_t id, std::size_t name) {
    if (row[id].is_null()) {
        return nullptr;
    }
    return json::object{{"id", row.text(id)}, {"name", row.text(name)}};
}

json::array recipients_json(db::Connection& connection, std::string_view mail_id) {
    json::array out;
    for (const auto& row : connection.query("SELECT kind, user_id, organisation_user_id FROM "
                                            "mail_recipients WHERE mail_id = $1 "
                                            "ORDER BY kind DESC, position",
                                            {mail_id})) {
        json::value user = nullptr;
        if (!row[1].is_null()) {
            auto person = person_json(connection, row.text(1), row.text(2));
            if (!person.empty()) {
                user = std::move(person);
            }
        }
        out.push_back(json::object{{"type", row.text(0)}, {"user", std::move(user)}});
    }
    return out;
}

constexpr const char* detail_sql =
    "SELECT m.id, m.mail_number, m.subject, m.body, m.created_at, m.is_draft, m.response_date, "
    "t.id, t.name, s.id, s.name, r.id, r.name, m.from_user_id, m.from_organisation_user_id, "
    "m.custom_fields, m.mail_type_id, m.parent_id, m.level "
    "FROM mail_items m LEFT JOIN option_entries t ON t.id = m.mail_type_id "
    "LEFT JOIN option_entries s ON s.id = m.status_id "
    "LEFT JOIN option_entries r ON r.id = m.response_id WHERE m.id = $1";

json::array custom_fields_json(db::Connection& connection, const db::Row& row) {
    json::array out;
    json::value stored;
    try {
        stored = json::parse(row.text(15));
    } catch (const std::exception&) {
        return out;
    }
    if (!stored.is_object() || row[16].is_null()) {
        return out;
    }
    for (const auto& field : connection.query("SELECT id, name, field_type FROM mail_custom_fields "
                                              "WHERE mail_type_id = $1 ORDER BY position, name",
                                              {row.text(16)})) {
        auto* value = stored.as_object().if_contains(field.text(0));
        if (!value || !value->is_string()) {
            continue;
        }
        out.push_back(json::object{
            {"name", field.text(1)}, {"value", value->as_string()}, {"fieldType", field.text(2)}});
    }
    return out;
}

// One mail as the mail page and the composer's trail show it.
json::object mail_parts(db::Connection& connection, const db::Row& row) {
    auto from = person_json(connection, row.text(13), row.text(14));
    return {{"mailItem", json::object{{"id", row.text(0)},
                                      {"mailNumber", row.text(1)},
                                      {"subject", row.text(2)},
                                      {"body", row.text(3)},
                                      {"dateCreated", row.text(4)},
                                      {"isDraft", row.flag(5) ? 1 : 0},
                                      {"responseDate", nullable(row.optional_text(6))}}},
            {"mailType", named(row, 7, 8)},
            {"status", named(row, 9, 10)},
            {"response", named(row, 11, 12)},
            {"fromUser", from.empty() ? json::value(nullptr) : json::value(std::move(from))},
            {"recipients", recipients_json(connection, row.text(0))},
            {"attachments", attachments_json(connection, row.text(0))},
            {"customFields", custom_fields_json(connection, row)}};
}

json::object thread_node(const db::Row& row, json::value from_user) {
    return {{"id", row.text(0)},
            {"subject", row.text(2)},
            {"fromUser", std::move(from_user)},
            {"status", named(row, 9, 10)},
            {"mailType", named(row, 7, 8)},
            {"isDraft", row.flag(5) ? 1 : 0},
            {"dateCreated", row.text(4)},
            {"level", row.integer(18)},
            {"children", json::array()}};
}

// The thread as a tree of what the viewer may see; a hidden mail's children hang from its
// nearest visible ancestor.
json::array thread_tree(db::Connection& connection, const Viewer& viewer,
                        std::string_view thread_id) {
    auto params = visible_params(viewer);
    params.emplace_back(thread_id);
    auto rows = connection.query(
        std::string(detail_sql)
                .replace(std::string(detail_sql).find("WHERE m.id = $1"),
                         std::string("WHERE m.id = $1").size(),
                         "WHERE m.thread_id = $4 AND " + visible_condition(1, 2, 3)) +
            " ORDER BY m.created_at, m.id",
        params);
    std::map<std::string, std::optional<std::string>> parents;
    for (const auto& row : connection.query(
             "SELECT id, parent_id FROM mail_items WHERE thread_id = $1", {thread_id})) {
        parents[row.text(0)] = row.optional_text(1);
    }
    std::map<std::string, json::object> nodes;
    std::vector<std::string> order;
    for (const auto& row : rows) {
        auto from = person_json(connection, row.text(13), row.text(14));
        nodes[row.text(0)] =
            thread_node(row, from.empty() ? json::value(nullptr) : json::value(std::move(from)));
        order.push_back(row.text(0));
    }
    auto visible_parent = [&](const std::string& id) -> std::string {
        auto parent = parents[id];
        for (int guard = 0; parent && guard < 10'000; ++guard) {
            if (nodes.contains(*parent)) {
                return *parent;
            }
            parent = parents[*parent];
        }
        return "";
    };
    // Children first, from the newest, so that each subtree is complete when it is moved.
    json::array roots;
    std::map<std::string, std::string> parent_of;
    for (const auto& id : order) {
        parent_of[id] = visible_parent(id);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto parent = parent_of[*it];
        if (parent.empty()) {
            continue;
        }
        auto& children = nodes[parent]["children"].as_array();
        children.insert(children.begin(), std::move(nodes[*it]));
    }
    for (const auto& id : order) {
        if (parent_of[id].empty()) {
            roots.push_back(std::move(nodes[id]));
        }
    }
    return roots;
}

json::object project_json(db::Connection& connection, std::string_view project_id) {
    auto row = connection.first("SELECT name, street_address1, city, state, country, logo "
                                "FROM projects WHERE id = $1",
                                {project_id});
    if (!row) {
        return {};
    }
    std::string state_country = row->text(3);
    if (!row->text(4).empty()) {
        state_country += (state_country.empty() ? "" : ", ") + row->text(4);
    }
    return {{"name", row->text(0)},
            {"address", json::object{{"street", nullable(row->optional_text(1))},
                                     {"city", nullable(row->optional_text(2))},
                                     {"stateAndCountry", state_country}}},
            {"logo", nullable(row->optional_text(5))}};
}

http::Response mail_page(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto viewer = viewer_of(scope, project);
    auto connection = app.database->lease();
    auto mail = visible_mail(*connection, viewer, request.param("mailId"));
    if (!mail) {
        return fail(404, "Mail not found");
    }
    auto row = connection->first(detail_sql, {mail->id});
    auto out = mail_parts(*connection, *row);
    out["mailStatuses"] = lists_json(
        *connection,
        available(*connection, project.organisation_id, project.project_id, ListKind::status),
        ListKind::status);
    out["mailResponses"] = lists_json(
        *connection,
        available(*connection, project.organisation_id, project.project_id, ListKind::response),
        ListKind::response);
    out["project"] = project_json(*connection, project.project_id);
    out["mailThread"] = thread_tree(*connection, viewer, mail->thread_id);
    json::array parents;
    auto parent = mail->parent_id;
    for (int guard = 0; parent && guard < 10'000; ++guard) {
        auto earlier = visible_mail(*connection, viewer, *parent);
        if (!earlier) {
            break;
        }
        auto earlier_row = connection->first(detail_sql, {earlier->id});
        auto parts = mail_parts(*connection, *earlier_row);
        parts["mail"] = std::move(parts["mailItem"]);
        parts.erase("mailItem");
        parents.push_back(std::move(parts));
        parent = earlier->parent_id;
    }
    out["parentMailItems"] = std::move(parents);
    return ok(std::move(out));
}

} // namespace

json::object mail_trail_entry(db::Connection& connection, std::string_view id);

json::object mail_trail_entry(db::Connection& connection, std::string_view id) {
    auto row = connection.first(detail_sql, {id});
    if (!row) {
        return {};
    }
    auto parts = mail_parts(connection, *row);
    auto item = parts["mailItem"].as_object();
    json::object entry = item;
    entry["mailType"] = row->columns[7].is_null()
                            ? json::value(nullptr)
                            : json::value(json::object{{"name", row->text(8)}});
    entry["status"] = row->columns[9].is_null()
                          ? json::value(nullptr)
                          : json::value(json::object{{"name", row->text(10)}});
    entry["response"] = row->columns[11].is_null()
                            ? json::value(nullptr)
                            : json::value(json::object{{"name", row->text(12)}});
    entry["fromUser"] = parts["fromUser"];
    entry["recipients"] = parts["recipients"];
    entry["attachments"] = parts["attachments"];
    return entry;
}

void add_page_routes(Routes& routes) {
    auto& app = routes.app();
    const auto readers = in_project(path("organisationId"), path("projectId")).right("mail");
    routes.add("GET", "/api/project/{organisationId}/{projectId}/mail/inbox", readers,
               with(app, inbox));
    routes.add("GET", "/api/project/{organisationId}/{projectId}/mail/drafts", readers,
               with(app, drafts));
    routes.add("GET", "/api/project/{organisationId}/{projectId}/mail/{mailId}", readers,
               with(app, mail_page));
}

} // namespace ostrel::mail
