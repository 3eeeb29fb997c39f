// Reading mail: the inbox, the drafts and the mail page with its thread.
#include "core/json_text.hpp"
#include "mail/lists.hpp"
#include "mail/shared.hpp"
#include "mail/validation.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>
#include <unordered_map>

namespace ostrel::mail {

// The values are listed by position, so their order must follow the fields of Viewer. The three
// page handlers build their Viewer here, and the visibility condition takes its values from it.
Viewer viewer_of(Scope& scope, const ProjectAccess& project) {
    return {scope.caller().user().id, project.member_organisation_id, project.project_id,
            project.organisation_id};
}

// Builds the SQL test for who may see a mail: a draft belongs to its author alone, a sent mail to
// its sender's organisation and to each organisation among its recipients. The arguments are
// placeholder numbers, not ids: (1, 2, 3) yields $1, $2 and $3, bound from visible_params. The
// query around it must give mail_items the alias m. The outer brackets hold the ORs together when
// callers add more with AND.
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

// The order is fixed by visible_condition(1, 2, 3): project, user, organisation. Callers append
// their own values after these, which therefore start at $4.
db::Params visible_params(const Viewer& viewer) {
    return {viewer.project_id, viewer.user_id, viewer.organisation_id};
}

// nullopt covers both an id that does not exist and a mail the viewer may not see, so callers
// cannot tell the two apart and mail_page answers 404 for both.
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

// Several values go out under two names, such as storageKey and key or contentLength and size. A
// change to one has to be made to its twin, which reads the same column.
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

// The user decides whether there is a row; the organisation is only left-joined, through the
// membership id. A user id without a user gives an empty object, which People::or_null turns into
// null.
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

namespace {

constexpr std::int64_t max_inbox_limit = 1000;

// Who the list rows name, read once per person, organisation and membership instead of once
// per row: fifty thousand mail items name a few hundred people.
class ListNames {
  public:
    struct Person {
        std::string name;
        std::string email;
        std::optional<std::string> avatar_url;
    };

    // Loads the project's members and organisations up front with two queries, so that person()
    // and organisation() go to the database only for ids that are not among them.
    ListNames(db::Connection& connection, std::string_view project_id) : connection_(connection) {
        for (const auto& row :
             connection.query("SELECT pu.organisation_user_id, pu.created_at, u.id, u.first_name, "
                              "u.last_name, u.email, u.avatar_url FROM project_users pu "
                              "JOIN users u ON u.id = pu.user_id WHERE pu.project_id = $1",
                              {project_id})) {
            joined_[row.text(0)] = row.text(1);
            people_.emplace(row.text(2), Person{full_name(row.text(3), row.text(4)), row.text(5),
                                                row.optional_text(6)});
        }
        for (const auto& row : connection.query("SELECT o.id, o.name FROM project_organisations po "
                                                "JOIN organisations o ON o.id = po.organisation_id "
                                                "WHERE po.project_id = $1",
                                                {project_id})) {
            organisations_[row.text(0)] = row.text(1);
        }
    }

    // A person who has left the project is still named: read on first sight.
    const Person* person(const std::string& user_id) {
        auto found = people_.find(user_id);
        if (found == people_.end()) {
            auto row = connection_.first(
                "SELECT first_name, last_name, email, avatar_url FROM users WHERE id = $1",
                {user_id});
            std::optional<Person> person;
            if (row) {
                person = Person{full_name(row->text(0), row->text(1)), row->text(2),
                                row->optional_text(3)};
            }
            // A user that is not found is stored as nullopt, so the miss is remembered too and not
            // queried again for each further row.
            found = people_.emplace(user_id, std::move(person)).first;
        }
        // The pointer stays valid while this object lives: unordered_map keeps its elements in
        // place when it grows, and nothing here is erased.
        return found->second ? &*found->second : nullptr;
    }

    const std::string& organisation(const std::string& id) {
        auto found = organisations_.find(id);
        if (found == organisations_.end()) {
            auto row = connection_.first("SELECT name FROM organisations WHERE id = $1", {id});
            // An unknown organisation is remembered under an empty name, which saves a second
            // query for it.
            found = organisations_.emplace(id, row ? row->text(0) : "").first;
        }
        return found->second;
    }

