// The organisation and project settings pages: their forms, mail prefix and administrators.
// Members may read them; only administrators change them (organisations/scope.hpp).
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "organisations/form.hpp"
#include "organisations/handlers.hpp"
#include "organisations/membership.hpp"
#include "organisations/routes.hpp"
#include "organisations/scope.hpp"

namespace ostrel::organisations {

namespace {

json::value text_or_null(const std::optional<std::string>& text) {
    return nullable(text);
}

// Dereferences scope.project, so it suits handlers whose route is declared with in_project;
// remove_project_admin, reached through at_records, calls administers_project itself. The leased
// connection is a temporary that lasts until the return expression ends, so it is not held during
// the handler's own queries.
bool project_admin(App& app, Scope& scope) {
    return administers_project(*app.database->lease(), scope.caller(),
                               scope.project->organisation_id, scope.project->project_id);
}

// ---- organisation settings ----

http::Response organisation_settings(App& app, http::Request&, Scope& scope) {
    const auto& id = scope.organisation_id;
    auto row = app.database->first("SELECT name, description, business_number, discipline, "
                                   "logo, photo, mail_prefix FROM organisations WHERE id = $1",
                                   {id});
    if (!row) {
        return fail(404, "Organisation not found");
    }
    // There is at most one office per organisation, since save_organisation_address upserts on
    // organisation_id. Without one, the form starts with the name "Main Office" and nulls in the
    // other fields.
    auto office = app.database->first(
        "SELECT name, street_address1, street_address2, city, state, postal_code, country "
        "FROM organisation_offices WHERE organisation_id = $1",
        {id});
    json::object address{{"name", office ? office->text(0) : "Main Office"}};
    const char* names[] = {"streetAddress1", "streetAddress2", "city",
                           "state",          "postalCode",     "country"};
    // Column 0 is the office name, so names[i] pairs with column i + 1: "streetAddress1" reads
    // column 1 and "country" reads column 6. Changing the SELECT order means changing `names` too.
    for (std::size_t i = 0; i < 6; ++i) {
        address[names[i]] = office ? text_or_null(office->optional_text(i + 1)) : json::value();
    }
    return ok({{"organisationId", id},
               {"infoFormDefaults", json::object{{"name", row->text(0)},
                                                 {"description", nullable(row->optional_text(1))},
                                                 {"businessNumber", row->text(2)},
                                                 {"discipline", nullable(row->optional_text(3))}}},
               {"addressFormDefaults", std::move(address)},
               {"hasExistingAddress", office.has_value()},
               {"organisationLogoUrl", nullable(row->optional_text(4))},
               {"organisationPhotoUrl", nullable(row->optional_text(5))},
               {"mapboxAccessToken", ""},
               {"organisationMailPrefix", row->text(6)}});
}

// Overwrites name, description, business number and discipline together, so the form has to send
// the full set; patch_organisation is the route for partial changes. The fields are read before
// the single valid() check, so one bad field does not stop the others from being examined.
http::Response save_organisation_info(App& app, http::Request&, Scope& scope) {
    if (!administers_organisation(scope.caller(), scope.organisation_id)) {
        return not_administrator();
    }
    Form form(scope.fields);
    auto name = form.required("name", 2, 100, "Organisation name must be at least 2 characters.",
                              "Organisation name must be less than 100 characters.");
    auto description = form.optional("description", 500);
    // A missing number is passed on as empty text, so normalise_business_number has a string to
    // work on in either case.
    auto business_number = normalise_business_number(
        form.optional("businessNumber", 50, "Business number must be less than 50 characters.")
            .value_or(""));
    auto discipline = read_discipline(form, 100);
    if (!form.valid()) {
        return form.failure();
    }
    // The database's unique constraint decides what a duplicate is. Looking for one beforehand
    // would leave a gap in which another request could take the same name and number.
    try {
        app.database->query(
            "UPDATE organisations SET name = $2, description = $3, "
            "business_number = $4, discipline = $5 WHERE id = $1",
            {scope.organisation_id, name, description, business_number, discipline});
    } catch (const db::UniqueViolation&) {
        return fail(409, "An organisation with the same name and business number already exists");
    }
    return ok({{"message", "Organisation information updated successfully"}});
}

// Creates the office on the first save and replaces it on later ones. Optional fields that are
// left out overwrite what was stored, so a save carries the complete address.
http::Response save_organisation_address(App& app, http::Request&, Scope& scope) {
    if (!administers_organisation(scope.caller(), scope.organisation_id)) {
        return not_administrator();
    }
    Form form(scope.fields);
    auto name = form.required("name", 2, 100, "Office name must be at least 2 characters.",
                              "Office name must be less than 100 characters.");
    auto street1 = form.optional("streetAddress1", 200);
    auto street2 = form.optional("streetAddress2", 200);
    auto city = form.optional("city", 100);
    auto state = form.optional("state", 100);
    auto postal = form.optional("postalCode", 20);
    auto country = form.optional("country", 50);
    if (!form.valid()) {
        return form.failure();
    }
    // `excluded` is the row the INSERT proposed, so a conflict on organisation_id turns the same
    // values into an update. A column added to the insert list must also be added to the SET list,
    // or later saves would keep its first value.
    app.database->query(
        "INSERT INTO organisation_offices (organisation_id, name, street_address1, "
        "street_address2, city, state, postal_code, country, modified_at) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (organisation_id) DO UPDATE SET "
        "name = excluded.name, street_address1 = excluded.street_address1, street_address2 = "
        "excluded.street_address2, city = excluded.city, state = excluded.state, postal_code = "
        "excluded.postal_code, country = excluded.country, modified_at = excluded.modified_at",
        {scope.organisation_id, name, street1, street2, city, state, postal, country, now_iso()});
    return ok({{"message", "Organisation office updated successfully"}});
}

// PUT: the prefix, or null to clear it.
http::Response save_mail_prefix(App& app, http::Request&, Scope& scope) {
    if (!administers_organisation(scope.caller(), scope.organisation_id)) {
        return not_administrator();
    }
    Form form(scope.fields);
    auto prefix = read_mail_prefix(form, "mailPrefix", 10);
    if (!form.valid()) {
        return form.failure();
    }
    // Without a value in `prefix` this writes NULL, which is how the prefix is cleared.
    // patch_organisation treats the same case as "leave unchanged".
    app.database->query("UPDATE organisations SET mail_prefix = $2 WHERE id = $1",
                        {scope.organisation_id, prefix});
    return ok({{"message", "Organisation mail prefix updated successfully"},
               {"mailPrefix", nullable(prefix)}});
}

// PATCH from the creation wizard: only the fields sent change.
http::Response patch_organisation(App& app, http::Request&, Scope& scope) {
    if (!administers_organisation(scope.caller(), scope.organisation_id)) {
        return not_administrator();
    }
    Form form(scope.fields);
    auto discipline = read_discipline(form, 100);
    auto prefix = read_mail_prefix(form, "mailPrefix", 10);
    if (!form.valid()) {
        return form.failure();
    }
    // The two updates share a transaction, so a failure in the second also undoes the first. With
    // neither field sent, nothing is written and the reply is still a success.
    app.database->transaction([&](db::Connection& tx) {
        if (discipline) {
            tx.query("UPDATE organisations SET discipline = $2 WHERE id = $1",
                     {scope.organisation_id, *discipline});
        }
        if (prefix) {
            tx.query("UPDATE organisations SET mail_prefix = $2 WHERE id = $1",
                     {scope.organisation_id, *prefix});
        }
    });
    return ok({{"message", "Organisation updated successfully"}});
}

// ---- project settings ----

constexpr const char* project_columns[][2] = {
    {"name", "name"},
    {"description", "description"},
    {"projectCode", "code"},
    {"projectValue", "project_value"},
    {"projectType", "project_type"},
    {"projectStatus", "project_status"},
    {"projectStage", "project_stage"},
    {"projectCategory", "project_category"},
    {"projectCurrency", "currency"},
    {"projectStartDate", "start_date"},
    {"projectEndDate", "end_date"},
    {"projectOwner", "project_owner"},
    {"projectManager", "project_manager"},
    {"streetAddress1", "street_address1"},
    {"streetAddress2", "street_address2"},
    {"city", "city"},
    {"state", "state"},
    {"postalCode", "postal_code"},
    {"country", "country"},
    {"projectTimeZone", "time_zone"},
    {"projectLatitude", "latitude"},
    {"projectLongitude", "longitude"},
    {"projectLogoUrl", "logo"},
    {"projectPhotoUrl", "photo"},
};

// Builds the SELECT from the second column of project_columns and names the JSON fields from the
// first. Adding a pair to that table therefore adds the field to the reply, without touching this
// function.
http::Response project_settings(App& app, http::Request&, Scope& scope) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < std::size(project_columns); ++i) {
        // The first name gets no comma, so the text grows as "SELECT name, description, code". The
        // names come from the constant table and no request text enters the SQL; the project id
        // goes in as $1.
        sql += (i ? ", " : "") + std::string(project_columns[i][1]);
    }
    sql += " FROM projects WHERE id = $1";
    auto row = app.database->first(sql, {scope.project->project_id});
    json::object fields{{"projectId", scope.project->project_id},
                        {"organisationId", scope.project->organisation_id}};
    for (std::size_t i = 0; i < std::size(project_columns); ++i) {
        // Index i means the same in both loops: the i-th selected column belongs to the i-th pair.
        // A NULL column becomes a JSON null.
        fields[project_columns[i][0]] = nullable(row->optional_text(i));
    }
    fields["logo"] = fields["projectLogoUrl"];
    fields["photo"] = fields["projectPhotoUrl"];
    return ok(std::move(fields));
}

