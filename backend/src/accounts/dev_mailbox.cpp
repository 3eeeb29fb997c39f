// The development mailbox: lists the outbox when no SMTP relay takes the mail, so people
// and tests can read verification codes and reset links.
#include "app.hpp"
#include "core/html.hpp"
#include "core/json.hpp"

namespace ostrel::accounts {

namespace {

db::Rows recent_mail(App& app, const std::string& to) {
    if (to.empty()) {
        return app.database->query("SELECT to_address, subject, body_text, created_at FROM outbox "
                                   "ORDER BY created_at DESC, id LIMIT 200");
    }
    return app.database->query("SELECT to_address, subject, body_text, created_at FROM outbox "
                               "WHERE to_address = $1 ORDER BY created_at DESC, id LIMIT 200",
                               {http::lower(to)});
}

http::Response mailbox_json(App& app, http::Request& request) {
    // The flag is read on each request, because the route is registered whatever its value. When
    // it is off, the answer is a 404 before the outbox is queried.
    if (!app.config.dev_mailbox) {
        return fail(404, "Not found");
    }
    json::array messages;
    for (const auto& row : recent_mail(app, request.query_or("to"))) {
        messages.push_back(json::object{{"to", row.text(0)},
                                        {"subject", row.text(1)},
                                        {"text", row.text(2)},
                                        {"createdAt", row.text(3)}});
    }
    return ok({{"messages", std::move(messages)}});
}

http::Response mailbox_page(App& app, http::Request& request) {
    if (!app.config.dev_mailbox) {
        return http::text_response(404, "Not found\n");
    }
    std::string items;
    for (const auto& row : recent_mail(app, request.query_or("to"))) {
        // Mail text goes straight into markup here, so each column is escaped; otherwise a "<" in
        // a subject or body would change the page.
        items += "<article><h2>" + html_escape(row.text(1)) + "</h2><p>To " +
                 html_escape(row.text(0)) + " at " + html_escape(row.text(3)) + "</p><pre>" +
                 html_escape(row.text(2)) + "</pre></article>\n";
    }
    if (items.empty()) {
        items = "<p>No mail.</p>";
    }
    // The current filter is written back into the input, escaped because it comes from the query
    // string and sits inside a quoted attribute. The form names no action or method, so submitting
    // it loads this same page with a new `to`.
    auto page =
        "<!doctype html><html lang=\"en\"><head><meta "
        "charset=\"utf-8\"><title>Mailbox</title><style>"
        "body{font-family:sans-serif;max-width:48rem;margin:2rem auto}pre{white-space:pre-wrap;"
        "background:#f4f4f4;padding:1rem}</style></head><body><h1>Mailbox</h1>"
        "<form><input name=\"to\" placeholder=\"Filter by recipient\" value=\"" +
        html_escape(request.query_or("to")) + "\"><button>Filter</button></form>" + items +
        "</body></html>";
    return http::text_response(200, std::move(page), "text/html; charset=utf-8");
}

} // namespace

// Both handlers hold `app` by reference, so it must outlive the router.
void add_mailbox_routes(http::Router& router, App& app) {
    router.add("GET", "/api/dev/mailbox", anyone(),
               [&app](http::Request& r) { return mailbox_json(app, r); });
    router.add("GET", "/dev/mailbox", anyone(),
               [&app](http::Request& r) { return mailbox_page(app, r); });
}

} // namespace ostrel::accounts
