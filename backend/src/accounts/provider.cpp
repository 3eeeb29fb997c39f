// A local stand-in for Google and Microsoft sign-in: the real providers cannot be reached
// here, so /auth/{provider} shows a small page that asks which test identity signs in and
// then finishes the way the real flow does (a session, or a one-time exchange token for the
// desktop and mobile apps). It exists only under `serve --dev` (loopback only), since it
// signs anyone in without a password.
#include "accounts/flow.hpp"
#include "accounts/passwords.hpp"
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "core/html.hpp"

namespace ostrel::accounts {

namespace {

// Native sign-ins store this as the expiry of their token; exchange_token in routes.cpp refuses it
// after five minutes.
constexpr auto exchange_lifetime = std::chrono::minutes(5);
constexpr std::int64_t form_lifetime_seconds = 900;

// Both handlers check this first. provider_page puts the name into the form's action without
// escaping it, and display_name turns whatever is not google into Microsoft, so a name added here
// has to suit both.
bool known_provider(std::string_view provider) {
    return provider == "google" || provider == "microsoft";
}

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Ties the callback to a form this server showed, so another site cannot post it.
std::string form_state(const App& app, std::string_view provider, std::int64_t issued) {
    // The MAC covers a fixed prefix, the provider and the issue time, split by newlines so the
    // parts cannot run together. The prefix keeps it apart from any other use of signing_key, and
    // the provider stops a state shown for google from passing at microsoft.
    auto mac = crypto::hmac_sha256_hex(app.signing_key, "stand-in\n" + std::string(provider) +
                                                            "\n" + std::to_string(issued));
    return std::to_string(issued) + "." + mac;
}

// Splits "issued.mac" only to learn the issue time, then has form_state build the whole string
// again and compares the two, so the server stores nothing. A state issued at second 1000 passes
// up to 1900 and fails from 1901.
bool form_state_valid(const App& app, std::string_view provider, std::string_view state) {
    auto dot = state.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::int64_t issued = 0;
    // stoll throws on text that does not start with a number and on a number too large; both count
    // as a bad state. It accepts trailing text, as in "1000x", but the comparison below refuses
    // that, since the rebuilt string starts with "1000.".
    try {
        issued = std::stoll(std::string(state.substr(0, dot)));
    } catch (const std::exception&) {
        return false;
    }
    if (unix_now() - issued > form_lifetime_seconds) {
        return false;
    }
    return crypto::equal_constant_time(form_state(app, provider, issued), state);
}

std::string display_name(std::string_view provider) {
    return provider == "google" ? "Google" : "Microsoft";
}

std::string hidden(std::string_view name, std::string_view value) {
    return "<input type=\"hidden\" name=\"" + html_escape(name) + "\" value=\"" +
           html_escape(value) + "\">";
}

http::Response provider_page(App& app, http::Request& request) {
    auto provider = request.param("provider");
    if (!known_provider(provider) || !app.config.provider_stand_in) {
        return http::text_response(404, "This sign-in provider is not available.\n");
    }
    auto title = "Sign in with " + display_name(provider);
    std::string demo_buttons;
    // One submit button per test account, at most 20. The pressed button itself supplies the email
    // field, so this form needs no input for it.
    for (const auto& row :
         app.database->query("SELECT email, first_name, last_name FROM users "
                             "WHERE email LIKE '%@ostrel.test' ORDER BY email LIMIT 20")) {
        demo_buttons += "<button type=\"submit\" name=\"email\" value=\"" +
                        html_escape(row.text(0)) + "\">" +
                        html_escape(row.text(1) + " " + row.text(2)) + " &lt;" +
                        html_escape(row.text(0)) + "&gt;</button>\n";
    }
    // This opening tag with its hidden fields is used twice below, around the account buttons and
    // around the typed email, so both forms post the same state and return path.
    std::string form = "<form method=\"post\" action=\"/auth/" + provider + "/callback\">" +
                       hidden("returnTo", request.query_or("returnTo", "/")) +
                       hidden("platform", request.query_or("platform")) +
                       hidden("native", request.query_or("native")) +
                       hidden("state", form_state(app, provider, unix_now()));
    std::string page = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
                       html_escape(title) +
                       "</title><style>body{font-family:sans-serif;max-width:32rem;margin:3rem "
                       "auto}button,input{display:block;"
                       "margin:.4rem 0;padding:.5rem;width:100%}</style></head><body><h1>" +
                       html_escape(title) +
                       "</h1><p>Test sign-in: choose the identity that signs in.</p>" + form +
                       demo_buttons + "</form>" + form +
                       "<label>Email <input type=\"email\" name=\"email\" required value=\"" +
                       html_escape(request.query_or("loginHint")) +
                       "\"></label><label>Name <input name=\"name\"></label>"
                       "<button type=\"submit\">Continue</button></form></body></html>";
    auto response = http::text_response(200, std::move(page), "text/html; charset=utf-8");
    response.set_header("Cache-Control", "no-store");
    return response;
}

// Looks the user up by email alone, so google and microsoft sign-ins with one address reach the
// same account. An existing user keeps the stored name; `name` serves only a new row. Expects a
// normalised email and the caller's transaction.
std::string find_or_create_user(db::Connection& tx, const std::string& email,
                                const std::string& name) {
    if (auto row = tx.first("SELECT id FROM users WHERE email = $1", {email})) {
        // The provider vouches for the address.
        tx.query("UPDATE users SET verified = 1 WHERE id = $1", {row->text(0)});
        return row->text(0);
    }
    // Splits at the first space: "Ann Mary Lee" gives "Ann" and "Mary Lee". Without a space the
    // position is npos, so substr takes the whole name as the first name and the last name stays
    // empty.
    auto space = name.find(' ');
    auto first = name.substr(0, space);
    auto last = space == std::string::npos ? std::string() : name.substr(space + 1);
    auto id = crypto::random_id();
    tx.query("INSERT INTO users (id, email, first_name, last_name, verified, created_at) VALUES "
             "($1, $2, $3, $4, 1, $5)",
             {id, email, first, last, now_iso()});
    return id;
}

http::Response provider_callback(App& app, http::Request& request) {
    auto provider = request.param("provider");
    if (!known_provider(provider) || !app.config.provider_stand_in) {
        return http::text_response(404, "This sign-in provider is not available.\n");
    }
    auto fields = read_fields(request);
    if (!form_state_valid(app, provider, field_text(fields, "state"))) {
        return http::redirect("/auth?error=oauth_state");
    }
    auto email = normalise_email(field_text(fields, "email"));
    if (!valid_email(email)) {
        return http::redirect("/auth?error=oauth_email");
    }
    auto return_to = safe_return_path(field_text(fields, "returnTo"));
    auto platform = field_text(fields, "platform");
    bool native =
        field_text(fields, "native") == "1" || platform == "desktop" || platform == "mobile";
    http::Response response;
    app.database->transaction([&](db::Connection& tx) {
        auto user_id = find_or_create_user(tx, email, field_text(fields, "name"));
        auto user = load_user(tx, user_id);
        auto name = (user->first_name + " " + user->last_name);
        // Two empty names joined by a space leave " ", which is stored as an empty name instead.
        if (name == " ") {
            name.clear();
        }
        tx.query("INSERT INTO oauth_identities (user_id, provider, email, name, last_used_at) "
                 "VALUES ($1, $2, $3, $4, $5) "
                 "ON CONFLICT (user_id, provider) DO UPDATE SET email = $3, name = $4, "
                 "last_used_at = $5",
                 {user_id, provider, email, name, now_iso()});
        // An app gets no session here, only a one-time token in the redirect, which exchange_token
        // later trades for a session on the app's own request. The table keeps just the token's
        // hash, so it cannot be read back from there.
        if (native) {
            auto token = crypto::random_token();
            tx.query(
                "INSERT INTO one_time_tokens (token_hash, purpose, user_id, return_to, expires_at) "
                "VALUES ($1, 'exchange', $2, $3, $4)",
                {crypto::hash_token(token), user_id, return_to.empty() ? "/" : return_to,
                 iso_after(exchange_lifetime)});
            response = http::redirect(
                "/auth/native-callback?token=" + http::percent_encode(token) +
                "&returnTo=" + http::percent_encode(return_to.empty() ? "/" : return_to) +
                "&platform=" + http::percent_encode(platform.empty() ? "desktop" : platform));
            return;
        }
        auto next = next_address(*user, return_to);
        // A path without a query gets "?fromOAuth=1", while "/a?b=1" becomes "/a?b=1&fromOAuth=1".
        next += (next.find('?') == std::string::npos ? "?" : "&") + std::string("fromOAuth=1");
        response = http::redirect(next);
        // start_session puts the cookie on `response`, so the redirect has to be assigned first;
        // assigning it afterwards would drop the cookie.
        start_session(tx, user_id, request, response);
    });
    return response;
}

} // namespace

void add_provider_routes(http::Router& router, App& app) {
    // Literal paths: other /auth/… addresses are pages of the UI.
    for (std::string provider : {"google", "microsoft"}) {
        // Captures provider by value, because the loop variable is gone by the time a request
        // arrives.
        auto with_provider = [provider](http::Request& r) { r.params["provider"] = provider; };
        router.add("GET", "/auth/" + provider, anyone(), [&app, with_provider](http::Request& r) {
            with_provider(r);
            return provider_page(app, r);
        });
        router.add("POST", "/auth/" + provider + "/callback", anyone(),
                   [&app, with_provider](http::Request& r) {
                       with_provider(r);
                       return provider_callback(app, r);
                   });
    }
    Routes(router, app)
        .add("GET", "/api/auth/oauth-info", signed_in(), [&app](http::Request&, Scope& scope) {
            Access& access = scope.caller();
            json::object out;
            // provider_callback keeps one row per user and provider, so no entry here overwrites
            // another.
            for (const auto& row : app.database->query(
                     "SELECT provider, email, name FROM oauth_identities WHERE user_id = $1",
                     {access.user().id})) {
                out[row.text(0)] = json::object{{"email", row.text(1)}, {"name", row.text(2)}};
            }
            return ok(std::move(out));
        });
}

} // namespace ostrel::accounts
