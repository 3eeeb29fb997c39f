// Creating organisations and projects, finding organisations to join, and the applications
// to join them.
#include "app.hpp"
#include "billing/routes.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "organisations/form.hpp"
#include "organisations/handlers.hpp"
#include "organisations/membership.hpp"
#include "organisations/placed_members.hpp"
#include "organisations/routes.hpp"
#include "organisations/scope.hpp"
#include "organisations/tool_defaults.hpp"
#include "permissions/templates.hpp"

#include <algorithm>

namespace ostrel::organisations {

namespace {

// Counted over the last 24 hours rather than per calendar day. Nine creations in that window still
// allow a tenth, and ten refuse the next.
constexpr int creations_per_day = 10;
// Caps the entries in a search answer. The query reads twice as many rows, 40, so up to 20 rows of
// the caller's own organisations can be dropped and the list can still fill.
constexpr std::size_t search_results = 20;

// Checks the whole form first, then the creation limit, then writes everything in one transaction.
// Refusals found inside the transaction leave it as http::Refusal exceptions, which are not caught
// here and carry their response to the caller.
http::Response create_organisation(App& app, http::Request& request, Access& access) {
    auto fields = read_fields(request);
    Form form(fields);
    auto name = form.required("name", 2, 50, "Organisation name must be at least 2 characters.",
                              "Organisation name must be less than 50 characters.");
    // A missing number becomes an empty string, not null. The duplicate check below therefore also
    // matches two organisations that both lack a number.
    auto business_number = normalise_business_number(
        form.optional("businessNumber", 50, "Business number must be less than 50 characters.")
            .value_or(""));
    auto account_type = field_text(fields, "accountType", 10);
    // Only these two exact values pass. The host value later decides whether billing runs, so a
    // new account type needs a decision there too. The error goes into the form so that it is
    // reported together with the other field errors.
    if (account_type != "host" && account_type != "guest") {
        form.add_error("accountType", "Choose a host or a guest plan");
    }
    auto discipline = read_discipline(form, 100);
    auto mail_prefix = read_mail_prefix(form, "mailPrefix", 10);
    auto payment_method = field_text(fields, "paymentMethodId", 200);
    auto promotion = optional_text(fields, "promoCode", 50);
    if (!form.valid()) {
        return form.failure();
    }
    const auto& user_id = access.user().id;
    // Start of the rolling window; creations older than this no longer count against the user.
    auto since = iso_time(std::chrono::system_clock::now() - std::chrono::hours(24));
    auto made = app.database->first(
        "SELECT COUNT(*) FROM organisation_creations WHERE user_id = $1 AND created_at > $2",
        {user_id, since});
    if (made && made->integer(0) >= creations_per_day) {
        return fail(429, "You can create at most " + std::to_string(creations_per_day) +
                             " organisations a day. Please try again tomorrow.");
    }
    // Made before the transaction because the response after it needs the same id.
    auto id = crypto::random_id();
    try {
        app.database->transaction([&](db::Connection& tx) {
            // The name is compared without regard to case, the normalised number exactly. "Acme"
            // and "ACME" with the same number clash, while the same name with a different number
            // is accepted.
            if (tx.first("SELECT 1 FROM organisations WHERE LOWER(name) = LOWER($1) AND "
                         "business_number = $2",
                         {name, business_number})) {
                throw http::Refusal(identical_organisation());
            }
            auto now = now_iso();
            tx.query("INSERT INTO organisations (id, name, account_type, description, "
                     "business_number, discipline, mail_prefix, created_by, created_at) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                     {id, name, account_type, nullptr, business_number, discipline, mail_prefix,
                      user_id, now});
            // Comes after the organisation row and before the membership row: it needs the
            // organisation's id, and the membership stores the template id it returns.
            auto owner = permissions::create_full_template(
                tx, id, "organisation", "Organisation Owner", "Every permission", "Users");
            tx.query("INSERT INTO organisation_users (id, organisation_id, user_id, template_id, "
                     "is_admin, created_at) VALUES ($1, $2, $3, $4, 1, $5)",
                     {crypto::random_id(), id, user_id, owner, now});
            // The row the daily limit counts. It is written in the same transaction as the
            // organisation, so a creation that fails is not meant to use up the limit.
            tx.query("INSERT INTO organisation_creations (user_id, created_at) VALUES ($1, $2)",
                     {user_id, now});
            // The new organisation becomes the active one even if another was active, but it
            // becomes the primary one only when the user had none.
            tx.query("UPDATE users SET active_organisation_id = $2, primary_organisation_id = "
                     "COALESCE(primary_organisation_id, $2) WHERE id = $1",
                     {user_id, id});
            if (account_type == "host") {
                // Runs last, on the same connection, when the organisation and its owner are
                // already written. An empty result means the subscription went through; a value is
                // the response to refuse with. Guest accounts skip this, so their payment method
                // and promotion code go unused.
                if (auto refused = billing::subscribe(tx, user_id, id, payment_method, promotion)) {
                    // Thrown rather than returned, because a plain return would end the
                    // transaction normally with the rows above in place.
                    throw http::Refusal(std::move(*refused));
                }
            }
        });
    } catch (const db::UniqueViolation&) {
        // Covers a duplicate that the SELECT could not see, such as one inserted by a concurrent
        // request and stopped by a unique constraint. The answer is the same as for a duplicate
        // found up front.
        return identical_organisation();
    }
    return ok({{"message", "Organisation created successfully"},
               {"organisationId", id},
               {"data", json::object{{"id", id}, {"name", name}, {"accountType", account_type}}}});
}

// Builds a "contains" pattern for a LIKE with backslash as its escape character. The text is
// lowered to match LOWER(o.name) in the query, and the wildcards are escaped so that they match
// literally: "50%_A" becomes "%50\%\_a%". Empty text gives "%%", which matches every name, so the
// caller must switch the name condition off for it.
std::string like_pattern(std::string_view text) {
    std::string like = "%";
    for (char c : http::lower(text)) {
        if (c == '%' || c == '_' || c == '\\') {
            like.push_back('\\');
        }
        like.push_back(c);
    }
    return like + "%";
}

// Matches organisations by part of the name or by the exact business number, optionally narrowed
// by country. It runs for any signed-in user, so it returns only the id, name, number and office
// address, plus whether the caller is a member.
http::Response search(App& app, http::Request& request, Access& access) {
    auto name = trim(request.query_or("name"));
    auto business_number = normalise_business_number(request.query_or("businessNumber"));
    auto country = trim(request.query_or("country"));
    bool include_own = request.query_or("includeUserOrgs") == "true";
    json::array found;
    // Too little to search on gives an empty list, not an error. A one-letter name together with a
    // business number does continue, but then only the number is matched.
    if (text_length(name) < 2 && business_number.empty()) {
        return ok({{"organisations", std::move(found)}});
    }
    if (name.size() > 200 || business_number.size() > 50 || country.size() > 100) {
        return fail(400, "The search is too long");
    }
    // $4 is 1 only when the name has at least two characters; otherwise the name pattern is
    // ignored. An empty $2 or $3 turns off the number match or the country filter. The LEFT JOIN
    // keeps organisations without an office, with null address columns, but a given country
    // excludes them because their country compares as ''. An organisation gives one row for each
    // matching office.
    auto rows = app.database->query(
        "SELECT o.id, o.name, o.business_number, f.city, f.state, f.country FROM organisations o "
        "LEFT JOIN organisation_offices f ON f.organisation_id = o.id "
        "WHERE (($4 = 1 AND LOWER(o.name) LIKE $1 ESCAPE '\\') "
        "OR ($2 <> '' AND o.business_number = $2)) "
        "AND ($3 = '' OR LOWER(COALESCE(f.country, '')) = LOWER($3)) "
        "ORDER BY o.name, o.id LIMIT " +
            std::to_string(search_results * 2),
        {like_pattern(name), business_number, country, text_length(name) >= 2 ? 1 : 0});
    for (const auto& row : rows) {
        bool member = access.membership(row.text(0)) != nullptr;
        // Own organisations are skipped before they take up a place in the list, unless the caller
        // asked to include them.
        if ((member && !include_own) || found.size() >= search_results) {
            continue;
        }
        found.push_back(
            json::object{{"id", row.text(0)},
                         {"name", row.text(1)},
                         {"businessNumber", row.text(2)},
                         {"address", json::object{{"city", nullable(row.optional_text(3))},
                                                  {"state", nullable(row.optional_text(4))},
                                                  {"country", nullable(row.optional_text(5))}}},
                         {"userIsMember", member}});
    }
    return ok({{"organisations", std::move(found)}});
}

// Records a pending application and grants no membership; that happens in review when the
// application is approved.
http::Response join(App& app, http::Request& request, Access& access) {
    auto fields = read_fields(request);
    auto organisation_id = field_text(fields, "organisationId", 100);
    Form form(fields);
    auto message = form.optional("message", 1000);
    if (!form.valid()) {
        return form.failure();
    }
    auto organisation =
        app.database->first("SELECT name FROM organisations WHERE id = $1", {organisation_id});
    if (!organisation) {
        return fail(404, "Organisation not found");
    }
    // An existing member is refused here, but someone can still become a member while an
    // application is pending. The approval in review handles that case.
    if (access.membership(organisation_id)) {
        return fail(409, "You are already a member of this organisation");
    }
    const auto& user_id = access.user().id;
    return app.database->transaction([&](db::Connection& tx) {
        // Makes concurrent requests for the same organisation take turns. Without it, two requests
        // from one user could both find no pending application and both insert one.
        db::lock_row(tx, "organisations", organisation_id);
        // Only a pending application blocks a new one. After a rejection or a revocation the user
        // may apply again, which adds a new row and leaves the old one as it was.
        if (tx.first("SELECT 1 FROM organisation_applications WHERE organisation_id = $1 AND "
                     "user_id = $2 AND status = 'pending'",
                     {organisation_id, user_id})) {
            return fail(409, "You already have a pending application to this organisation");
        }
        auto id = crypto::random_id();
        tx.query("INSERT INTO organisation_applications (id, organisation_id, user_id, status, "
                 "message, created_at) VALUES ($1, $2, $3, 'pending', $4, $5)",
                 {id, organisation_id, user_id, message, now_iso()});
        return ok(
            {{"message", "Join request sent to " + organisation->text(0)}, {"applicationId", id}});
    });
}

// Lets applicants withdraw their own application. The route asks only for a signed-in user, so the
// user_id condition in both statements is what limits this to the caller's rows.
http::Response revoke(App& app, http::Request& request, Access& access) {
    auto application_id = field_text(read_fields(request), "applicationId", 100);
    const auto& user_id = access.user().id;
    // Only the row's existence matters here: it separates "not found" from "no longer pending".
    // Someone else's application gets the same 404 as a missing one.
    auto row = app.database->first(
        "SELECT status FROM organisation_applications WHERE id = $1 AND user_id = $2",
        {application_id, user_id});
    if (!row) {
        return fail(404, "Application not found");
    }
    // The pending condition sits in the UPDATE itself, so an application decided since the SELECT
    // is not overwritten. RETURNING gives a row only if something changed, and an empty result
    // becomes the 409 below. The time of revocation goes into date_reviewed.
    auto changed = app.database->query(
        "UPDATE organisation_applications SET status = 'revoked', date_reviewed = $3 "
        "WHERE id = $1 AND user_id = $2 AND status = 'pending' RETURNING id",
        {application_id, user_id, now_iso()});
    if (changed.empty()) {
        return fail(409, "Only a pending application can be revoked");
    }
    return ok({{"message", "Application revoked successfully"}});
}

// Lists the organisation's applications in every status, followed by the templates a reviewer can
// assign. Two queries feed one list, which is sorted in memory afterwards.
http::Response organisation_applications(App& app, http::Request&, Scope& scope) {
    const auto& organisation_id = scope.organisation_id;
    auto organisation =
        app.database->first("SELECT id, name FROM organisations WHERE id = $1", {organisation_id});
    // Columns are read by position below, so placed_member_applications_sql must return the same
    // ones in the same order. Adding or moving a column here means changing both queries and the
    // indexes. There is no ORDER BY because the merged rows are sorted later.
    auto rows = app.database->query(
        "SELECT a.id, a.status, a.created_at, a.date_reviewed, a.message, a.admin_response, "
        "u.first_name, u.last_name, u.email, p.name, a.initiated_by_user_id, i.first_name, "
        "i.last_name FROM organisation_applications a JOIN users u ON u.id = a.user_id "
        "LEFT JOIN projects p ON p.id = a.project_id "
        "LEFT JOIN users i ON i.id = a.initiated_by_user_id "
        "WHERE a.organisation_id = $1",
        {organisation_id});
    for (auto& row : app.database->query(placed_member_applications_sql, {organisation_id})) {
        rows.push_back(std::move(row));
    }
    // Newest first, whichever way the person came.
    std::sort(rows.begin(), rows.end(), [](const db::Row& a, const db::Row& b) {
        // The ids are swapped between the two pairs, so dates run downwards while equal dates are
        // ordered by ascending id. With the same date, "a1" comes before "b2", because "b2" > "a1"
        // makes the comparison true. This keeps the order stable between requests.
        return std::pair(a.text(2), b.text(0)) > std::pair(b.text(2), a.text(0));
    });
    json::array applications;
    for (const auto& row : rows) {
        json::object entry{{"id", row.text(0)},
                           {"status", row.text(1)},
                           {"dateCreated", row.text(2)},
                           {"dateReviewed", nullable(row.optional_text(3))},
                           {"message", nullable(row.optional_text(4))},
                           {"adminResponse", nullable(row.optional_text(5))},
                           {"userFirstName", row.text(6)},
                           {"userLastName", row.text(7)},
                           {"userEmail", row.text(8)},
                           {"projectName", nullable(row.optional_text(9))}};
        // The initiator's keys appear only when an initiator is recorded. Otherwise they are left
        // out, unlike the nullable fields above, which are sent as null.
        if (auto initiator = row.optional_text(10)) {
            entry["initiatedByUserId"] = *initiator;
            entry["initiatorFirstName"] = row.text(11);
            entry["initiatorLastName"] = row.text(12);
        }
        applications.push_back(std::move(entry));
    }
    json::array templates;
    // Uses the same conditions as the template check in review, so what is offered here is what an
    // approval accepts. Templates tied to a project are left out.
    for (const auto& row : app.database->query(
             "SELECT id, name, description FROM permission_templates WHERE organisation_id = $1 "
             "AND scope = 'organisation' AND project_id IS NULL ORDER BY name, id",
             {organisation_id})) {
        templates.push_back(
            json::object{{"id", row.text(0)}, {"name", row.text(1)}, {"description", row.text(2)}});
    }
    return ok({{"organisation",
                json::object{{"id", organisation->text(0)}, {"name", organisation->text(1)}}},
               {"applications", std::move(applications)},
               {"permissionTemplates", std::move(templates)}});
}

// The application, when it belongs to the organisation; a pending one may be reviewed.
std::optional<http::Response> pending_application(db::Connection& tx, std::string_view id,
                                                  std::string_view organisation_id,
                                                  std::string* user_id) {
    // An empty result means the application may be reviewed, and only then is user_id written.
    // Otherwise the result is the response to send: 404 for an unknown id or another
    // organisation's application, 409 for one already decided. A revoked one reads "This
    // application has already been revoked".
    auto row = tx.first("SELECT status, user_id FROM organisation_applications WHERE id = $1 AND "
                        "organisation_id = $2",
                        {id, organisation_id});
    if (!row) {
        return fail(404, "Application not found");
    }
    if (row->text(0) != "pending") {
        return fail(409, "This application has already been " + row->text(0));
    }
    *user_id = row->text(1);
    return std::nullopt;
}

// Serves both approve and reject, chosen by the flag. The id may belong to a placed member or to
// an ordinary application, and the placed member is tried first. The checks come before this
// function's own writes, so their refusals can simply be returned from the transaction.
http::Response review(App& app, http::Request& request, Scope& scope, bool approve) {
    auto fields = read_fields(request);
    auto application_id = field_text(fields, "applicationId", 100);
    auto template_id = trim(field_text(fields, "permissionTemplateId", 100));
    Form form(fields);
    auto response = form.optional("adminResponse", 1000);
    if (!form.valid()) {
        return form.failure();
    }
    const auto& organisation_id = scope.organisation_id;
    // Shared by both ways of settling, so the client cannot tell from the answer which kind of
    // application it was.
    auto decided = [&] {
        return ok(
            {{"message", approve ? "Application approved successfully" : "Application rejected"}});
    };
    return app.database->transaction([&](db::Connection& tx) {
        // The same row that join locks. Two reviewers of one application take turns, and the
        // second then finds it decided and gets the 409 from pending_application.
        db::lock_row(tx, "organisations", organisation_id);
        // Another organisation's template is answered like a missing one.
        if (approve && !template_id.empty() &&
            !tx.first("SELECT 1 FROM permission_templates WHERE id = $1 AND organisation_id = "
                      "$2 AND scope = 'organisation' AND project_id IS NULL",
                      {template_id, organisation_id})) {
            return fail(404, "Permission template not found");
        }
        // No chosen template becomes a database null, which the COALESCE below relies on to leave
        // a member's present template alone. An empty string would replace it.
        db::Value assigned = template_id.empty() ? db::Value() : db::Value(template_id);
        // A placed member decided before reads as a decided application below.
        if (settle_placed_member(tx, application_id, organisation_id, approve, assigned, response,
                                 scope.caller().user().id)
                .outcome == Settlement::settled) {
            return decided();
        }
        std::string applicant;
        if (auto refused = pending_application(tx, application_id, organisation_id, &applicant)) {
            return std::move(*refused);
        }
        auto now = now_iso();
        if (approve) {
            // The applicant may have become a member by another way since applying. Inserting
            // without looking could give one person two memberships.
            auto member = tx.first("SELECT id FROM organisation_users WHERE organisation_id = $1 "
                                   "AND user_id = $2",
                                   {organisation_id, applicant});
            if (member) {
                // An existing member changes template only if the reviewer chose one. The is_admin
                // flag stays as it is.
                tx.query("UPDATE organisation_users SET template_id = COALESCE($2, template_id) "
                         "WHERE id = $1",
                         {member->text(0), assigned});
            } else {
                // Approval never makes an administrator, and without a chosen template the new
                // member starts with a null template_id.
                tx.query("INSERT INTO organisation_users (id, organisation_id, user_id, "
                         "template_id, is_admin, created_at) VALUES ($1, $2, $3, $4, 0, $5)",
                         {crypto::random_id(), organisation_id, applicant, assigned, now});
                // Fills these only where they are null. Unlike create_organisation, an approval
                // does not switch the applicant away from the organisation they are working in.
                tx.query("UPDATE users SET active_organisation_id = COALESCE("
                         "active_organisation_id, $2), primary_organisation_id = COALESCE("
                         "primary_organisation_id, $2) WHERE id = $1",
                         {applicant, organisation_id});
            }
        }
        // Runs for both outcomes, after any membership change, and stores the decision with the
        // reviewer, the time and the optional response.
        tx.query("UPDATE organisation_applications SET status = $2, admin_response = $3, "
                 "date_reviewed = $4, reviewed_by = $5 WHERE id = $1",
                 {application_id, approve ? "approved" : "rejected", response, now,
                  scope.caller().user().id});
        return decided();
    });
}

// Tells the project form which organisation it would create in. Having no active organisation, or
// one the user is not a member of, is a normal answer with a null organisationId rather than an
// error.
http::Response add_project_data(App&, http::Request&, Access& access) {
    const auto& active = access.user().active_organisation_id;
    const OrganisationMembership* membership = active ? access.membership(*active) : nullptr;
    if (!membership) {
        return ok({{"organisationId", nullptr}});
    }
    return ok({{"organisationId", membership->organisation_id},
               {"organisationName", membership->name},
               {"isHost", membership->account_type == "host"}});
}

// Creates the project along with everything its creator needs to run it: the link to the
// organisation, a full template, a project membership and an administrator entry. They share one
// transaction because a project without them would have nobody in charge.
http::Response add_project(App& app, http::Request& request, Scope& scope) {
    auto fields = read_fields(request);
    Form form(fields);
    auto name = form.required("name", 2, 50, "Project name must be at least 2 characters.",
                              "Project name must be less than 50 characters.");
    if (!form.valid()) {
        return form.failure();
    }
    const auto& organisation_id = scope.organisation_id;
    // Dereferenced below without a null check, so this handler must stay behind a scope that
    // admits only members of the organisation.
    const auto* membership = scope.caller().membership(organisation_id);
    auto id = crypto::random_id();
    app.database->transaction([&](db::Connection& tx) {
        auto now = now_iso();
        tx.query("INSERT INTO projects (id, organisation_id, name, created_at) "
                 "VALUES ($1, $2, $3, $4)",
                 {id, organisation_id, name, now});
        tx.query("INSERT INTO project_organisations (project_id, organisation_id, created_at) "
                 "VALUES ($1, $2, $3)",
                 {id, organisation_id, now});
        // The last argument ties the template to this project; create_organisation leaves it out.
        // The project_users row needs the returned id, so this comes first.
        auto administrator = permissions::create_full_template(
            tx, organisation_id, "project", "Project Administrator", "Every permission", "Users",
            db::Value(id));
        tx.query("INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
                 "template_id, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
                 {crypto::random_id(), id, scope.caller().user().id,
                  membership->organisation_user_id, administrator, now});
        // Administrators are recorded apart from project members, and by organisation membership
        // rather than by user id.
        tx.query("INSERT INTO project_admins (id, project_id, organisation_user_id, created_at) "
                 "VALUES ($1, $2, $3, $4)",
                 {crypto::random_id(), id, membership->organisation_user_id, now});
    });
    return ok({{"message", "Project created successfully"},
               {"projectId", id},
               {"organisationId", organisation_id}});
}

// Sets up the organisation's tool lists in one project. The route requires the right to manage
// project tools; seeding also needs the organisation-level right, and a caller without it can
// still activate the lists that already exist.
http::Response activate_templates(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    // A list the organisation never set up gets its defaults first, tool by tool and kind by
    // kind: an organisation that only set up mail would otherwise start every project with no
    // document types. Only someone who may manage the organisation's lists may cause that.
    bool may_seed = scope.caller().holds_in_organisation(project.organisation_id, "tools",
                                                         {"can_manage_organisation_tools"});
    // Seeding comes first and on the same connection, so that activation can work with the
    // defaults just added. The result is the number of activated lists.
    auto count = app.database->transaction([&](db::Connection& tx) {
        if (may_seed) {
            seed_tool_defaults(tx, project.organisation_id);
        }
        return activate_tool_lists(tx, project.organisation_id, project.project_id);
    });
    // Reached, for example, when the organisation has no lists and the caller may not seed them.
    // The check comes after the transaction has ended, so it undoes nothing.
    if (count == 0) {
        return fail(409, "The organisation has no templates to activate");
    }
    return ok({{"message", "Templates activated successfully"}, {"activated", count}});
}

// Does the seeding step of activate_templates on its own, without a project. The right that
// activate_templates checks by hand is required by the route here.
http::Response tool_defaults(App& app, http::Request&, Scope& scope) {
    app.database->transaction(
        [&](db::Connection& tx) { seed_tool_defaults(tx, scope.organisation_id); });
    return ok({{"message", "Tool defaults created successfully"}});
}

} // namespace