    // Dates come from the constructor alone, with no later query: a membership outside the project
    // has none, and the list shows null. The view points into the map and must not outlive this
    // object.
    std::optional<std::string_view> joined(const std::string& organisation_user_id) const {
        auto found = joined_.find(organisation_user_id);
        if (found == joined_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

  private:
    static std::string full_name(const std::string& first, const std::string& last) {
        return first + (last.empty() ? "" : " " + last);
    }

    db::Connection& connection_;
    std::unordered_map<std::string, std::optional<Person>> people_;
    std::unordered_map<std::string, std::string> organisations_;
    std::unordered_map<std::string, std::string> joined_;
};

// One recipient or attachment of a row, already written, with what orders it in its list.
struct Piece {
    int group = 0; // recipients: To before Cc
    std::int64_t position = 0;
    std::string json;
};
using Pieces = std::unordered_map<std::string, std::vector<Piece>>;

// Writes one mail's pieces as a JSON array, sorted here because the queries that gather them set
// no order. The sort works in place, which is why `pieces` is not const. A mail without pieces
// gets [].
void append_pieces(std::string& out, Pieces& pieces, const std::string& mail_id) {
    out += '[';
    auto found = pieces.find(mail_id);
    if (found != pieces.end()) {
        auto& list = found->second;
        std::sort(list.begin(), list.end(), [](const Piece& a, const Piece& b) {
            return std::tie(a.group, a.position) < std::tie(b.group, b.position);
        });
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += list[i].json;
        }
    }
    out += ']';
}

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return *text;
}

} // namespace

// Appends a JSON array of the mails that match `where` to `out`, in three passes: recipients,
// attachments, then the mails, with the first two held by mail id until their mail is written.
// `where` may use the columns of m and placeholders from $4 on, whose values come in `extra`. It
// is pasted into the SQL as it stands, so callers build it from fixed text. A limit of 0 or less
// means no limit.
void write_list_items(std::string& out, db::Connection& connection, const Viewer& viewer,
                      std::string_view where, const db::Params& extra, bool status_as_name,
                      std::int64_t limit) {
    auto params = visible_params(viewer);
    params.insert(params.end(), extra.begin(), extra.end());
    auto condition = visible_condition(1, 2, 3) + " AND " + std::string(where);
    // The id breaks ties between equal times. That matters with a limit: the subquery for the
    // lists and the query for the mails must choose the same rows.
    constexpr std::string_view order = " ORDER BY m.created_at DESC, m.id";
    auto limited = limit > 0 ? std::string(order) + " LIMIT " + std::to_string(limit) : "";
    // The lists of the newest rows only, when only those are written: read from those rows,
    // not by testing every mail of the project against them.
    auto lists_source = limit > 0
                            ? "(SELECT m.id FROM mail_items m WHERE " + condition + limited + ") m"
                            : "mail_items m";
    // lists_source is named m in both forms and the placeholders are the same, so one JOIN text
    // and one parameter list serve either. The condition sits inside the subquery when there is a
    // limit, and here when there is none.
    auto lists_condition = limit > 0 ? std::string() : " WHERE " + condition;
    ListNames names(connection, viewer.project_id);

    // Each row's lists are read for all rows at once and ordered per row here: a sort of every
    // recipient of the project in the database costs more than many small ones.
    Pieces recipients;
    connection.for_each_row(
        "SELECT r.mail_id, r.kind, r.position, r.user_id, r.organisation_user_id, "
        "r.organisation_id, r.email FROM " +
            lists_source + " JOIN mail_recipients r ON r.mail_id = m.id" + lists_condition,
        params, [&](const db::Row& row) {
            const auto* person = row[3].is_null() ? nullptr : names.person(row.text(3));
            // "to" sorts as group 0 and the rest as 1, so position only orders within a group: a
            // Cc at position 0 still follows a To at position 5.
            Piece piece{row.text(1) == "to" ? 0 : 1, row.integer(2), {}};
            json_text::ObjectWriter(piece.json)
                .text("name", person ? std::string_view(person->name) : "")
                .text("email", row.text(6))
                .nullable_text("dateJoined", names.joined(row.text(4)))
                .text("organisation", names.organisation(row.text(5)))
                .text("type", row.text(1))
                .nullable_text("avatarUrl",
                               person && person->avatar_url
                                   ? std::optional<std::string_view>(*person->avatar_url)
                                   : std::nullopt)
                .raw("avatarStorageKey", "null")
                .close();
            recipients[row.text(0)].push_back(std::move(piece));
        });
    Pieces attachments;
    connection.for_each_row(
        "SELECT a.mail_id, a.name, a.size, a.kind, a.content_type, a.storage_key, a.position "
        "FROM " +
            lists_source + " JOIN mail_attachments a ON a.mail_id = m.id" + lists_condition,
        params, [&](const db::Row& row) {
            Piece piece{0, row.integer(6), {}};
            auto key = row.optional_text(5);
            json_text::ObjectWriter(piece.json)
                .text("name", row.text(1))
                .number("size", row.integer(2))
                .text("type", attachment_list_type(row.text(3), row.text(4)))
                .nullable_text("key", view_of(key))
                .close();
            attachments[row.text(0)].push_back(std::move(piece));
        });

    out += '[';
    bool first = true;
    connection.for_each_row(
        "SELECT m.id, m.mail_number, m.subject, m.body, m.created_at, m.from_user_id, "
        "m.from_organisation_user_id, m.from_organisation_id, s.id, s.name "
        "FROM mail_items m LEFT JOIN option_entries s ON s.id = m.status_id WHERE " +
            condition + (limit > 0 ? limited : std::string(order)),
        params, [&](const db::Row& row) {
            if (!first) {
                out += ',';
            }
            first = false;
            auto id = row.text(0);
            const auto* sender = row[5].is_null() ? nullptr : names.person(row.text(5));
            auto sender_organisation = row.text(7);
            // `item` writes straight into `out` and stays open until close(). Nothing else may be
            // appended to `out` in between, so the nested object and lists are built in strings of
            // their own and handed over with raw().
            json_text::ObjectWriter item(out);
            item.text("id", id)
                .text("mailNumber", row.text(1))
                .text("subject", row.text(2))
                .text("body", row.text(3))
                .text("dateCreated", row.text(4))
                .text("fromName", sender ? std::string_view(sender->name) : "")
                .text("fromEmail", sender ? std::string_view(sender->email) : "")
                .text("fromOrganisation",
                      row[7].is_null() ? "" : names.organisation(sender_organisation))
                .text("organisationUserId", row.text(6));
            std::string from_user;
            json_text::ObjectWriter(from_user)
                .nullable_text("avatarUrl",
                               sender && sender->avatar_url
                                   ? std::optional<std::string_view>(*sender->avatar_url)
                                   : std::nullopt)
                .raw("avatarStorageKey", "null")
                .close();
            item.raw("fromUser", from_user);
            std::string list;
            append_pieces(list, recipients, id);
            // Direction goes by organisation, not by person: a mail sent by a colleague of the
            // viewer is outbound too.
            item.raw("recipients", list)
                .text("type",
                      sender_organisation == viewer.organisation_id ? "outbound" : "inbound");
            // Status has three shapes: null when unset or when its option entry is not found, the
            // bare name for the drafts, and an object of id and name for the inbox.
            if (row[8].is_null()) {
                item.raw("status", "null");
            } else if (status_as_name) {
                item.text("status", row.text(9));
            } else {
                std::string status;
                json_text::ObjectWriter(status)
                    .text("id", row.text(8))
                    .text("name", row.text(9))
                    .close();
                item.raw("status", status);
            }
            list.clear();
            append_pieces(list, attachments, id);
            item.raw("attachments", list);
            item.close();
        });
    out += ']';
}

namespace {

// The Date column's range, when the address carries one: `dateFrom` and `dateTo`, each the
// first or last instant of one of the reader's own calendar days (or a bare day, read in UTC).
// `limit` asks for the newest mail only: the screen paints its first page from those while the
// whole inbox, megabytes in a large project, is on its way.
http::Response inbox(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    std::int64_t limit = 0;
    if (auto text = request.query_or("limit"); !text.empty()) {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
        // from_chars stops at the first character it cannot use, so "10x" is caught by comparing
        // the end pointer; a number too big for 64 bits comes back as an error. Without the
        // parameter the limit stays 0, which write_list_items takes as no limit.
        if (error != std::errc() || end != text.data() + text.size() || limit < 1 ||
            limit > max_inbox_limit) {
            return fail(400, "Invalid limit");
        }
    }
    auto viewer = viewer_of(scope, project);
    std::string where = "m.is_draft = 0";
    db::Params range;
    // Each bound given becomes a UTC time text with a placeholder of its own. Three are taken by
    // visible_params, and the size is read after the value is added: with dateTo alone
    // range.size() is 1 and the clause is m.created_at <= $4; with both, dateTo gets $5.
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
    std::string body = R"({"success":true,"inboxData":{"items":)";
    write_list_items(body, *connection, viewer, where, range, false, limit);
    auto statuses =
        available(*connection, project.organisation_id, project.project_id, ListKind::status);
    auto types =
        available(*connection, project.organisation_id, project.project_id, ListKind::type);
    body += R"(,"mailStatuses":)";
    body += json::serialize(lists_json(*connection, statuses, ListKind::status));
    body += R"(,"mailTypes":)";
    body += json::serialize(lists_json(*connection, types, ListKind::type));
    body += "}}";
    return json_text_reply(200, std::move(body));
}

http::Response drafts(App& app, http::Request&, Scope& scope) {
    auto viewer = viewer_of(scope, *scope.project);
    std::string body = R"({"success":true,"draftsData":{"items":)";
    // The leased connection is a temporary that lives until this call has returned. Only the
    // viewer's own drafts come out, since visible_condition ties a draft to its author.
    write_list_items(body, *app.database->lease(), viewer, "m.is_draft = 1", {}, true);
    body += "}}";
    return json_text_reply(200, std::move(body));
}

// Takes the id and name columns of one joined table; a null id, from an unset link or a LEFT JOIN
// without a match, becomes null.
json::value named(const db::Row& row, std::size_t id, std::size_t name) {
    if (row[id].is_null()) {
        return nullptr;
    }
    return json::object{{"id", row.text(id)}, {"name", row.text(name)}};
}

// The people of one mail page, read once each: a long thread names the same few people in
// every one of its mails.
class People {
  public:
    explicit People(db::Connection& connection) : connection_(connection) {}