// The dates of a project after a change: the end may not precede the start.
void check_dates(Form& form, const std::optional<std::string>& start,
                 const std::optional<std::string>& end) {
    // Dates are compared as text, which gives calendar order for a year-first, fixed-width form:
    // "2024-03-01" sorts before "2024-12-31". Equal dates pass, and so does a missing start or
    // end. A form that already has errors is left alone, so this message is not added on top of
    // them.
    if (form.valid() && start && end && *end < *start) {
        form.add_error("projectEndDate", "End date cannot be before start date");
    }
}

// Overwrites the whole set of information columns in one UPDATE, so a field left out replaces the
// stored value instead of keeping it. patch_project is the route that keeps what was not sent.
http::Response save_project_info(App& app, http::Request&, Scope& scope) {
    if (!project_admin(app, scope)) {
        return not_administrator();
    }
    Form form(scope.fields);
    auto name = form.required("name", 2, 100, "Project name must be at least 2 characters.",
                              "Project name must be less than 100 characters.");
    auto description = form.optional("description", 500);
    auto code = form.optional("projectCode", 50);
    auto value = form.optional("projectValue", 50);
    // The value stays text from form to database; decimal_text just decides whether it is
    // accepted. A missing value passes and is stored as NULL.
    if (value && !decimal_text(*value)) {
        form.add_error("projectValue", "Project value must be a number");
    }
    // Filled in the order of the list below, which the UPDATE depends on: details[0], the project
    // type, is $6 and details[3], the category, is $9. Reordering the names would store values in
    // the wrong columns without an error.
    std::vector<std::optional<std::string>> details;
    for (const char* name_of :
         {"projectType", "projectStatus", "projectStage", "projectCategory"}) {
        details.push_back(form.optional(name_of, 50));
    }
    // The currency has a default, so leaving it out stores AUD and does not keep the previous
    // currency.
    auto currency = form.optional("projectCurrency", 5).value_or("AUD");
    auto start = form.date("projectStartDate");
    auto end = form.date("projectEndDate");
    auto owner = form.optional("projectOwner", 100);
    auto manager = form.optional("projectManager", 100);
    // Has to stand after the reads and before the valid() check: it needs both dates, and the
    // error it adds must be seen by that check.
    check_dates(form, start, end);
    if (!form.valid()) {
        return form.failure();
    }
    app.database->query(
        "UPDATE projects SET name = $2, description = $3, code = $4, project_value = $5, "
        "project_type = $6, project_status = $7, project_stage = $8, project_category = $9, "
        "currency = $10, start_date = $11, end_date = $12, project_owner = $13, "
        "project_manager = $14 WHERE id = $1",
        {scope.project->project_id, name, description, code, value, details[0], details[1],
         details[2], details[3], currency, start, end, owner, manager});
    return ok({{"message", "Project information updated successfully"}, {"name", name}});
}

