// Onboarding and the small settings calls the sign-in flow makes.
#include "accounts/flow.hpp"
#include "app.hpp"
#include "core/gate.hpp"

namespace ostrel::accounts {

namespace {

// Text of nothing but whitespace has no first character to keep and gives an empty string. For "
// Ann " the positions are 2 and 4, so 3 characters are copied.
std::string trimmed(std::string text) {
    auto first = text.find_first_not_of(" \t\r\n");
    auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Answers with either a `redirectTo` or the data the onboarding form needs, never both.
// Verification is tested before completion, so an unverified account goes to the verification page
// even if its onboarding is done.
http::Response onboarding_layout(App& app, http::Request&, Access& access) {
    const auto& user = access.user();
    if (!user.verified) {
        return ok({{"redirectTo", next_address(user, "")}});
    }
    if (user.onboarding_complete) {
        return ok({{"redirectTo", "/dashboard"}});
    }
    json::value organisation_name = nullptr;
    // The name stays null both when the user has no active organisation and when no row has that
    // id.
    if (user.active_organisation_id) {
        if (auto row = app.database->first("SELECT name FROM organisations WHERE id = $1",
                                           {*user.active_organisation_id})) {
            organisation_name = json::string(row->text(0));
        }
    }
    auto plan = app.database->first("SELECT preferred_plan FROM users WHERE id = $1", {user.id});
    return ok({{"user", user_json(user)},
               {"organisationName", organisation_name},
               {"preferredPlan", plan ? nullable(plan->optional_text(0)) : json::value(nullptr)}});
}

// Both names are checked before anything is written, so one answer can report two errors and a
// refused form leaves the user's row untouched.
http::Response save_profile(App& app, http::Request& request, Access& access) {
    auto fields = read_fields(request);
    auto first = trimmed(field_text(fields, "firstName"));
    auto last = trimmed(field_text(fields, "lastName"));
    FieldErrors errors;
    // The size is taken after trimming, so " A " counts as 1 and is refused.
    if (first.size() < 2) {
        errors.push_back({"firstName", {"Must be at least 2 characters"}});
    }
    if (last.size() < 2) {
        errors.push_back({"lastName", {"Must be at least 2 characters"}});
    }
    if (!errors.empty()) {
        return form_failure(errors);
    }
    // A blank field becomes a default `db::Value` instead of empty text. The update below always
    // writes both optional columns, so blanking a field also replaces what was stored.
    auto optional = [&](const char* name) -> db::Value {
        auto text = trimmed(field_text(fields, name));
        return text.empty() ? db::Value() : db::Value(text);
    };
    bool complete = field_flag(fields, "complete");
    // Completion only moves one way: the flag sets the column to 1, and saving without it keeps
    // the present value. A user who edits the profile later therefore doesn't fall back into
    // onboarding.
    app.database->query(
        "UPDATE users SET first_name = $2, last_name = $3, job_title = $4, phone_number = $5, "
        "onboarding_complete = CASE WHEN $6 = 1 THEN 1 ELSE onboarding_complete END WHERE id = $1",
        {access.user().id, first, last, optional("jobTitle"), optional("phoneNumber"),
         complete ? 1 : 0});
    return ok();
}

http::Response applications(App& app, http::Request&, Access& access) {
    json::array list;
    // The inner join supplies the organisation's name and leaves out an application whose
    // organisation row no longer exists. Filtering by the caller's own id keeps other users'
    // applications out of the list.
    for (const auto& row : app.database->query("SELECT a.id, a.organisation_id, o.name, a.status, "
                                               "a.created_at, a.message, a.admin_response "
                                               "FROM organisation_applications a "
                                               "JOIN organisations o ON o.id = a.organisation_id "
                                               "WHERE a.user_id = $1 ORDER BY a.created_at DESC",
                                               {access.user().id})) {
        list.push_back(json::object{{"id", row.text(0)},
                                    {"organisationId", row.text(1)},
                                    {"organisationName", row.text(2)},
                                    {"status", row.text(3)},
                                    {"dateCreated", row.text(4)},
                                    {"message", nullable(row.optional_text(5))},
                                    {"adminResponse", nullable(row.optional_text(6))}});
    }
    return ok({{"applications", std::move(list)}});
}

// Accepts 1 to 64 bytes and stores them as sent, without trimming; 65 bytes get a 400 and no
// write.
http::Response save_timezone(App& app, http::Request& request, Access& access) {
    auto zone = field_text(read_fields(request), "timezone");
    if (zone.empty() || zone.size() > 64) {
        return fail(400, "Invalid time zone");
    }
    app.database->query("UPDATE users SET timezone = $2 WHERE id = $1", {access.user().id, zone});
    return ok();
}

} // namespace

void add_onboarding_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    // Adapts handlers that take the app, request and caller to the request-and-scope form the
    // routes expect. `handler` is captured by value because the inner lambda outlives this call;
    // `app` is captured by reference and must outlive the routes.
    auto with = [&app](auto handler) {
        return [&app, handler](http::Request& r, Scope& s) { return handler(app, r, s.caller()); };
    };
    // An unverified account may read where to go next and set its time zone, nothing more.
    routes.add("GET", "/api/onboarding/layout", unverified(), with(onboarding_layout));
    routes.add("POST", "/api/onboarding/profile", signed_in(), with(save_profile));
    routes.add("GET", "/api/user/applications", signed_in(), with(applications));
    routes.add("POST", "/api/settings/timezone", unverified(), with(save_timezone));
}

} // namespace ostrel::accounts
