// Sign-up, login, sign-out, verification codes and password reset.
#include "accounts/routes.hpp"

#include "accounts/avatar.hpp"
#include "accounts/backoff.hpp"
#include "accounts/flow.hpp"
#include "accounts/passwords.hpp"
#include "accounts/rate_limit.hpp"
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/outbox.hpp"

namespace ostrel::accounts {

namespace {

// The mail written in reset_password says "one hour", so its text has to change along with this
// value.
constexpr auto reset_lifetime = std::chrono::hours(1);
constexpr const char* invalid_login = "Invalid email or password";

// Passed to field_text on sign-up, login and reset alike. With different limits, a long password
// could be read one way when it is set and another when it is checked.
constexpr std::size_t password_limit = 256;
constexpr const char* too_many = "Too many requests. Please try again later.";

// Composition rules apply when a password is set; signing in asks only for the password.
FieldErrors credential_problems(const std::string& email, const std::string& password,
                                bool setting) {
    FieldErrors errors;
    if (!valid_email(email)) {
        errors.push_back({"email", {"Invalid email address"}});
    }
    if (setting) {
        if (auto problems = password_problems(password); !problems.empty()) {
            errors.push_back({"password", problems});
        }
    } else if (password.empty()) {
        errors.push_back({"password", {"Password is required"}});
    }
    return errors;
}

// Calls that send mail or create accounts are limited per email address and per client.
bool within_limits(App& app, std::string_view action, const std::string& email,
                   const http::Request& request) {
    // The action is part of both keys, so sign-ups and resets for one address are counted
    // separately.
    auto client_key = std::string(action) + ":" + request.remote_address;
    auto email_key = std::string(action) + ":" + email;
    // The order matters: && stops at a client over its limit, so that client uses up none of the
    // email address's allowance. When the email address is the one over its limit, the client's
    // use has already been counted.
    return app.mail_per_client->try_take(client_key) && app.mail_per_email->try_take(email_key);
}

http::Response signed_in_reply(const SessionUser& user, std::string_view return_to) {
    return ok({{"redirectTo", next_address(user, return_to)}, {"user", user_json(user)}});
}

http::Response signup(App& app, http::Request& request) {
    auto fields = read_fields(request);
    auto email = normalise_email(field_text(fields, "email"));
    auto password = field_text(fields, "password", password_limit);
    // Comes before within_limits, so a form with a typing mistake costs no allowance.
    if (auto errors = credential_problems(email, password, true); !errors.empty()) {
        return form_failure(errors);
    }
    if (!within_limits(app, "signup", email, request)) {
        return fail(429, too_many);
    }
    // Hashing a password is slow by design, so it is done before the transaction opens.
    auto hash = hash_password(password);
    http::Response response;
    try {
        app.database->transaction([&](db::Connection& tx) {
            auto id = crypto::random_id();
            tx.query(
                "INSERT INTO users (id, email, password_hash, created_at) VALUES ($1, $2, $3, $4)",
                {id, email, hash, now_iso()});
            // Uses the same tx as the insert, since other connections cannot see the new user
            // until it commits. For the same reason load_user reads through tx, and its result is
            // there to dereference.
            send_verification_code(app, tx, id, email);
            auto created = load_user(tx, id);
            response = signed_in_reply(*created, "");
            // The reply has to be in `response` before this call, which adds the session cookie to
            // it. The other handlers that sign someone in keep the same order.
            start_session(tx, id, request, response);
        });
    } catch (const db::UniqueViolation&) {
        // No SELECT looks for the email beforehand: the database's unique constraint decides, so
        // when two sign-ups for one address race, the loser ends up here.
        return form_failure({{"email", {"An account with this email already exists"}}});
    }
    return response;
}

http::Response login(App& app, http::Request& request) {
    auto fields = read_fields(request);
    auto email = normalise_email(field_text(fields, "email"));
    auto password = field_text(fields, "password", password_limit);
    if (auto errors = credential_problems(email, password, false); !errors.empty()) {
        return form_failure(errors);
    }
    // address_limiter counts one client's failures over all the emails it tries. login_backoff is
    // keyed on email and client together, so failures from one client do not make another client
    // wait for the same account.
    const auto& address_key = request.remote_address;
    auto pair_key = email + "\n" + request.remote_address;
    // blocked only looks, and record_failure below does the counting, so successful logins use up
    // none of this limit.
    if (app.address_limiter->blocked(address_key)) {
        return fail(429, "Too many login attempts. Please try again later.");
    }
    if (auto wait = app.login_backoff->wait(pair_key)) {
        // The same number goes into the message and into Retry-After, which HTTP reads as seconds.
        auto refusal = fail(429, "Too many login attempts. Please try again in " +
                                     std::to_string(wait->count()) + " seconds.");
        refusal.set_header("Retry-After", std::to_string(wait->count()));
        return refusal;
    }
    auto row = app.database->first("SELECT id, password_hash FROM users WHERE email = $1", {email});
    // An unknown email and a wrong password give the same message and count the same two failures,
    // so the text does not tell which it was. The || also keeps an empty row from being read.
    if (!row || !verify_password(row->text(1), password)) {
        app.address_limiter->record_failure(address_key);
        app.login_backoff->record_failure(pair_key);
        return fail(400, invalid_login);
    }
    // Only the pair is cleared. The client's failures in address_limiter stay until they leave the
    // window, so signing in to one account does not wipe out the count of guesses made against
    // others.
    app.login_backoff->clear(pair_key);
    auto user_id = row->text(0);
    http::Response response;
    app.database->transaction([&](db::Connection& tx) {
        auto user = load_user(tx, user_id);
        // Signing in to an unverified account sends a code, drawn from the same allowance as
        // asking for one: otherwise every sign-in would be a way round that limit. Past it,
        // the sign-in still works and the code sent last stays valid.
        if (!user->verified && within_limits(app, "send-otp", user->email, request)) {
            send_verification_code(app, tx, user_id, user->email);
        }
        response = signed_in_reply(*user, field_text(fields, "returnTo"));
        start_session(tx, user_id, request, response);
    });
    return response;
}

http::Response signout(App& app, http::Request& request) {
    auto response = ok();
    end_session(*app.database, request, response);
    return response;
}

// A link to /auth/signout only asks: a GET never changes state, so a page elsewhere cannot
// sign anyone out by embedding the address. The form posts back to the same address.
http::Response signout_page(App&, http::Request&) {
    auto page =
        http::text_response(200,
                            "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                            "<title>Sign out</title></head><body>"
                            "<form method=\"post\" action=\"/auth/signout\">"
                            "<p>Sign out of Ostrel?</p><button type=\"submit\">Sign out</button>"
                            "</form></body></html>\n",
                            "text/html; charset=utf-8");
    page.set_header("Cache-Control", "no-store");
    return page;
}

// The browser form's sign-out: ends the session and lands on the sign-in page.
http::Response signout_form(App& app, http::Request& request) {
    // 303 makes the browser fetch /auth with GET after this POST.
    auto response = http::redirect("/auth", 303);
    end_session(*app.database, request, response);
    return response;
}

http::Response send_otp(App& app, http::Request& request) {
    auto fields = read_fields(request);
    auto email = normalise_email(field_text(fields, "email"));
    if (!valid_email(email)) {
        return fail(400, "Invalid email address");
    }
    // Taken before the lookup, so known and unknown addresses use up allowance alike.
    if (!within_limits(app, "send-otp", email, request)) {
        return fail(429, too_many);
    }
    auto row = app.database->first("SELECT id, verified FROM users WHERE email = $1", {email});
    if (row && row->flag(1)) {
        return fail(400, "This email address is already verified");
    }
    if (row) {
        app.database->transaction(
            [&](db::Connection& tx) { send_verification_code(app, tx, row->text(0), email); });
    }
    // An unknown address gets the same reply, so the call does not reveal who has an account.
    return ok({{"message", "Verification code sent"}});
}

// A correct code both verifies the address and signs the user in. Reading the code, counting a
// wrong guess and deleting a used code share one transaction.
http::Response verify_email(App& app, http::Request& request) {
    auto fields = read_fields(request);
    auto email = normalise_email(field_text(fields, "email"));
    auto code = field_text(fields, "token");
    // Only the length is checked here. Six characters that are not digits go on to the hash
    // comparison, and failing there counts as a guess.
    if (code.size() != 6) {
        return form_failure({{"token", {"Verification code must be 6 digits"}}});
    }
    // One message covers an unknown address, used-up guesses, an expired code and a wrong code, so
    // the reply does not tell them apart.
    constexpr const char* refused = "Invalid or expired verification code";
    http::Response response;
    bool verified = app.database->transaction([&](db::Connection& tx) {
        // The expiry is compared below as plain text, so expires_at and now_iso() have to share
        // one format in which alphabetical order is time order.
        auto row = tx.first("SELECT u.id, c.code_hash, c.expires_at, c.attempts FROM users u "
                            "JOIN email_codes c ON c.user_id = u.id WHERE u.email = $1",
                            {email});
        // The guesses are counted per address across codes: a new code does not reset them.
        if (!row || row->integer(3) >= code_attempts || row->text(2) < now_iso()) {
            return false;
        }
        auto user_id = row->text(0);
        // The hashed text is "user_id:code", so the same six characters give different hashes for
        // two users. send_verification_code has to store the hash of exactly this form.
        if (!crypto::equal_constant_time(row->text(1), crypto::hash_token(user_id + ":" + code))) {
            tx.query("UPDATE email_codes SET attempts = attempts + 1 WHERE user_id = $1",
                     {user_id});
            return false;
        }
        tx.query("DELETE FROM email_codes WHERE user_id = $1", {user_id});
        tx.query("UPDATE users SET verified = 1 WHERE id = $1", {user_id});
        auto user = load_user(tx, user_id);
        response = signed_in_reply(*user, "");
        start_session(tx, user_id, request, response);
        return true;
    });
    return verified ? response : fail(400, refused);
}

http::Response reset_password(App& app, http::Request& request) {
    auto fields = read_fields(request);
    auto email = normalise_email(field_text(fields, "email"));
    if (!valid_email(email)) {
        return fail(400, "Invalid email address");
    }
    if (!within_limits(app, "reset", email, request)) {
        return fail(429, too_many);
    }
    app.database->transaction([&](db::Connection& tx) {
        auto row = tx.first("SELECT id FROM users WHERE email = $1", {email});
        if (!row) {
            return; // same reply for unknown addresses
        }
        // The table gets only the hash, and the token itself goes into the mailed link.
        // confirm_reset hashes what the link brings back and searches by that.
        auto token = crypto::random_token();
        tx.query("INSERT INTO one_time_tokens (token_hash, purpose, user_id, expires_at) VALUES "
                 "($1, 'reset', $2, $3)",
                 {crypto::hash_token(token), row->text(0), iso_after(reset_lifetime)});
        auto link = app.config.public_url + "/auth/reset-password?token=" + token;
        // Queued through tx, so that the token and the mail carrying it belong to the same
        // transaction.
        queue_mail(tx, email, "Reset your Ostrel password",
                   "Someone asked to reset the password of your Ostrel account.\n\nSet a new "
                   "password here:\n" +
                       link +
                       "\n\nThe link works once and expires in one hour. If you did not ask for "
                       "it, ignore this "
                       "email.\n");
    });
    return ok({{"message", "Password reset email sent"}});
}

http::Response confirm_reset(App& app, http::Request& request) {
    auto fields = read_fields(request);
    auto token = field_text(fields, "token");
    auto password = field_text(fields, "password", password_limit);
    FieldErrors errors;
    // The password checks all come before the token is touched, so a refused password does not use
    // up the link.
    if (auto problems = password_problems(password, false); !problems.empty()) {
        errors.push_back({"password", problems});
    }
    if (field_text(fields, "confirmPassword") != password) {
        errors.push_back({"confirmPassword", {"Passwords don't match"}});
    }
    if (!errors.empty()) {
        return form_failure(errors);
    }
    auto hash = hash_password(password);
    http::Response response;
    bool done = app.database->transaction([&](db::Connection& tx) {
        // A single UPDATE finds the token, checks it and marks it used, so two requests with the
        // same link cannot both get a row back. The purpose test keeps out exchange tokens, which
        // live in the same table.
        auto row = tx.first(
            "UPDATE one_time_tokens SET used_at = $2 "
            "WHERE token_hash = $1 AND purpose = 'reset' AND used_at IS NULL AND expires_at > $2 "
            "RETURNING user_id",
            {crypto::hash_token(token), now_iso()});
        if (!row) {
            return false;
        }
        auto user_id = row->text(0);
        // The link proved the address, and any session opened with the old password ends.
        tx.query("UPDATE users SET password_hash = $2, verified = 1 WHERE id = $1",
                 {user_id, hash});
        // Has to run before start_session, or it would delete the session opened for this reply
        // too.
        tx.query("DELETE FROM sessions WHERE user_id = $1", {user_id});
        auto user = load_user(tx, user_id);
        response = signed_in_reply(*user, "");
        start_session(tx, user_id, request, response);
        return true;
    });
    return done ? response : fail(400, "This password reset link is invalid or has expired");
}

// Finishes the native sign-in begun by provider_callback in provider.cpp: the app posts the token
// from its redirect and receives the session that the callback did not open. The token is claimed
// the same way as in confirm_reset.
http::Response exchange_token(App& app, http::Request& request) {
    auto token = field_text(read_fields(request), "token");
    if (token.empty()) {
        return fail(400, "Missing token");
    }
    http::Response response;
    bool done = app.database->transaction([&](db::Connection& tx) {
        auto row = tx.first("UPDATE one_time_tokens SET used_at = $2 "
                            "WHERE token_hash = $1 AND purpose = 'exchange' AND used_at IS NULL "
                            "AND expires_at > $2 "
                            "RETURNING user_id, return_to",
                            {crypto::hash_token(token), now_iso()});
        if (!row) {
            return false;
        }
        auto user = load_user(tx, row->text(0));
        // The stored path goes through safe_return_path again on its way out, and the returnTo
        // field is left out when nothing remains.
        auto return_to = safe_return_path(row->text(1));
        json::object fields{{"user", user_json(*user)}};
        if (!return_to.empty()) {
            fields["returnTo"] = return_to;
        }
        response = ok(std::move(fields));
        start_session(tx, user->id, request, response);
        return true;
    });
    return done ? response : fail(400, "Invalid or expired token");
}

} // namespace

// Defined in other source files, add_provider_routes in provider.cpp. A signature changed there
// has to be changed here too, or linking fails.
void add_onboarding_routes(http::Router& router, App& app);
void add_provider_routes(http::Router& router, App& app);
void add_mailbox_routes(http::Router& router, App& app);

void add_routes(http::Router& router, App& app) {
    // Turns a plain handler function into the one-argument form the router takes. The function
    // pointer is copied but app is held by reference, so app has to outlive the router.
    auto bind = [&app](http::Response (*handler)(App&, http::Request&)) {
        return [&app, handler](http::Request& request) { return handler(app, request); };
    };
    router.add("POST", "/api/auth/signup", anyone(), bind(signup));
    router.add("POST", "/api/auth/login", anyone(), bind(login));
    router.add("POST", "/api/auth/signout", anyone(), bind(signout));
    router.add("GET", "/auth/signout", anyone(), bind(signout_page));
    router.add("POST", "/auth/signout", anyone(), bind(signout_form));
    router.add("POST", "/api/auth/send-otp", anyone(), bind(send_otp));
    router.add("POST", "/api/auth/verify-email", anyone(), bind(verify_email));
    router.add("POST", "/api/auth/reset-password", anyone(), bind(reset_password));
    router.add("POST", "/api/auth/reset-password/confirm", anyone(), bind(confirm_reset));
    router.add("POST", "/api/auth/exchange-token", anyone(), bind(exchange_token));
    add_onboarding_routes(router, app);
    add_avatar_routes(router, app);
    add_provider_routes(router, app);
    add_mailbox_routes(router, app);
}

} // namespace ostrel::accounts