// Gathers the parameters in a loop and writes the nine address columns at once. Fields that are
// left out overwrite the stored ones with NULL.
http::Response save_project_address(App& app, http::Request&, Scope& scope) {
    if (!project_admin(app, scope)) {
        return not_administrator();
    }
    Form form(scope.fields);
    db::Params values{scope.project->project_id};
    // The order here is the order of the placeholders. The project id is already $1, so
    // streetAddress1 becomes $2, city $4 and projectLongitude $10; a new field needs its place in
    // both this list and the SQL.
    for (auto [field, limit] :
         {std::pair{"streetAddress1", 200}, std::pair{"streetAddress2", 200},
          std::pair{"city", 100}, std::pair{"state", 100}, std::pair{"postalCode", 20},
          std::pair{"country", 50}, std::pair{"projectTimeZone", 50},
          std::pair{"projectLatitude", 20}, std::pair{"projectLongitude", 20}}) {
        values.emplace_back(form.optional(field, static_cast<std::size_t>(limit)));
    }
    if (!form.valid()) {
        return form.failure();
    }
    app.database->query("UPDATE projects SET street_address1 = $2, street_address2 = $3, city = "
                        "$4, state = $5, postal_code = $6, country = $7, time_zone = $8, "
                        "latitude = $9, longitude = $10 WHERE id = $1",
                        values);
    return ok({{"message", "Project address updated successfully"}});
}

