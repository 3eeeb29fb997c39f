// Bringing in people who may have no account yet, and whole new member organisations.
//
// An account found by its address keeps its own names and job title: whoever adds a person
// never edits their profile. New accounts get no password: their welcome mail carries a
// single-use link to set one. An existing account named to administer a new organisation is
// only invited; it administers nothing until its owner accepts.
#include "accounts/passwords.hpp"
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/outbox.hpp"
#include "directory/routes.hpp"
#include "directory/rules.hpp"
#include "directory/shared.hpp"
#include "organisations/form.hpp"
#include "permissions/templates.hpp"

namespace ostrel::directory {

namespace {

// Seven days (24 * 7 = 168 hours), used for both the set-password link and the administrator
// invitation. The two mail texts spell out "7 days" as plain words, so a change here needs the
// same change there.
constexpr auto welcome_lifetime = std::chrono::hours(24 * 7);
constexpr std::string_view too_many_mails =
    "Too many invitations sent. Please wait an hour and try again.";

// Compares the address exactly as given, with no trimming or case folding of its own. An empty
// result is what makes the handlers below create an account instead of reusing one.
std::optional<std::string> user_by_email(db::Connection& connection, std::string_view email) {
    auto row = connection.first("SELECT id FROM users WHERE email = $1", {email});
    return row ? std::optional(row->text(0)) : std::nullopt;
}

// Writes a 'reset' token for the user and returns the link that carries it. The table gets only
// the hash, so the plain token exists nowhere but in the returned link and cannot be rebuilt from
// the row later.
std::string set_password_link(App& app, db::Connection& tx, const std::string& user_id) {
    auto token = crypto::random_token();
    tx.query("INSERT INTO one_time_tokens (token_hash, purpose, user_id, expires_at) VALUES "
             "($1, 'reset', $2, $3)",
             {crypto::hash_token(token), user_id, iso_after(welcome_lifetime)});
    return app.config.public_url + "/auth/reset-password?token=" + token;
}

// Inserts the user row only. The organisation becomes both the active and the primary one because
// $6 is bound to both columns, but no membership is written, so every caller must add the
// organisation_users row in the same transaction. The account starts unverified with onboarding
// marked complete, and an empty job title is stored as NULL.
std::string create_account(db::Connection& tx, const PersonFields& person,
                           const std::string& organisation_id) {
    auto id = crypto::random_id();
    tx.query("INSERT INTO users (id, email, first_name, last_name, job_title, verified, "
             "onboarding_complete, active_organisation_id, primary_organisation_id, created_at) "
             "VALUES ($1, $2, $3, $4, $5, 0, 1, $6, $6, $7)",
             {id, person.email, person.first_name, person.last_name,
              person.job_title.empty() ? db::Value() : db::Value(person.job_title), organisation_id,
              now_iso()});
    return id;
}

// Meant for an account created in the same transaction: the token row refers to that user and is
// written through the same connection. The place argument is dropped into the sentence as it
// stands, so callers pass a full phrase such as "the project " plus its name.
void send_welcome(App& app, db::Connection& tx, const std::string& user_id,
                  const std::string& email, const std::string& inviter, const std::string& place) {
    auto link = set_password_link(app, tx, user_id);
    queue_mail(tx, email, "Welcome to Ostrel",
               inviter + " added you to " + place +
                   " on Ostrel.\n\nSet your password to sign in:\n" + link +
                   "\n\nThe link works once and expires in 7 days.\n");
}

std::string caller_name(Access& access) {
    const auto& user = access.user();
    return display_name(user.first_name, user.last_name, user.email);
}

// The person's membership of the organisation, made when missing. Placed by someone who may
// not add people there, a new membership waits for the organisation's administrators.
std::string ensure_membership(db::Connection& tx, const std::string& organisation_id,
                              const std::string& user_id, bool approved,
                              const std::string& caller_id, const db::Value& template_id = {}) {
    // An existing membership is returned untouched: the approved flag and the template are then
    // ignored, so nobody's rights change and no pending entry appears by adding them a second
    // time.
    if (auto row = tx.first(
            "SELECT id FROM organisation_users WHERE organisation_id = $1 AND user_id = $2",
            {organisation_id, user_id})) {
        return row->text(0);
    }
    auto id = crypto::random_id();
    auto now = now_iso();
    // The new member is never an administrator here, and without a template argument template_id
    // is NULL. Handlers that make administrators write their own row with is_admin 1.
    tx.query("INSERT INTO organisation_users (id, organisation_id, user_id, template_id, "
             "is_admin, created_at) VALUES ($1, $2, $3, $4, 0, $5)",
             {id, organisation_id, user_id, template_id, now});
    // The membership row exists either way; waiting for approval is expressed by this extra row,
    // which points at the membership's id and records who asked. It has to follow the insert
    // above, which introduces that id.
    if (!approved) {
        tx.query("INSERT INTO directory_pending_members (organisation_user_id, organisation_id, "
                 "requested_by, created_at) VALUES ($1, $2, $3, $4)",
                 {id, organisation_id, caller_id, now});
    }
    return id;
}

// Gives the same empty result for an unknown template and for one that does not apply in this
// project, so callers answer both with one 404 and do not reveal that a template exists elsewhere.
std::optional<permissions::Template> project_template(App& app, const ProjectAccess& project,
                                                      const std::string& id) {
    auto connection = app.database->lease();
    auto t = permissions::load_template(*connection, id);
    if (!t || !permissions::applies_in_project(*t, project.organisation_id, project.project_id)) {
        return std::nullopt;
    }
    return t;
}

// Builds the reply for a person being added. A plain result has type "success" and no info key;
// with the flag set, as when the person is already there, type is "info" and an extra info field
// is true.
http::Response done(const std::string& message, bool info = false) {
    json::object fields{{"message", message}, {"type", info ? "info" : "success"}};
    if (info) {
        fields["info"] = true;
    }
    return ok(std::move(fields));
}

// Adds a person to a project on behalf of one of its organisations. All refusals come before the
// transaction, which then writes in dependency order: account if needed, organisation membership,
// project membership, and last the welcome mail for a new account.
http::Response create_and_add(Directory& d, http::Request&, Scope& scope) {
    Access& access = scope.caller();
    const auto& project = *scope.project;
    auto person = read_person(scope.fields);
    auto organisation_id = field_text(scope.fields, "organisationId", 64);
    auto template_id = field_text(scope.fields, "projectPermissionTemplateId", 64);
    // The lookup runs before validation because its result decides how strictly the form is
    // checked. The inner block ends the lease before the later database calls are made.
    std::optional<std::string> existing;
    {
        auto connection = d.app.database->lease();
        existing = user_by_email(*connection, person.email);
    }
    // The flag is true only when an account will have to be created from these fields; for a known
    // address the submitted names are not stored.
    auto errors = person_problems(person, !existing);
    if (organisation_id.empty()) {
        errors.push_back({"organisationId", {"Organisation is required"}});
    }
    if (template_id.empty()) {
        errors.push_back({"projectPermissionTemplateId", {"Permission template is required"}});
    }
    if (!errors.empty()) {
        return form_failure(errors);
    }
    // The organisation id comes from the request body, so it must be shown to take part in this
    // project before anyone is placed in it.
    if (!d.app.database->first(
            "SELECT 1 FROM project_organisations WHERE project_id = $1 AND organisation_id = $2",
            {project.project_id, organisation_id})) {
        return refused(404, "Organisation not found");
    }
    auto t = project_template(d.app, project, template_id);
    if (!t) {
        return refused(404, "Template not found");
    }
    // Applies only when the address belongs to the caller, and recognises an owner template by its
    // name.
    if (existing && *existing == access.user().id && permissions::is_owner_name(t->name)) {
        return refused(403, "You cannot give yourself an owner template");
    }
    // Only a new account gets a mail here, so adding a known person uses none of the caller's
    // allowance. Keeping this after the other refusals means a rejected form costs nothing either.
    if (!existing && !d.welcomes.try_take(access.user().id)) {
        return refused(429, too_many_mails);
    }
    // Both parts must hold: the caller belongs to the chosen organisation and may add people to
    // it. A caller who only manages the project, for example, gets false, and a newly made
    // membership is then listed as pending.
    bool approved =
        access.membership(organisation_id) &&
        access.holds_in_organisation(organisation_id, "directory", {"can_add_organisation_people"});
    auto inviter = caller_name(access);
    std::string message;
    bool already = false;
    // The lambda reports through the captured variables, because its return only leaves the
    // transaction body; the response is built afterwards.
    d.app.database->transaction([&](db::Connection& tx) {
        auto user_id = existing ? *existing : create_account(tx, person, organisation_id);
        // Checked before anything is written for an existing person, so a repeated request adds no
        // organisation membership and leaves their present project template alone. A freshly
        // created user has a new random id and passes straight through.
        if (tx.first("SELECT 1 FROM project_users WHERE project_id = $1 AND user_id = $2",
                     {project.project_id, user_id})) {
            already = true;
            return;
        }
        // Must come before the project row, which stores this membership's id. A pending
        // membership is enough: the project row is written whether or not the organisation has
        // approved.
        auto membership =
            ensure_membership(tx, organisation_id, user_id, approved, access.user().id);
        tx.query("INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
                 "template_id, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
                 {crypto::random_id(), project.project_id, user_id, membership, t->id, now_iso()});
        if (!existing) {
            send_welcome(d.app, tx, user_id, person.email, inviter, "the project " + project.name);
            message = "Account created for " + person.email + " and added to the project";
        } else {
            message = person.email + " added to the project";
        }
    });
    if (already) {
        return done(person.email + " is already in this project", true);
    }
    return done(message);
}

// Adds a person to an organisation without touching any project. The route already demands the
// right to add organisation people, which is why the membership is made as approved.
http::Response add_or_create(Directory& d, http::Request&, Scope& scope) {
    Access& access = scope.caller();
    const auto& organisation_id = scope.organisation_id;
    auto person = read_person(scope.fields);
    auto template_id = optional_text(scope.fields, "permissionTemplateId", 64).value_or("");
    std::optional<std::string> existing;
    {
        auto connection = d.app.database->lease();
        existing = user_by_email(*connection, person.email);
    }
    if (auto errors = person_problems(person, false); !errors.empty()) {
        return form_failure(errors);
    }
    // Stays NULL when no template was chosen, so the new membership is stored without one.
    db::Value template_value;
    if (!template_id.empty()) {
        auto connection = d.app.database->lease();
        auto t = permissions::load_template(*connection, template_id);
        // The template must be organisation-wide in scope and belong to this very organisation.
        // One from another organisation, or one made for projects, gets the same 404 as an id that
        // does not exist.
        if (!t || t->scope != "organisation" || t->organisation_id != organisation_id) {
            return refused(404, "Template not found");
        }
        if (existing && *existing == access.user().id && permissions::is_owner_name(t->name)) {
            return refused(403, "You cannot give yourself an owner template");
        }
        template_value = t->id;
    }
    if (!existing && !d.welcomes.try_take(access.user().id)) {
        return refused(429, too_many_mails);
    }
    auto inviter = caller_name(access);
    bool already = false;
    std::string organisation_name;
    d.app.database->transaction([&](db::Connection& tx) {
        // Read first because the "already a member" reply needs the name too, and that path leaves
        // the lambda early.
        organisation_name =
            tx.first("SELECT name FROM organisations WHERE id = $1", {organisation_id})->text(0);
        // Tested separately because ensure_membership returns an id without saying whether the row
        // is new. When there is no existing account the query is skipped, as a new user cannot be
        // a member yet.
        if (existing && tx.first("SELECT 1 FROM organisation_users WHERE organisation_id = $1 "
                                 "AND user_id = $2",
                                 {organisation_id, *existing})) {
            already = true;
            return;
        }
        auto user_id = existing ? *existing : create_account(tx, person, organisation_id);
        ensure_membership(tx, organisation_id, user_id, true, access.user().id, template_value);
        if (!existing) {
            send_welcome(d.app, tx, user_id, person.email, inviter, organisation_name);
        }
    });
    if (already) {
        return done(person.email + " is already a member of " + organisation_name, true);
    }
    return done(existing
                    ? person.email + " added to " + organisation_name
                    : "Account created for " + person.email + " and added to " + organisation_name);
}

// The templates every new organisation starts with: full access for its administrators and
// an empty one for everyone else.
std::string create_starting_templates(db::Connection& tx, const std::string& organisation_id) {
    // accept_invitation finds this template again by the literal name 'Organisation Owner' and the
    // scope 'organisation'. Renaming it here alone would leave administrators who accept an
    // invitation without a template.
    auto owner = permissions::create_full_template(tx, organisation_id, "organisation",
                                                   "Organisation Owner", "", "Crown");
    // Only the template row is inserted, with no permissions attached. Its id is not returned;
    // callers get the owner template's id to give to the administrator.
    tx.query("INSERT INTO permission_templates (id, organisation_id, scope, name, description, "
             "icon, created_at) VALUES ($1, $2, 'organisation', 'Member', '', 'Users', $3)",
             {crypto::random_id(), organisation_id, now_iso()});
    return owner;
}

// Creates an organisation, attaches it to the project and arranges its administrator. The
// transaction ends in one of two ways: an existing account gets an invitation and nothing else,
// while an unknown address gets an account, an administrator membership, a project membership and
// a welcome mail.
http::Response create_with_director(Directory& d, http::Request&, Scope& scope) {
    Access& access = scope.caller();
    const auto& project = *scope.project;
    const auto& fields = scope.fields;
    // Well above the limits of 50 and 100 tested below, so that a name of 120 characters, say,
    // reaches its length check and gets a proper message. The description has a wider limit of
    // 4096 for its check at 500.
    constexpr std::size_t read_limit = 1024;
    auto name = organisations::trim(field_text(fields, "organisationName", read_limit));
    auto description = organisations::trim(field_text(fields, "organisationDescription", 4096));
    auto business_number = organisations::trim(field_text(fields, "businessNumber", read_limit));
    auto discipline = organisations::trim(field_text(fields, "discipline", read_limit));
    auto director = read_person(fields, "directorEmail", "directorFirstName", "directorLastName",
                                "directorJobTitle");
    auto template_id = field_text(fields, "projectPermissionTemplateId", 64);
    std::optional<std::string> existing;
    {
        auto connection = d.app.database->lease();
        existing = user_by_email(*connection, director.email);
    }
    FieldErrors errors;
    if (name.empty()) {
        errors.push_back({"organisationName", {"Organisation name is required"}});
    } else if (name.size() > 100) {
        errors.push_back(
            {"organisationName", {"Organisation name must be less than 100 characters"}});
    }
    if (description.size() > 500) {
        errors.push_back(
            {"organisationDescription", {"Description must be less than 500 characters"}});
    }
    // The number is optional: blank passes, "12" is refused as too short and "123" is accepted.
    // The lengths are those of the trimmed text, before it is normalised for storage.
    if (business_number.size() > 50) {
        errors.push_back({"businessNumber", {"Business number must be less than 50 characters"}});
    } else if (!business_number.empty() && business_number.size() < 3) {
        errors.push_back({"businessNumber", {"Business number must be at least 3 characters"}});
    }
    if (discipline.size() > 100) {
        errors.push_back({"discipline", {"Discipline must be less than 100 characters"}});
    }
    // The field names are passed in so that errors attach to the director's inputs on the form.
    // The wording is replaced only when the field is empty; a filled but unacceptable address
    // keeps the message person_problems gave it.
    for (auto& problem :
         person_problems(director, !existing, "directorEmail", "directorFirstName")) {
        if (problem.first == "directorEmail" && director.email.empty()) {
            problem.second = {"Director email is required"};
        }
        if (problem.first == "directorFirstName" && director.first_name.empty()) {
            problem.second = {"Director first name is required"};
        }
        errors.push_back(std::move(problem));
    }
    if (template_id.empty()) {
        errors.push_back(
            {"projectPermissionTemplateId", {"Project permission template is required"}});
    }
    if (!errors.empty()) {
        return form_failure(errors);
    }
    auto t = project_template(d.app, project, template_id);
    if (!t) {
        return refused(404, "Template not found");
    }
    // Needs its own refusal because an existing account is otherwise sent an invitation, and the
    // caller would be inviting themselves.
    if (existing && *existing == access.user().id) {
        return refused(403, "You cannot name yourself administrator of a new organisation here");
    }
    // Taken whether or not the account exists, unlike in the two handlers above, since both
    // outcomes here send a mail.
    if (!d.welcomes.try_take(access.user().id)) {
        return refused(429, too_many_mails);
    }
    auto inviter = caller_name(access);
    // Generated outside the transaction because the response returns it once the lambda has
    // finished.
    auto organisation_id = crypto::random_id();
    std::string message;
    d.app.database->transaction([&](db::Connection& tx) {
        auto now = now_iso();
        // The normalised form is used both for this comparison and for the insert, so stored
        // numbers stay comparable. "Acme" and "ACME" with the same number count as identical; the
        // same name with a different number is allowed.
        auto identity = organisations::normalise_business_number(business_number);
        if (tx.first("SELECT 1 FROM organisations WHERE LOWER(name) = LOWER($1) AND "
                     "business_number = $2",
                     {name, identity})) {
            // The lambda returns nothing, so the refusal leaves by exception. It is thrown before
            // the first insert.
            throw http::Refusal(organisations::identical_organisation());
        }
        // The caller is recorded as creator but receives no membership, so creating the
        // organisation gives them no place in it.
        tx.query("INSERT INTO organisations (id, name, account_type, description, "
                 "business_number, discipline, created_by, created_at) VALUES ($1, $2, 'guest', "
                 "$3, $4, $5, $6, $7)",
                 {organisation_id, name, description.empty() ? db::Value() : db::Value(description),
                  identity, discipline.empty() ? db::Value() : db::Value(discipline),
                  access.user().id, now});
        // This link is what create_and_add looks for, so further people can be added to the
        // project under the new organisation.
        tx.query("INSERT INTO project_organisations (project_id, organisation_id, created_at) "
                 "VALUES ($1, $2, $3)",
                 {project.project_id, organisation_id, now});
        auto owner = create_starting_templates(tx, organisation_id);
        // Only the invitation row records the link between this person and the organisation. It
        // keeps the project and the chosen template so that accept_invitation can apply them
        // later, and it stores the token as a hash, the plain value going only into the mail.
        if (existing) {
            auto token = crypto::random_token();
            tx.query("INSERT INTO organisation_admin_invitations (id, token_hash, "
                     "organisation_id, user_id, invited_by, project_id, template_id, created_at, "
                     "expires_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                     {crypto::random_id(), crypto::hash_token(token), organisation_id, *existing,
                      access.user().id, project.project_id, t->id, now,
                      iso_after(welcome_lifetime)});
            queue_mail(tx, director.email, "You are invited to administer " + name,
                       inviter + " created the organisation " + name +
                           " on Ostrel for the project " + project.name +
                           " and named you its administrator.\n\nTo accept, sign in and open:\n" +
                           d.app.config.public_url + "/invitations/accept?token=" + token +
                           "\n\nNothing changes for your account unless you accept. The "
                           "invitation expires in 7 days.\n");
            message = "Organisation \"" + name + "\" created. " + director.email +
                      " has been invited to administer it";
            // Keeps an existing account out of the steps below, which would create a second user
            // and make it administrator at once.
            return;
        }
        auto user_id = create_account(tx, director, organisation_id);
        auto membership = crypto::random_id();
        // Written directly because ensure_membership always inserts is_admin 0. The new account
        // has no earlier owner whose consent is needed, so it becomes administrator immediately
        // with the owner template.
        tx.query("INSERT INTO organisation_users (id, organisation_id, user_id, template_id, "
                 "is_admin, created_at) VALUES ($1, $2, $3, $4, 1, $5)",
                 {membership, organisation_id, user_id, owner, now});
        tx.query("INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
                 "template_id, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
                 {crypto::random_id(), project.project_id, user_id, membership, t->id, now});
        send_welcome(d.app, tx, user_id, director.email, inviter,
                     name + " and the project " + project.name);
        message = "Organisation \"" + name + "\" created";
    });
    return ok({{"organisationId", organisation_id}, {"message", message}});
}

// What an invitation asks, shown before its owner consents. Answered only to the account it
// was sent to, and only while it can still be accepted: anyone else learns nothing from a token.
http::Response invitation(Directory& d, http::Request& request, Scope& scope) {
    auto token = request.query_or("token");
    // An empty token or one above 256 characters is never hashed or looked up and ends in the same
    // 404 as a wrong one. The left joins keep the invitation readable when its project or inviter
    // no longer has a row.
    auto row = token.empty() || token.size() > 256
                   ? std::nullopt
                   : d.app.database->first(
                         "SELECT o.name, p.name, u.first_name, u.last_name, u.email, i.expires_at "
                         "FROM organisation_admin_invitations i "
                         "JOIN organisations o ON o.id = i.organisation_id "
                         "LEFT JOIN projects p ON p.id = i.project_id "
                         "LEFT JOIN users u ON u.id = i.invited_by "
                         "WHERE i.token_hash = $1 AND i.user_id = $2 AND i.accepted_at IS NULL "
                         "AND i.expires_at > $3",
                         {crypto::hash_token(token), scope.caller().user().id, now_iso()});
    if (!row) {
        return refused(404, "This invitation is invalid or has expired");
    }
    // The inviter's address shows whether the joined user row was found: if it is NULL, an empty
    // string goes to text_or_null instead of a name built from missing columns.
    return ok(
        {{"organisationName", row->text(0)},
         {"projectName", text_or_null(row->text(1))},
         {"invitedBy", text_or_null(row->optional_text(4)
                                        ? display_name(row->text(2), row->text(3), row->text(4))
                                        : std::string())},
         {"expiresAt", row->text(5)}});
}

// Claims the invitation, then makes the caller an administrator and adds them to the project, all
// in one transaction. The lambda returns false only when the claim fails, before any membership is
// touched.
http::Response accept_invitation(Directory& d, http::Request&, Scope& scope) {
    Access& access = scope.caller();
    auto token = field_text(scope.fields, "token", 256);
    std::string organisation_id;
    bool accepted = d.app.database->transaction([&](db::Connection& tx) {
        auto now = now_iso();
        // Checking and marking happen in one statement, so of two simultaneous requests only one
        // gets a row back and the other is refused. An unknown, expired or used token and one sent
        // to another account all look the same: no row.
        auto row = tx.first("UPDATE organisation_admin_invitations SET accepted_at = $2 "
                            "WHERE token_hash = $1 AND user_id = $3 AND accepted_at IS NULL "
                            "AND expires_at > $2 RETURNING organisation_id, project_id, "
                            "template_id",
                            {crypto::hash_token(token), now, access.user().id});
        if (!row) {
            return false;
        }
        organisation_id = row->text(0);
        // Looks the template up by the name create_starting_templates gave it; if several match,
        // the oldest is taken, with the id settling ties. If none is left, template_id becomes
        // NULL and the person is still marked as administrator.
        auto owner = tx.first("SELECT id FROM permission_templates WHERE organisation_id = $1 "
                              "AND scope = 'organisation' AND name = 'Organisation Owner' "
                              "ORDER BY created_at, id",
                              {organisation_id});
        db::Value owner_id = owner ? db::Value(owner->text(0)) : db::Value();
        auto membership = tx.first(
            "SELECT id FROM organisation_users WHERE organisation_id = $1 AND user_id = $2",
            {organisation_id, access.user().id});
        std::string membership_id;
        // The person may have joined the organisation since the invitation was sent. That
        // membership is then promoted in place, replacing its template, so its id stays valid for
        // project rows that refer to it.
        if (membership) {
            membership_id = membership->text(0);
            tx.query("UPDATE organisation_users SET is_admin = 1, template_id = $2 WHERE id = $1",
                     {membership_id, owner_id});
        } else {
            membership_id = crypto::random_id();
            tx.query("INSERT INTO organisation_users (id, organisation_id, user_id, template_id, "
                     "is_admin, created_at) VALUES ($1, $2, $3, $4, 1, $5)",
                     {membership_id, organisation_id, access.user().id, owner_id, now});
        }
        // Skipped when the invitation has no project, or when the person is already in it; in the
        // second case their existing project template is kept rather than replaced by the one in
        // the invitation.
        if (!row->text(1).empty() &&
            !tx.first("SELECT 1 FROM project_users WHERE project_id = $1 AND user_id = $2",
                      {row->text(1), access.user().id})) {
            tx.query("INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
                     "template_id, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
                     {crypto::random_id(), row->text(1), access.user().id, membership_id,
                      row->optional_text(2), now});
        }
        return true;
    });
    if (!accepted) {
        return refused(404, "This invitation is invalid or has expired");
    }
    return ok({{"organisationId", organisation_id},
               {"message", "You are now an administrator of this organisation"}});
}

} // namespace