    // Keyed by user and membership together, because the organisation shown depends on the
    // membership. The reference holds while others are added, since std::map does not move its
    // entries. The empty object of an unknown user is kept as well, so it is not looked up twice.
    const json::object& of(const std::string& user_id, const std::string& organisation_user_id) {
        auto key = std::make_pair(user_id, organisation_user_id);
        auto found = known_.find(key);
        if (found == known_.end()) {
            found =
                known_.emplace(key, person_json(connection_, user_id, organisation_user_id)).first;
        }
        return found->second;
    }

    json::value or_null(const std::string& user_id, const std::string& organisation_user_id) {
        const auto& person = of(user_id, organisation_user_id);
        return person.empty() ? json::value(nullptr) : json::value(person);
    }

  private:
    db::Connection& connection_;
    std::map<std::pair<std::string, std::string>, json::object> known_;
};

// Descending order by spelling puts "to" ahead of "cc", and position orders within a kind. A
// recipient without a user id is still listed, with a null user.
json::array recipients_json(db::Connection& connection, People& people, std::string_view mail_id) {
    json::array out;
    for (const auto& row : connection.query("SELECT kind, user_id, organisation_user_id FROM "
                                            "mail_recipients WHERE mail_id = $1 "
                                            "ORDER BY kind DESC, position",
                                            {mail_id})) {
        json::value user = nullptr;
        if (!row[1].is_null()) {
            user = people.or_null(row.text(1), row.text(2));
        }
        out.push_back(json::object{{"type", row.text(0)}, {"user", std::move(user)}});
    }
    return out;
}

// Readers of this query use column numbers: 7 to 12 hold the id and name pairs of type, status and
// response, 13 and 14 the sender, 15 the custom fields, 16 the type id and 18 the level. New
// columns belong at the end. The closing WHERE text is also searched for by thread_tree, so its
// wording cannot change alone.
constexpr const char* detail_sql =
    "SELECT m.id, m.mail_number, m.subject, m.body, m.created_at, m.is_draft, m.response_date, "
    "t.id, t.name, s.id, s.name, r.id, r.name, m.from_user_id, m.from_organisation_user_id, "
    "m.custom_fields, m.mail_type_id, m.parent_id, m.level "
    "FROM mail_items m LEFT JOIN option_entries t ON t.id = m.mail_type_id "
    "LEFT JOIN option_entries s ON s.id = m.status_id "
    "LEFT JOIN option_entries r ON r.id = m.response_id WHERE m.id = $1";

// The mail stores its values in one JSON object keyed by field id; names, types and order come
// from the fields now defined for its mail type. A value whose field is gone is therefore left
// out, and so is a field whose value is missing or not a string.
json::array custom_fields_json(db::Connection& connection, const db::Row& row) {
    json::array out;
    json::value stored;
    try {
        stored = json::parse(row.text(15));
    } catch (const std::exception&) {
        // Text that does not parse costs the page its custom fields only, not the whole mail.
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
json::object mail_parts(db::Connection& connection, People& people, const db::Row& row) {
    // The column numbers are those of detail_sql, so the row must come from that query or from one
    // with the same SELECT list. isDraft goes out as 1 or 0, not as a boolean.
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
            {"fromUser", people.or_null(row.text(13), row.text(14))},
            {"recipients", recipients_json(connection, people, row.text(0))},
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
json::array thread_tree(db::Connection& connection, People& people, const Viewer& viewer,
                        std::string_view thread_id) {
    auto params = visible_params(viewer);
    params.emplace_back(thread_id);
    // Reuses detail_sql with its last clause swapped, so the columns keep their numbers. If the
    // searched text were absent, find() would give npos and replace() would throw
    // std::out_of_range.
    auto rows = connection.query(
        std::string(detail_sql)
                .replace(std::string(detail_sql).find("WHERE m.id = $1"),
                         std::string("WHERE m.id = $1").size(),
                         "WHERE m.thread_id = $4 AND " + visible_condition(1, 2, 3)) +
            " ORDER BY m.created_at, m.id",
        params);
    // The links of every mail in the thread, hidden ones included: without them the climb from a
    // reply could not get past a hidden parent.
    std::map<std::string, std::optional<std::string>> parents;
    for (const auto& row : connection.query(
             "SELECT id, parent_id FROM mail_items WHERE thread_id = $1", {thread_id})) {
        parents[row.text(0)] = row.optional_text(1);
    }
    std::map<std::string, json::object> nodes;
    std::vector<std::string> order;
    for (const auto& row : rows) {
        nodes[row.text(0)] = thread_node(row, people.or_null(row.text(13), row.text(14)));
        order.push_back(row.text(0));
    }
    // Climbs from a mail until it meets one in nodes. With A visible, B hidden below it and C
    // below B, C starts at B, steps to A and returns A. An empty result means no visible ancestor,
    // and the mail becomes a root. An id the map does not know gets an empty parent from
    // operator[], which ends the climb; the guard ends it after 10,000 steps if hidden links form
    // a loop.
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
        // Inserting in front undoes the backward walk, so children end up oldest first, like the
        // roots below.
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
    // Joined so that no comma stands alone: "NSW" and "Australia" give "NSW, Australia", and
    // either one by itself is shown without a comma.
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

// Answers with one mail and all that surrounds it: the choices for status and response, the
// project, the thread as a tree and the chain of earlier mails. The visibility check comes first,
// as detail_sql has no such test of its own. One People serves the mail, the tree and the chain,
// so a person found in all three is read once per request.
http::Response mail_page(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto viewer = viewer_of(scope, project);
    auto connection = app.database->lease();
    auto mail = visible_mail(*connection, viewer, request.param("mailId"));
    if (!mail) {
        return fail(404, "Mail not found");
    }
    People people(*connection);
    auto row = connection->first(detail_sql, {mail->id});
    auto out = mail_parts(*connection, people, *row);
    out["mailStatuses"] = lists_json(
        *connection,
        available(*connection, project.organisation_id, project.project_id, ListKind::status),
        ListKind::status);
    out["mailResponses"] = lists_json(
        *connection,
        available(*connection, project.organisation_id, project.project_id, ListKind::response),
        ListKind::response);
    out["project"] = project_json(*connection, project.project_id);
    out["mailThread"] = thread_tree(*connection, people, viewer, mail->thread_id);
    json::array parents;
    // Follows parent_id upwards, nearest parent first. Unlike thread_tree, which steps over a
    // hidden mail, this chain ends at the first one the viewer may not see. The count keeps a loop
    // of parent links from running for ever.
    auto parent = mail->parent_id;
    for (int guard = 0; parent && guard < 10'000; ++guard) {
        auto earlier = visible_mail(*connection, viewer, *parent);
        if (!earlier) {
            break;
        }
        auto earlier_row = connection->first(detail_sql, {earlier->id});
        auto parts = mail_parts(*connection, people, *earlier_row);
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

// Flattens mail_parts for one mail: the fields of mailItem become the top level, type, status and
// response carry a name without the id, and customFields is dropped. No viewer is passed, so
// whether the mail may be seen is for the caller to settle first. An unknown id gives an empty
// object.
json::object mail_trail_entry(db::Connection& connection, std::string_view id) {
    auto row = connection.first(detail_sql, {id});
    if (!row) {
        return {};
    }
    People people(connection);
    auto parts = mail_parts(connection, people, *row);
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

// The three pages share one access rule, built from the organisation and project in the path and
// the "mail" right. Their handlers dereference scope.project without a test, so a route added here
// needs a rule that puts a project in scope. The inbox and drafts paths also fit the {mailId}
// pattern and are registered ahead of it.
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