// PATCH from the creation wizard's details step: only the fields sent change.
http::Response patch_project(App& app, http::Request&, Scope& scope) {
    // Checks the form twice: once here for the fields themselves, and again inside the
    // transaction, where the dates sent can be compared with the stored ones.
    if (!project_admin(app, scope)) {
        return not_administrator();
    }
    Form form(scope.fields);
    auto code = form.optional("projectCode", 20);
    auto description = form.optional("description", 500);
    auto start = form.date("projectStartDate");
    auto end = form.date("projectEndDate");
    if (!form.valid()) {
        return form.failure();
    }
    const auto& project_id = scope.project->project_id;
    return app.database->transaction([&](db::Connection& tx) {
        // The lock holds from reading the dates to writing them. Without it, two requests at once,
        // one moving the start and the other the end, could each pass against the old dates and
        // together leave the end before the start.
        db::lock_row(tx, "projects", project_id);
        auto stored =
            tx.first("SELECT start_date, end_date FROM projects WHERE id = $1", {project_id});
        // A date that was not sent is taken from the stored row. With 2024-05-01 to 2024-06-30
        // stored, a request sending just the end 2024-04-01 is compared with the stored start and
        // refused.
        check_dates(form, start ? start : stored->optional_text(0),
                    end ? end : stored->optional_text(1));
        // Nothing has been written yet, so returning the failure from inside the transaction
        // leaves the project as it was.
        if (!form.valid()) {
            return form.failure();
        }
        // COALESCE keeps the stored column when its parameter is NULL, so a field without a value
        // stays unchanged. It also means this statement cannot set a column to NULL.
        tx.query("UPDATE projects SET code = COALESCE($2, code), description = COALESCE($3, "
                 "description), start_date = COALESCE($4, start_date), end_date = COALESCE($5, "
                 "end_date) WHERE id = $1",
                 {project_id, code, description, start, end});
        return ok({{"message", "Project updated successfully"}});
    });
}

// ---- administrators ----

json::object person(const db::Row& row, std::size_t from) {
    // `from` is the column where the user's id starts, with first name, last name and email
    // directly after it. organisation_admins passes 1 and project_admins passes 2, because their
    // own ids come first.
    return {{"id", row.text(from)},
            {"firstName", row.text(from + 1)},
            {"lastName", row.text(from + 2)},
            {"email", row.text(from + 3)}};
}

// The `id` in this list is the membership's id, repeated as organisationUserId. It is the value
// that remove_organisation_admin expects as adminId.
http::Response organisation_admins(App& app, http::Request&, Scope& scope) {
    json::array list;
    for (const auto& row :
         app.database->query("SELECT ou.id, u.id, u.first_name, u.last_name, u.email "
                             "FROM organisation_users ou JOIN users u ON u.id = ou.user_id "
                             "WHERE ou.organisation_id = $1 AND ou.is_admin = 1 "
                             "ORDER BY u.first_name, u.last_name, ou.id",
                             {scope.organisation_id})) {
        list.push_back(json::object{
            {"id", row.text(0)}, {"organisationUserId", row.text(0)}, {"user", person(row, 1)}});
    }
    // The reply is a bare JSON array, unlike the message objects of the saving routes.
    return json_reply(200, list);
}

