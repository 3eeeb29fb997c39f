// Changing sent mail (status, response), its status history, deleting drafts, and the
// project's mail lists with their set-up.
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "mail/lists.hpp"
#include "mail/shared.hpp"
#include "mail/validation.hpp"

namespace ostrel::mail {

namespace {

// Changes mail that already exists and serves the lists its forms choose from. The mail handlers
// build a viewer from the request's Scope and load the mail through visible_mail, so whatever that
// viewer cannot see is answered with 404. Writers do the lookup and the write inside one
// transaction, while readers lease a connection. add_change_routes binds each handler to its paths
// and rights. nullable_id reads the optional members of a change: absent and null both give
// nullopt, and a value that is not a string or is longer than 100 throws a 400 refusal.
std::optional<std::string> nullable_id(const json::object& fields, std::string_view name) {
    auto* value = fields.if_contains(name);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_string() || value->as_string().size() > 100) {
        throw http::Refusal(fail(400, std::string("Invalid ") + std::string(name)));
    }
    return std::string(value->as_string());
}

// Changes the status, the response with its due date, or both. Which part is written depends on
// the keys present, not on their values, so a null status clears the status while a missing one
// leaves it alone.
http::Response change(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto viewer = viewer_of(scope, project);
    auto fields = read_fields(request);
    bool sets_status = fields.contains("status");
    // Response and due date are written as a pair, so either key rewrites both columns: a body
    // with only "response" sets the date to NULL, and one with only "responseDate" clears the
    // response.
    bool sets_response = fields.contains("response") || fields.contains("responseDate");
    if (!sets_status && !sets_response) {
        return fail(400, "Nothing to change");
    }
    auto status = sets_status ? nullable_id(fields, "status") : std::nullopt;
    auto response = nullable_id(fields, "response");
    auto date = nullable_id(fields, "responseDate");
    // Checked before the transaction opens, so day_of further down only meets text that has passed
    // date_format_ok.
    if (date && !date_format_ok(*date)) {
        return fail(400, "Invalid date format. Must be YYYY-MM-DD or ISO8601");
    }
    return app.database->transaction([&](db::Connection& tx) -> http::Response {
        auto mail = visible_mail(tx, viewer, request.param("mailId"));
        if (!mail) {
            return fail(404, "Mail not found");
        }
        // One timestamp serves the mail's modified_at and the history row, so the two agree
        // exactly.
        auto now = now_iso();
        if (sets_status) {
            // The name the history records when the status is cleared. Otherwise it is the list
            // entry's name, copied into the row, and status_history shows that copy instead of
            // looking the entry up again.
            std::string name = "N/A";
            if (status) {
                auto found = offered(tx, *status, project.organisation_id, project.project_id,
                                     ListKind::status);
                if (!found) {
                    return fail(400, "Unknown mail status");
                }
                name = *found;
            }
            tx.query("UPDATE mail_items SET status_id = $2, modified_at = $3 WHERE id = $1",
                     {mail->id, status, now});
            // A draft collects no history. Its first entry is written when save sends it with a
            // status.
            if (!mail->draft) {
                tx.query("INSERT INTO mail_status_changes (id, mail_id, status_id, status_name, "
                         "user_id, organisation_id, created_at) "
                         "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                         {crypto::random_id(), mail->id, status, name, viewer.user_id,
                          viewer.organisation_id, now});
            }
        }
        if (sets_response) {
            if (response && !offered(tx, *response, project.organisation_id, project.project_id,
                                     ListKind::response)) {
                return fail(400, "Unknown mail response");
            }
            // The due date is a calendar day: the day of the text, never shifted by a zone.
            std::optional<std::string> day;
            if (date) {
                day = day_of(*date);
            }
            tx.query("UPDATE mail_items SET response_id = $2, response_date = $3, "
                     "modified_at = $4 WHERE id = $1",
                     {mail->id, response, day, now});
        }
        return ok({{"message", "Mail updated"}});
    });
}

http::Response status_history(App& app, http::Request& request, Scope& scope) {
    auto viewer = viewer_of(scope, *scope.project);
    auto connection = app.database->lease();
    auto mail = visible_mail(*connection, viewer, request.param("mailId"));
    if (!mail) {
        return fail(404, "Mail not found");
    }
    json::array changes;
    // The left joins keep a change in the list even if its user or organisation row is gone.
    // Newest comes first, and the id settles the order of changes with equal times, so repeated
    // calls list them alike.
    for (const auto& row : connection->query(
             "SELECT c.id, c.status_name, c.created_at, u.first_name, u.last_name, u.email, "
             "o.name FROM mail_status_changes c LEFT JOIN users u ON u.id = c.user_id "
             "LEFT JOIN organisations o ON o.id = c.organisation_id WHERE c.mail_id = $1 "
             "ORDER BY c.created_at DESC, c.id",
             {mail->id})) {
        changes.push_back(json::object{{"id", row.text(0)},
                                       {"statusName", row.text(1)},
                                       {"dateCreated", row.text(2)},
                                       {"user", json::object{{"firstName", row.text(3)},
                                                             {"lastName", row.text(4)},
                                                             {"email", row.text(5)}}},
                                       {"organisation", json::object{{"name", row.text(6)}}}});
    }
    return ok({{"statusChanges", std::move(changes)}});
}