// Joins each path to its access rule and its handler. Handlers that take an Access go through with
// and need only a signed-in user; those that take a Scope go through scoped, with the organisation
// or project named by the rule. The POST routes that change data are marked writes().
void add_setup_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    routes.add("POST", "/api/organisations", signed_in().writes(), with(app, create_organisation));
    routes.add("GET", "/api/organisations/search", signed_in(), with(app, search));
    routes.add("POST", "/api/organisations/join", signed_in().writes(), with(app, join));
    routes.add("POST", "/api/user/applications/revoke", signed_in().writes(), with(app, revoke));
    // Reading the applications needs the user_applications right without a specific permission,
    // whereas deciding them below also needs can_review_user_applications. This path says
    // "organisation" in the singular, unlike the approve and reject paths.
    const auto reviewers = in_organisation(path("organisationId")).right("user_applications");
    routes.add("GET", "/api/organisation/{organisationId}/user-applications", reviewers,
               scoped(app, organisation_applications));
    const auto deciders = in_organisation(path("organisationId"))
                              .right("user_applications", {"can_review_user_applications"})
                              .writes();
    // The lambda fixes the approve flag, since scoped handlers here take only the app, the request
    // and the scope.
    routes.add(
        "POST", "/api/organisations/{organisationId}/user-applications/approve", deciders,
        scoped(app, [](App& a, http::Request& r, Scope& s) { return review(a, r, s, true); }));
    routes.add(
        "POST", "/api/organisations/{organisationId}/user-applications/reject", deciders,
        scoped(app, [](App& a, http::Request& r, Scope& s) { return review(a, r, s, false); }));
    routes.add("GET", "/api/add-project/data", signed_in(), with(app, add_project_data));
    // Projects belong to host organisations; making one is an organisation setting.
    routes.add("POST", "/api/add-project",
               in_organisation(body("organisationId"))
                   .for_host()
                   .right("settings", {"can_edit_organisation_settings"})
                   .writes(),
               scoped(app, add_project));
    // The project comes from the path but the organisation from the body, so the client must send
    // both.
    routes.add("POST", "/api/projects/{projectId}/activate-templates",
               in_project(body("organisationId"), path("projectId"))
                   .for_host()
                   .right("tools", {"can_manage_project_tools"})
                   .writes(),
               scoped(app, activate_templates));
    routes.add("POST", "/api/tool-defaults",
               in_organisation(body("organisationId"))
                   .right("tools", {"can_manage_organisation_tools"})
                   .writes(),
               scoped(app, tool_defaults));
}

} // namespace ostrel::organisations