// Lists administrators and ordinary members alike and marks them with isAdmin. The user's fields
// sit beside the membership id here, where organisation_admins nests them under "user". The
// membership id comes last in the sort, so people with the same name keep a fixed order.
http::Response organisation_users(App& app, http::Request&, Scope& scope) {
    json::array list;
    for (const auto& row :
         app.database->query("SELECT ou.id, u.id, u.first_name, u.last_name, u.email, ou.is_admin "
                             "FROM organisation_users ou JOIN users u ON u.id = ou.user_id "
                             "WHERE ou.organisation_id = $1 "
                             "ORDER BY u.first_name, u.last_name, ou.id",
                             {scope.organisation_id})) {
        list.push_back(json::object{{"id", row.text(0)},
                                    {"organisationUserId", row.text(0)},
                                    {"userId", row.text(1)},
                                    {"firstName", row.text(2)},
                                    {"lastName", row.text(3)},
                                    {"email", row.text(4)},
                                    {"isAdmin", row.flag(5)}});
    }
    return json_reply(200, list);
}

// Whether the organisation's member is one of its administrators; nothing when `member` names
// no member of that organisation.
std::optional<bool> member_is_admin(App& app, std::string_view member,
                                    std::string_view organisation_id) {
    // Matching on the organisation as well keeps a membership id of another organisation from
    // being accepted; it gives the same empty result as an unknown id.
    auto row = app.database->first(
        "SELECT is_admin FROM organisation_users WHERE id = $1 AND organisation_id = $2",
        {member, organisation_id});
    if (!row) {
        return std::nullopt;
    }
    return row->flag(0);
}

// Sets the admin flag on an existing membership; it does not create one, so the person has to
// belong to the organisation first.
http::Response add_organisation_admin(App& app, http::Request&, Scope& scope) {
    if (!administers_organisation(scope.caller(), scope.organisation_id)) {
        return not_administrator();
    }
    auto member = field_text(scope.fields, "organisationUserId", 100);
    auto is_admin = member_is_admin(app, member, scope.organisation_id);
    // This tests whether a member was found, not whether they are an administrator; the flag
    // itself is read by *is_admin below.
    if (!is_admin) {
        return fail(404, "User not found");
    }
    if (*is_admin) {
        return fail(409, "This user is already an administrator");
    }
    // The membership id is enough here, because member_is_admin has already tied it to this
    // organisation.
    app.database->query("UPDATE organisation_users SET is_admin = 1 WHERE id = $1", {member});
    return ok({{"message", "Admin added successfully"}, {"id", member}});
}

// Finds where each record named lives; `sql` reads its organisation and project ('' for an
// organisation's own records) by id.
Locator locate_with(std::string sql) {
    // Takes over the SQL text so that the returned function can run long after locate_with has
    // ended. Ids without a record are skipped, so the result may be shorter than `ids`, or empty.
    // The query must return the organisation first and the project second.
    return [sql = std::move(sql)](db::Connection& connection, const std::vector<std::string>& ids) {
        std::vector<Location> out;
        for (const auto& id : ids) {
            if (auto row = connection.first(sql, {id})) {
                out.push_back({row->text(0), row->text(1), ""});
            }
        }
        return out;
    };
}