http::Response delete_draft(App& app, http::Request& request, Scope& scope) {
    auto viewer = viewer_of(scope, *scope.project);
    return app.database->transaction([&](db::Connection& tx) -> http::Response {
        auto mail = visible_mail(tx, viewer, request.param("mailId"));
        if (!mail) {
            return fail(404, "Mail not found");
        }
        // Sent mail gets 403 instead of 404, because the viewer has already been shown to see it.
        if (!mail->draft) {
            auto refusal = fail(403, "Only draft mail items can be deleted");
            return refusal;
        }
        // The statement tests the draft flag and the author again, so the row goes only if both
        // still hold at the moment of deletion.
        tx.query("DELETE FROM mail_items WHERE id = $1 AND is_draft = 1 AND from_user_id = $2",
                 {mail->id, viewer.user_id});
        return ok({{"message", "Draft deleted successfully"}});
    });
}

http::Response statuses(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto connection = app.database->lease();
    return json_reply(200, lists_json(*connection,
                                      available(*connection, project.organisation_id,
                                                project.project_id, ListKind::status),
                                      ListKind::status));
}

// This path names no project, so access is decided by the organisation that owns the mail type.
http::Response custom_fields(App& app, http::Request& request, Scope& scope) {
    auto connection = app.database->lease();
    auto type = connection->first(
        "SELECT organisation_id FROM option_entries WHERE id = $1 AND kind = 'mail_type'",
        {request.param("mailTypeId")});
    // An unknown type and one of an organisation the caller cannot see get the same answer, which
    // does not reveal that the second exists.
    if (!type || !scope.caller().can_see_organisation(type->text(0))) {
        return fail(404, "Mail type not found");
    }
    json::array fields;
    for (const auto& row :
         connection->query("SELECT id, name, field_type, required FROM mail_custom_fields "
                           "WHERE mail_type_id = $1 ORDER BY position, name",
                           {request.param("mailTypeId")})) {
        fields.push_back(json::object{{"id", row.text(0)},
                                      {"name", row.text(1)},
                                      {"fieldType", row.text(2)},
                                      {"required", row.flag(3)}});
    }
    return ok({{"fields", std::move(fields)}});
}

// Shared by the three "defaults" routes, which differ only in the list kind they pass.
http::Response project_defaults(App& app, Scope& scope, ListKind kind) {
    const auto& project = *scope.project;
    auto created = app.database->transaction([&](db::Connection& tx) {
        return create_defaults(tx, project.organisation_id, project.project_id, kind);
    });
    return ok({{"message", "Mail settings created"}, {"created", created}});
}

http::Response activate(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto count = app.database->transaction([&](db::Connection& tx) {
        return activate_organisation_entries(tx, project.organisation_id, project.project_id);
    });
    // Activating nothing is reported as 404, so the caller can tell an organisation without
    // entries from a successful set-up.
    if (count == 0) {
        return fail(404, "The organisation has no mail templates to activate");
    }
    return ok({{"message", "Mail settings activated for this project"}, {"activated", count}});
}

} // namespace

void add_change_routes(Routes& routes) {
    auto& app = routes.app();
    const auto in_path = in_project(path("organisationId"), path("projectId"));
    const auto readers = in_path.right("mail");
    // Changing and deleting need can_send_mail on top of the mail right that is enough for
    // reading.
    const auto senders = in_path.right("mail", {"can_send_mail"}).writes();
    // The mail page sends these to its own address, outside /api/.
    routes.add("PATCH", "/{organisationId}/{projectId}/mail/{mailId}", senders, with(app, change));
    routes.add("GET", "/{organisationId}/{projectId}/mail/{mailId}/status-history", readers,
               with(app, status_history));
    // Both delete addresses lead to delete_draft, so the shorter one refuses sent mail as well.
    routes.add("DELETE", "/api/mail/{organisationId}/{projectId}/drafts/{mailId}", senders,
               with(app, delete_draft));
    routes.add("DELETE", "/api/mail/{organisationId}/{projectId}/{mailId}", senders,
               with(app, delete_draft));
    routes.add("GET", "/api/mail/{organisationId}/{projectId}/statuses", readers,
               with(app, statuses));
    routes.add("GET", "/api/mail/mail-types/{mailTypeId}/custom-fields", signed_in(),
               with(app, custom_fields));
    // These paths carry only the project, so the organisation is taken from the request body.
    const auto set_up = in_project(body("organisationId"), path("projectId"))
                            .right("tools", {"can_manage_project_tools"})
                            .right("mail", {"can_manage_mail_settings", "can_send_mail"})
                            .writes();
    routes.add("POST", "/api/projects/{projectId}/activate-templates/mail", set_up,
               with(app, activate));
    // Adds one route for each list kind; "mail-types", for example, becomes
    // /api/projects/{projectId}/mail/templates/mail-types/defaults. The lambda captures kind by
    // value because it runs on later requests, long after the loop variable is gone.
    for (auto [segment, kind] :
         {std::pair{"mail-types", ListKind::type}, std::pair{"mail-statuses", ListKind::status},
          std::pair{"mail-responses", ListKind::response}}) {
        routes.add("POST",
                   std::string("/api/projects/{projectId}/mail/templates/") + segment + "/defaults",
                   set_up, with(app, [kind](App& a, http::Request&, Scope& s) {
                       return project_defaults(a, s, kind);
                   }));
    }
}

} // namespace ostrel::mail
