// Favourites and the help forms (support, feedback, referral).
#include "accounts/flow.hpp"
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "core/outbox.hpp"

namespace ostrel::organisations {

namespace {

// Empty or all-blank text has no first non-blank character and gives an empty string, so callers
// can test empty() for "nothing entered". For "  ab " the first is 2 and the last is 3, so the
// length is 3 - 2 + 1 = 2.
std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos
               ? std::string()
               : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Reads columns by position, so a query feeding it must select id, name, url and description in
// that order.
json::object favourite_json(const db::Row& row) {
    return {{"id", row.text(0)},
            {"name", row.text(1)},
            {"url", row.text(2)},
            {"description", row.text(3)}};
}

// Oldest first; the id breaks ties between equal created_at values, so the order stays the same
// from one call to the next.
http::Response list_favourites(App& app, http::Request&, Access& access) {
    json::array list;
    for (const auto& row : app.database->query("SELECT id, name, url, description FROM favourites "
                                               "WHERE user_id = $1 ORDER BY created_at, id",
                                               {access.user().id})) {
        list.push_back(favourite_json(row));
    }
    return ok({{"data", std::move(list)}});
}

http::Response add_favourite(App& app, http::Request& request, Access& access) {
    auto fields = read_fields(request);
    auto name = trimmed(field_text(fields, "name"));
    auto url = trimmed(field_text(fields, "url"));
    if (name.empty() || url.empty()) {
        return fail(400, "Name and URL are required");
    }
    // An empty result from safe_return_path means the address was refused. The limits count bytes,
    // so names with non-ASCII letters reach 200 sooner than their character count suggests.
    if (accounts::safe_return_path(url).empty() || name.size() > 200 || url.size() > 2000) {
        return fail(400, "The URL must be a page of this application");
    }
    auto id = crypto::random_id();
    auto description = trimmed(field_text(fields, "description"));
    app.database->query("INSERT INTO favourites (id, user_id, name, url, description, created_at) "
                        "VALUES ($1, $2, $3, $4, $5, $6)",
                        {id, access.user().id, name, url, description, now_iso()});
    return ok(
        {{"data",
          json::object{{"id", id}, {"name", name}, {"url", url}, {"description", description}}}});
}

// The user_id condition restricts the delete to the caller's own rows. RETURNING id shows whether
// a row matched, so an unknown id and another user's favourite both end in the same 404.
http::Response delete_favourite(App& app, http::Request& request, Access& access) {
    auto removed =
        app.database->query("DELETE FROM favourites WHERE id = $1 AND user_id = $2 RETURNING id",
                            {request.query_or("id"), access.user().id});
    return removed.empty() ? fail(404, "Favorite not found") : ok();
}

// Shared by the three help routes, which differ in `kind`, stored with the request, and `title`,
// which starts the mail's subject line. Both texts are trimmed before the checks, so a message of
// blanks counts as missing.
http::Response help_form(App& app, http::Request& request, Access& access, const char* kind,
                         const char* title) {
    auto fields = read_fields(request);
    auto subject = trimmed(field_text(fields, "subject"));
    auto message = trimmed(field_text(fields, "message"));
    if (subject.empty() || message.empty()) {
        return fail(400, "Subject and message are required");
    }
    if (subject.size() > 500 || message.size() > 20000) {
        return fail(400, "The message is too long");
    }
    // Replies go to the signed-in address, whatever the form says.
    const auto& email = access.user().email;
    // Both steps use tx, so the stored request and its queued mail are committed together or not
    // at all.
    app.database->transaction([&](db::Connection& tx) {
        tx.query(
            "INSERT INTO help_requests (id, user_id, kind, email, subject, message, created_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7)",
            {crypto::random_id(), access.user().id, kind, email, subject, message, now_iso()});
        queue_mail(tx, "support@ostrel.test", std::string(title) + ": " + subject,
                   "From " + email + "\n\n" + message + "\n");
    });
    return ok({{"message", "Thank you"}});
}

} // namespace

void add_screen_service_routes(http::Router& router, App& app) {
    // Adapts a handler taking (App, Request, Access) to the (Request, Scope) form that the routes
    // take. It copies the handler but holds app by reference, so app must outlive the router.
    auto with = [&app](auto handler) {
        return [&app, handler](http::Request& r, Scope& s) { return handler(app, r, s.caller()); };
    };
    Routes routes(router, app);
    routes.add("GET", "/api/favorites", signed_in(), with(list_favourites));
    routes.add("POST", "/api/favorites", signed_in(), with(add_favourite));
    routes.add("DELETE", "/api/favorites", signed_in(), with(delete_favourite));
    // The lambda fixes the kind and title, which gives help_form the three-argument shape that
    // `with` expects.
    routes.add("POST", "/api/support", signed_in(), with([](App& a, http::Request& r, Access& x) {
                   return help_form(a, r, x, "support", "Support request");
               }));
    routes.add("POST", "/api/feedback", signed_in(), with([](App& a, http::Request& r, Access& x) {
                   return help_form(a, r, x, "feedback", "Feedback");
               }));
    routes.add("POST", "/api/referandearn", signed_in(),
               with([](App& a, http::Request& r, Access& x) {
                   return help_form(a, r, x, "referral", "Referral");
               }));
}

} // namespace ostrel::organisations