http::Response remove_organisation_admin(App& app, http::Request& request, Scope& scope) {
    auto admin_id = request.query_or("adminId");
    // `reached` holds what the route's locator found for adminId. It must be checked before
    // front(), which is undefined on an empty vector.
    if (scope.reached.empty()) {
        return fail(404, "Admin not found");
    }
    // The organisation comes from the membership record itself, so the administrator check applies
    // to the organisation that would be changed.
    const auto& organisation_id = scope.reached.front().organisation_id;
    if (!administers_organisation(scope.caller(), organisation_id)) {
        return not_administrator();
    }
    return app.database->transaction([&](db::Connection& tx) {
        // Removals in one organisation take turns on this lock. Without it, two administrators
        // removing each other at the same moment would both count two and both go ahead, leaving
        // none.
        db::lock_row(tx, "organisations", organisation_id);
        auto admins = tx.query("SELECT id FROM organisation_users WHERE organisation_id = $1 AND "
                               "is_admin = 1 ORDER BY id",
                               {organisation_id});
        // The route's lookup finds any membership, administrator or not, and the flag may have
        // changed since. Searching the list read under the lock settles whether there is still
        // something to remove.
        bool listed = std::any_of(admins.begin(), admins.end(),
                                  [&](const db::Row& row) { return row.text(0) == admin_id; });
        if (!listed) {
            return fail(404, "Admin not found");
        }
        // The person is known to be listed by now, so a count of one means they are the last
        // administrator.
        if (admins.size() == 1) {
            return fail(409, "An organisation must keep at least one administrator");
        }
        tx.query("UPDATE organisation_users SET is_admin = 0 WHERE id = $1", {admin_id});
        return ok({{"message", "Admin removed successfully"}});
    });
}

// Lists the people named on the project's own list. Administrators of the host organisation who
// are not named there do not appear, although administers_project accepts them. Here `id` is the
// project_admins row, which remove_project_admin takes as adminId, and organisationUserId is the
// membership.
http::Response project_admins(App& app, http::Request&, Scope& scope) {
    json::array list;
    for (const auto& row : app.database->query(
             "SELECT a.id, a.organisation_user_id, u.id, u.first_name, u.last_name, u.email "
             "FROM project_admins a JOIN organisation_users ou ON ou.id = a.organisation_user_id "
             "JOIN users u ON u.id = ou.user_id WHERE a.project_id = $1 "
             "ORDER BY u.first_name, u.last_name, a.id",
             {scope.project->project_id})) {
        list.push_back(json::object{
            {"id", row.text(0)}, {"organisationUserId", row.text(1)}, {"user", person(row, 2)}});
    }
    return json_reply(200, list);
}

http::Response add_project_admin(App& app, http::Request&, Scope& scope) {
    if (!project_admin(app, scope)) {
        return not_administrator();
    }
    const auto& project = *scope.project;
    auto member = field_text(scope.fields, "organisationUserId", 100);
    // Administrators come from the host organisation.
    auto is_admin = member_is_admin(app, member, project.organisation_id);
    // No value means that the id names no member of the host organisation, so people from other
    // organisations end here too.
    if (!is_admin) {
        return fail(404, "User not found");
    }
    // administers_project accepts these people through their membership flag, so a row in
    // project_admins would add nothing.
    if (*is_admin) {
        return fail(409, "Organisation admins already administer every project");
    }
    auto id = crypto::random_id();
    try {
        // The administrator row and the project membership are written together: if
        // ensure_project_member throws, the new row is rolled back as well.
        app.database->transaction([&](db::Connection& tx) {
            tx.query("INSERT INTO project_admins (id, project_id, organisation_user_id, "
                     "created_at) VALUES ($1, $2, $3, $4)",
                     {id, project.project_id, member, now_iso()});
            // Administering a project one cannot open would be an empty title.
            ensure_project_member(tx, project.organisation_id, project.project_id, member);
        });
    } catch (const db::UniqueViolation&) {
        // The catch stands outside the transaction, so the failed insert has been undone before
        // the reply is made. As in save_organisation_info, the constraint finds the duplicate
        // without a query beforehand.
        return fail(409, "This user is already an administrator of the project");
    }
    return ok({{"message", "Admin added successfully"}, {"id", id}});
}

// The request names just the project_admins row, so the project and its organisation come from
// `reached`, where the route's locator put them.
http::Response remove_project_admin(App& app, http::Request& request, Scope& scope) {
    if (scope.reached.empty()) {
        return fail(404, "Admin not found");
    }
    const auto& at = scope.reached.front();
    // Called directly because the route is declared by record and not with in_project, which
    // project_admin relies on.
    if (!administers_project(*app.database->lease(), scope.caller(), at.organisation_id,
                             at.project_id)) {
        return not_administrator();
    }
    auto admin_id = request.query_or("adminId");
    // Reads the row again, since it may have gone after the route located it, and joins the
    // membership to learn its present admin flag.
    auto row = app.database->first(
        "SELECT ou.is_admin FROM project_admins a JOIN organisation_users ou ON ou.id = "
        "a.organisation_user_id WHERE a.id = $1",
        {admin_id});
    if (!row) {
        return fail(404, "Admin not found");
    }
    // Applies to someone who was put on the project's list and later became an organisation
    // administrator. Their entry stays until the organisation flag is taken away.
    if (row->flag(0)) {
        return fail(400, "Organisation admins cannot be removed from project admin list");
    }
    app.database->query("DELETE FROM project_admins WHERE id = $1", {admin_id});
    return ok({{"message", "Admin removed successfully"}});
}

} // namespace

