/*
 * Connects mail to the rest of the server: its routes, its default lists, its part of the project
 * search and its rules for reading and deleting stored files. add_routes hands the functions above
 * it to the registries, which call them later with the caller's access. Reading and searching both
 * build a Viewer and use the shared visibility condition, so a file or a search hit follows the
 * same rule as the mail itself. That condition takes the first three query parameters, and
 * whatever is added comes after them as $4.
 */
#include "mail/routes.hpp"

#include "files/deletion_guards.hpp"
#include "mail/lists.hpp"
#include "mail/shared.hpp"
#include "organisations/search_hooks.hpp"
#include "organisations/tool_defaults.hpp"

namespace ostrel::mail {

namespace {

// The key's prefix alone marks a mail file; pasted images are stored under it as well.
bool mail_attachment(const files::FileRecord& record) {
    return record.key.starts_with("mail-attachments/");
}

bool uploaded_by(db::Connection& connection, const files::FileRecord& record,
                 std::string_view user_id) {
    return connection
        .first("SELECT 1 FROM files WHERE id = $1 AND uploaded_by = $2", {record.id, user_id})
        .has_value();
}

// An attachment is read by its uploader, and by whoever can see a mail that carries it.
bool may_read(db::Connection& connection, Access& access, const files::FileRecord& record) {
    // Files outside the mail prefix pass at once, as this rule has nothing to say about them.
    // Uploaders pass before any mail is consulted, since a fresh upload is not carried by one yet.
    if (!mail_attachment(record) || uploaded_by(connection, record, access.user().id)) {
        return true;
    }
    auto project = access.project(record.organisation_id, record.project_id);
    if (!project) {
        return false;
    }
    Viewer viewer{access.user().id, project->member_organisation_id, project->project_id,
                  project->organisation_id};
    auto params = visible_params(viewer);
    params.emplace_back(record.key);
    if (connection
            .first("SELECT 1 FROM mail_attachments a JOIN mail_items m ON m.id = a.mail_id "
                   "WHERE a.storage_key = $4 AND " +
                       visible_condition(1, 2, 3),
                   params)
            .has_value()) {
        return true;
    }
    // A pasted image travels as its address inside the body.
    std::string like = "%/api/files/";
    // Escapes what LIKE would treat as a pattern. A key with "a_b" becomes "a\_b"; unescaped, the
    // underscore would match any character and another file's address could count as this one.
    for (char c : record.key) {
        if (c == '%' || c == '_' || c == '\\') {
            like.push_back('\\');
        }
        like.push_back(c);
    }
    // Takes the place of the plain key as $4, so the three visibility parameters serve both
    // queries.
    params.back() = like + "%";
    return connection
        .first("SELECT 1 FROM mail_items m WHERE m.body LIKE $4 ESCAPE '\\' AND " +
                   visible_condition(1, 2, 3),
               params)
        .has_value();
}

// A storage delete removes only the caller's own upload that no mail or draft carries yet.
std::optional<files::Refusal> may_delete(db::Connection& tx, Access& access,
                                         const files::FileRecord& record) {
    // No refusal means this rule does not object to the deletion.
    if (!mail_attachment(record)) {
        return std::nullopt;
    }
    if (!uploaded_by(tx, record, access.user().id)) {
        // Says "not found" rather than "forbidden", so the answer does not confirm another user's
        // file.
        return files::Refusal{404, "File not found"};
    }
    // Does not look at is_draft, so a file attached to a draft is held back just as one in a sent
    // mail.
    if (tx.first("SELECT 1 FROM mail_attachments a JOIN mail_items m ON m.id = a.mail_id "
                 "WHERE a.storage_key = $1 AND m.project_id = $2",
                 {record.key, record.project_id})) {
        return files::Refusal{409, "This file is attached to a mail"};
    }
    return std::nullopt;
}

// The search's mail category: numbers and subjects of the mail the caller may see.
void search(App& app, Access& access, const ProjectAccess& project, const std::string& like,
            json::object& results) {
    if (!access.may_use_category(project, "mail")) {
        return;
    }
    Viewer viewer{access.user().id, project.member_organisation_id, project.project_id,
                  project.organisation_id};
    auto params = visible_params(viewer);
    params.emplace_back(like);
    // The caller must have put an array under "mail" beforehand: for a missing key, operator[]
    // would insert a null and as_array would throw.
    auto& list = results["mail"].as_array();
    // The columns are lowercased but the pattern is not, so `like` has to arrive in lower case,
    // with its wildcards in place and literal ones escaped by a backslash.
    for (const auto& row : app.database->query(
             "SELECT m.id, m.mail_number, m.subject, m.is_draft FROM mail_items m WHERE " +
                 visible_condition(1, 2, 3) +
                 " AND (LOWER(m.mail_number) LIKE $4 ESCAPE '\\' OR LOWER(m.subject) LIKE $4 "
                 "ESCAPE '\\') ORDER BY m.created_at DESC, m.id LIMIT 20",
             params)) {
        list.push_back(json::object{{"title", row.text(2)},
                                    {"subtitle", row.flag(3) ? "Draft" : row.text(1)},
                                    {"category", "mail"},
                                    {"url", "/mail/" + row.text(0)}});
    }
}

} // namespace

void add_routes(http::Router& router, App& app) {
    organisations::register_tool({
        "mail",
        {kind_name(ListKind::type), kind_name(ListKind::status), kind_name(ListKind::response)},
        [](db::Connection& tx, std::string_view organisation_id, std::string_view kind) {
            // Turns the stored kind name back into its enum value; a name that is none of the
            // three creates nothing. The empty project id places the defaults at the
            // organisation's level.
            for (auto each : {ListKind::type, ListKind::status, ListKind::response}) {
                if (kind_name(each) == kind) {
                    create_defaults(tx, organisation_id, "", each);
                }
            }
        },
    });
    organisations::register_project_search("mail", search);
    app.deletion_guards->add(may_delete);
    app.deletion_guards->add_reader(may_read);
    // Needed only while the routes are being added. Handlers built by with() keep a reference to
    // the app, which must therefore outlive the router.
    Routes routes(router, app);
    add_compose_routes(routes);
    add_page_routes(routes);
    add_change_routes(routes);
    add_group_routes(routes);
    add_transmittal_routes(routes);
    add_download_routes(routes);
    add_image_routes(routes);
}

} // namespace ostrel::mail