// The wrapper copies the shared pointer into each handler, so the Directory stays alive for as
// long as the routes do, even after add_routes returns.
void add_creation_routes(Routes& routes, const std::shared_ptr<Directory>& directory) {
    auto bind = [directory](auto handler) -> ScopedHandler {
        return
            [directory, handler](http::Request& r, Scope& s) { return handler(*directory, r, s); };
    };
    routes.add(
        "POST", "/api/directory/{projectId}/users/create-and-add",
        in_project(Field{}, path("projectId")).right("directory", {"can_add_people"}).writes(),
        bind(create_and_add));
    // The right demanded here is what justifies add_or_create in passing true for approval;
    // loosening it would let new members skip the pending list.
    routes.add("POST", "/api/directory/organisations/{organisationId}/users/add-or-create",
               in_organisation(path("organisationId"))
                   .right("directory", {"can_add_organisation_people"})
                   .writes(),
               bind(add_or_create));
    // This path has no project segment, so the project whose right is checked is read from the
    // request body.
    routes.add(
        "POST", "/api/directory/organisations/create-with-director",
        in_project(Field{}, body("projectId")).right("directory", {"can_add_people"}).writes(),
        bind(create_with_director));
    // The token in the mail is the credential; it works only for the account it was sent to.
    routes.add("GET", "/api/directory/invitations", signed_in(), bind(invitation));
    // Being signed in is the only demand on the route, as the invited person may hold no role in
    // the organisation or project yet. The user_id condition in the handler's UPDATE does the
    // rest.
    routes.add("POST", "/api/directory/invitations/accept", signed_in(), bind(accept_invitation));
}

// Builds one Directory and hands it to all three groups of routes, so they share its state,
// including the mail allowance in welcomes.
void add_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    auto directory = std::make_shared<Directory>(app);
    add_page_routes(routes, directory);
    add_membership_routes(routes, directory);
    add_creation_routes(routes, directory);
}

} // namespace ostrel::directory