// Pairs each handler with a declaration of where its ids come from: the path, the query, the body
// or the record itself. The handlers then read the outcome from Scope, so a handler moved to
// another kind of declaration may miss the part it depends on, such as scope.project or
// scope.reached.
void add_settings_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    // A const base shared by the routes below. Calling writes() on it gives the changing routes
    // their own declaration and leaves the GET route's as it is.
    const auto organisation = in_organisation(path("organisationId"));
    routes.add("GET", "/api/organisation/{organisationId}/settings", organisation,
               scoped(app, organisation_settings));
    routes.add("POST", "/api/organisations/{organisationId}/settings/info", organisation.writes(),
               scoped(app, save_organisation_info));
    routes.add("POST", "/api/organisations/{organisationId}/settings/address",
               organisation.writes(), scoped(app, save_organisation_address));
    routes.add("PUT", "/api/organisations/{organisationId}/mail-prefix", organisation.writes(),
               scoped(app, save_mail_prefix));
    routes.add("PATCH", "/api/organisations/{organisationId}", organisation.writes(),
               scoped(app, patch_organisation));

    const auto host_project = in_project(path("organisationId"), path("projectId")).for_host();
    routes.add("GET", "/api/project/{organisationId}/{projectId}/settings", host_project,
               scoped(app, project_settings));
    routes.add("PATCH", "/api/{organisationId}/{projectId}/settings", host_project.writes(),
               scoped(app, patch_project));
    // These paths carry no organisation id, hence the empty Field. The handlers take the
    // organisation from scope.project when they need it.
    const auto named_project = in_project(Field{}, path("projectId")).for_host().writes();
    routes.add("POST", "/api/projects/{projectId}/settings/info", named_project,
               scoped(app, save_project_info));
    routes.add("POST", "/api/projects/{projectId}/settings/address", named_project,
               scoped(app, save_project_address));

    // The lists take organisationId from the query string, while the POST to the same path takes
    // it from the body.
    routes.add("GET", "/api/organisations/admins", in_organisation(query("organisationId")),
               scoped(app, organisation_admins));
    routes.add("GET", "/api/organisations/users", in_organisation(query("organisationId")),
               scoped(app, organisation_users));
    routes.add("POST", "/api/organisations/admins",
               in_organisation(body("organisationId")).writes(),
               scoped(app, add_organisation_admin));
    // adminId is the only id sent, so the locator looks up the organisation it belongs to. The ''
    // fills the project column that locate_with reads second, as a membership has no project.
    routes.add("DELETE", "/api/organisations/admins",
               at_records(query("adminId"),
                          locate_with("SELECT organisation_id, '' FROM organisation_users "
                                      "WHERE id = $1"))
                   .missing_as("Admin not found")
                   .writes(),
               scoped(app, remove_organisation_admin));
    routes.add("GET", "/api/projects/admins", in_project(Field{}, query("projectId")).for_host(),
               scoped(app, project_admins));
    routes.add("POST", "/api/projects/admins",
               in_project(Field{}, body("projectId")).for_host().writes(),
               scoped(app, add_project_admin));
    // Yields the project's own organisation and then the project id, the order locate_with needs;
    // remove_project_admin passes both to administers_project.
    routes.add("DELETE", "/api/projects/admins",
               at_records(query("adminId"),
                          locate_with("SELECT p.organisation_id, p.id FROM project_admins a "
                                      "JOIN projects p ON p.id = a.project_id WHERE a.id = $1"))
                   .missing_as("Admin not found")
                   .for_host()
                   .writes(),
               scoped(app, remove_project_admin));
}

} // namespace ostrel::organisations
