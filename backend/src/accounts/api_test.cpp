// Sign-in flows against a real server on loopback.
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "testing/server_process.hpp"

#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <regex>

namespace ostrel::testing {
namespace {

namespace json = boost::json;

// Takes accounts through sign-up, verification, onboarding, password reset and provider sign-in,
// reading codes and links from the mails the server has sent. A client carries its cookies from
// one call to the next, so the order of calls within a test matters: each step relies on the
// session the earlier ones left. A new client acts as another browser, and a copied client keeps a
// cookie that the first one has since lost. Two tests start servers of their own because they need
// request logging on or the dev features off.
class AccountsApi : public SharedServerTest {};

// A missing key and a value that is not a string both give an empty string, so a wrong reply fails
// the comparison at the call and does not throw.
std::string text(const json::object& object, std::string_view key) {
    auto it = object.find(key);
    return it != object.end() && it->value().is_string() ? std::string(it->value().as_string())
                                                         : std::string();
}

TEST_F(AccountsApi, SignUpVerifyOnboardThenLayout) {
    auto client = server->client();
    // The address is sent in mixed case and must come back in lower case, with @ as %40 in the
    // redirect. The rest of the test uses the lower-case form.
    auto signup = client.post("/api/auth/signup", json::object{{"email", "New.Person@Example.com"},
                                                               {"password", "Sturdy-pass-9"}});
    ASSERT_EQ(signup.status, 200) << signup.body;
    EXPECT_EQ(text(signup.json(), "redirectTo"),
              "/auth/verify-email?email=new.person%40example.com");
    // A missing cookie becomes an empty string, which fails the HttpOnly and SameSite checks; the
    // Secure check alone would pass on it.
    auto cookie = signup.header("set-cookie").value_or("");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Lax"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos); // plain HTTP

    // The layout works but reports an unverified user; onboarding sends them to verification.
    auto layout = client.get("/api/layout").json();
    EXPECT_FALSE(layout.at("user").as_object().at("verified").as_bool());
    EXPECT_TRUE(text(client.get("/api/onboarding/layout").json(), "redirectTo")
                    .starts_with("/auth/verify-email"));

    auto code = server->latest_code("new.person@example.com");
    // Five digits fail the format check, which answers with a message on the token field. The real
    // code is accepted right after, so a malformed try does not spend it.
    auto wrong = client.post("/api/auth/verify-email",
                             json::object{{"email", "new.person@example.com"}, {"token", "12345"}});
    EXPECT_EQ(wrong.json()
                  .at("form")
                  .as_object()
                  .at("errors")
                  .as_object()
                  .at("token")
                  .as_array()
                  .at(0)
                  .as_string(),
              "Verification code must be 6 digits");
    auto verified = client.post("/api/auth/verify-email",
                                json::object{{"email", "new.person@example.com"}, {"token", code}});
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_EQ(text(verified.json(), "redirectTo"), "/onboarding");
    // A code works once.
    EXPECT_EQ(client
                  .post("/api/auth/verify-email",
                        json::object{{"email", "new.person@example.com"}, {"token", code}})
                  .status,
              400);

    auto onboarding = client.get("/api/onboarding/layout").json();
    // Without a redirectTo the user stays in onboarding; once the profile is sent with complete
    // set to true, the same call points to the dashboard.
    EXPECT_TRUE(onboarding.at("success").as_bool());
    EXPECT_FALSE(onboarding.contains("redirectTo"));
    // The spaces bring the name to three characters, but padding must not make a one-letter name
    // long enough.
    auto short_name = client.post(
        "/api/onboarding/profile",
        json::object{{"firstName", " A "}, {"lastName", "Person"}, {"complete", false}});
    EXPECT_EQ(short_name.status, 400);
    EXPECT_EQ(client
                  .post("/api/onboarding/profile", json::object{{"firstName", "Nova"},
                                                                {"lastName", "Person"},
                                                                {"jobTitle", "Engineer"},
                                                                {"complete", true}})
                  .status,
              200);
    EXPECT_EQ(text(client.get("/api/onboarding/layout").json(), "redirectTo"), "/dashboard");

    // Read back through the layout call, which shows that the profile was stored and that verified
    // has changed from the false seen at the start.
    auto user = client.get("/api/layout").json().at("user").as_object();
    EXPECT_EQ(text(user, "firstName"), "Nova");
    EXPECT_EQ(text(user, "jobTitle"), "Engineer");
    EXPECT_TRUE(user.at("verified").as_bool());

    // Signing up twice with the same address is refused on the e-mail field.
    auto again =
        server->client().post("/api/auth/signup", json::object{{"email", "new.person@example.com"},
                                                               {"password", "Sturdy-pass-9"}});
    EXPECT_EQ(again.status, 400);
    EXPECT_TRUE(again.json().at("form").as_object().at("errors").as_object().contains("email"));
}

TEST_F(AccountsApi, PasswordRulesComeBackAsFieldErrors) {
    auto reply =
        server->client().post("/api/auth/signup", json::object{{"email", "rules@example.com"},
                                                               {"password", "lower-case-1"}});
    ASSERT_EQ(reply.status, 400);
    auto errors = reply.json().at("form").as_object().at("errors").as_object();
    // The password has lower-case letters, a digit and symbols, so only the uppercase rule is
    // broken. Exactly one message shows that rules already met are not reported.
    ASSERT_EQ(errors.at("password").as_array().size(), 1u);
    EXPECT_EQ(errors.at("password").as_array()[0].as_string(),
              "Password must contain at least one uppercase letter");
    EXPECT_FALSE(errors.contains("email"));
}

TEST_F(AccountsApi, LoginSignOutAnd401) {
    auto client = server->client();
    EXPECT_EQ(client.get("/api/layout").status, 401);
    auto bad = client.login("admin@ostrel.test", "Wrong-pass-1");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(text(bad.json(), "error"), "Invalid email or password");
    // Signs in with the address in another case, and expects the return address back whole, query
    // included.
    auto good = client.post("/api/auth/login",
                            json::object{{"email", "ADMIN@ostrel.test"},
                                         {"password", "Ostrel-demo-1"},
                                         {"returnTo", "/org/project/documents/register?x=1"}});
    ASSERT_EQ(good.status, 200);
    EXPECT_EQ(text(good.json(), "redirectTo"), "/org/project/documents/register?x=1");
    // With no return address given, the dashboard is the default.
    EXPECT_EQ(text(client.login("admin@ostrel.test").json(), "redirectTo"), "/dashboard");
    EXPECT_EQ(client.get("/api/layout").status, 200);
    auto stale = client; // keeps the cookie that sign-out ends
    EXPECT_EQ(client.post("/api/auth/signout", json::object{}).status, 200);
    EXPECT_EQ(client.get("/api/layout").status, 401);
    // The signed-out client may simply have dropped its cookie. Only the copy, which still sends
    // it, shows that the server ended the session.
    EXPECT_EQ(stale.get("/api/layout").status, 401);
    // An off-site return address is not followed.
    EXPECT_EQ(text(client
                       .post("/api/auth/login", json::object{{"email", "admin@ostrel.test"},
                                                             {"password", "Ostrel-demo-1"},
                                                             {"returnTo", "//evil.example/x"}})
                       .json(),
                   "redirectTo"),
              "/dashboard");
}

// Uses an account that no other test on this server signs in to, because the delay is still in
// force when the test ends.
TEST_F(AccountsApi, RepeatedFailuresAreRateLimited) {
    auto client = server->client();
    int limited = 0;
    for (int i = 0; i < 12; ++i) {
        limited += client.login("norights@ostrel.test", "Wrong-pass-1").status == 429;
    }
    // Asks only that a 429 turns up within twelve tries, so a change of the exact threshold does
    // not break this test.
    EXPECT_GT(limited, 0);
    EXPECT_EQ(client.login("norights@ostrel.test").status, 429); // even the right password, for now
}

TEST_F(AccountsApi, ResetPasswordLinkWorksOnce) {
    auto client = server->client();
    ASSERT_EQ(
        client.post("/api/auth/reset-password", json::object{{"email", "contracts@ostrel.test"}})
            .status,
        200);
    // An address without an account gets the same 200, so the reply does not tell who is
    // registered.
    EXPECT_EQ(client.post("/api/auth/reset-password", json::object{{"email", "nobody@ostrel.test"}})
                  .status,
              200);
    auto mail = server->latest_mail("contracts@ostrel.test");
    std::smatch match;
    // The match keeps iterators into the text it searched, so the text needs a named string that
    // lives as long as the match is used.
    std::string body(mail.at("text").as_string());
    ASSERT_TRUE(std::regex_search(
        body, match, std::regex(server->url() + "/auth/reset-password\\?token=([A-Za-z0-9_-]+)")));
    auto token = match[1].str();

    auto mismatch = client.post("/api/auth/reset-password/confirm",
                                json::object{{"token", token},
                                             {"password", "NoSymbol123"},
                                             {"confirmPassword", "NoSymbol124"}});
    // A refused form must leave the token usable, since the next call confirms with the same one.
    EXPECT_TRUE(mismatch.json().at("form").as_object().at("errors").as_object().contains(
        "confirmPassword"));
    auto done = client.post("/api/auth/reset-password/confirm",
                            json::object{{"token", token},
                                         {"password", "NoSymbol123"},
                                         {"confirmPassword", "NoSymbol123"}});
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(text(done.json(), "redirectTo"), "/dashboard");
    // Confirming the reset also signs the client in, with no separate login.
    EXPECT_EQ(client.get("/api/layout").status, 200);
    // The new password is acceptable in itself, so the refusal comes from the token having been
    // used.
    EXPECT_EQ(client
                  .post("/api/auth/reset-password/confirm",
                        json::object{{"token", token},
                                     {"password", "Another1x"},
                                     {"confirmPassword", "Another1x"}})
                  .status,
              400);
    // The reset must also end the old password, not just add a new one.
    EXPECT_EQ(server->client().login("contracts@ostrel.test", "Ostrel-demo-1").status, 400);
    // The password set through reset has no symbol: signing in with it must still work.
    EXPECT_EQ(server->client().login("contracts@ostrel.test", "NoSymbol123").status, 200);
}

TEST_F(AccountsApi, ProviderStandInHandsOverASingleUseToken) {
    auto browser = server->client();
    auto page = browser.get("/auth/google?returnTo=%2Fdashboard&native=1&platform=desktop");
    ASSERT_EQ(page.status, 200);
    std::smatch match;
    // The page carries a state value in a hidden field. It has to be read out and posted back,
    // because the callback refuses a form whose state the server did not issue, as the end of this
    // test shows.
    ASSERT_TRUE(
        std::regex_search(page.body, match, std::regex("name=\"state\" value=\"([^\"]+)\"")));
    auto form = "email=guest%40ostrel.test&returnTo=%2Fdashboard&platform=desktop&native=1&state=" +
                match[1].str();
    auto finish = browser.request("POST", "/auth/google/callback", form,
                                  {{"Content-Type", "application/x-www-form-urlencoded"}});
    ASSERT_EQ(finish.status, 302);
    auto location = finish.header("location").value_or("");
    ASSERT_TRUE(std::regex_search(
        location, match,
        std::regex(
            "^/auth/native-callback\\?token=([^&]+)&returnTo=%2Fdashboard&platform=desktop$")))
        << location;
    EXPECT_TRUE(browser.cookies().empty()); // the browser gets no session; the app does

    // The app is a separate client with no cookies, so the session it ends up with can come only
    // from the token.
    auto app = server->client();
    auto exchanged = app.post("/api/auth/exchange-token", json::object{{"token", match[1].str()}});
    ASSERT_EQ(exchanged.status, 200) << exchanged.body;
    EXPECT_EQ(text(exchanged.json(), "returnTo"), "/dashboard");
    EXPECT_EQ(text(app.get("/api/layout").json().at("user").as_object(), "email"),
              "guest@ostrel.test");
    auto info = app.get("/api/auth/oauth-info").json();
    EXPECT_EQ(text(info.at("google").as_object(), "email"), "guest@ostrel.test");

    // The same token from a new client must fail, because the first exchange used it up.
    EXPECT_EQ(server->client()
                  .post("/api/auth/exchange-token", json::object{{"token", match[1].str()}})
                  .status,
              400);
    // A form this server did not issue is refused.
    auto forged = server->client().request("POST", "/auth/google/callback",
                                           "email=admin%40ostrel.test&state=1.abc",
                                           {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(forged.header("location").value_or(""), "/auth?error=oauth_state");
}

// Signs `email` in at the stand-in provider as the system browser does for the desktop app,
// and returns the one-time token from the hand-off address.
std::string stand_in_hand_off(Client& browser, const std::string& email) {
    // The return address differs from the dashboard default, so a caller can tell that it was
    // carried through to the exchange.
    auto page = browser.get("/auth/microsoft?returnTo=%2Fo1%2Fmail&native=1&platform=desktop");
    std::smatch match;
    // GoogleTest's ASSERT macros work only in functions that return void, so a failure is recorded
    // here by hand and an empty token returned, which the caller checks for.
    if (!std::regex_search(page.body, match, std::regex("name=\"state\" value=\"([^\"]+)\""))) {
        ADD_FAILURE() << page.status << " " << page.body;
        return {};
    }
    auto finish = browser.request(
        "POST", "/auth/microsoft/callback",
        "email=" + http::percent_encode(email) +
            "&returnTo=%2Fo1%2Fmail&platform=desktop&native=1&state=" + match[1].str(),
        {{"Content-Type", "application/x-www-form-urlencoded"}});
    auto location = finish.header("location").value_or("");
    if (!std::regex_search(location, match,
                           std::regex("^/auth/native-callback\\?token=([^&]+)&"))) {
        ADD_FAILURE() << finish.status << " " << location;
        return {};
    }
    // The browser follows the redirect: the token travels in that request's address.
    browser.get(location);
    // Decoded because the caller hashes the raw token to find its database row and searches the
    // log for both the raw and the encoded form.
    return http::percent_decode(match[1].str());
}

TEST(AccountsApiLogged, ExchangeTokensAreShortLivedAndNeverLogged) {
    ServerSettings settings;
    settings.serve_args = {"--log-requests", "on"};
    auto server = std::make_unique<ServerProcess>(settings);
    auto browser = server->client();
    // Two hand-offs give two tokens, so one can be made to expire while the other still goes
    // through the whole exchange.
    auto expired = stand_in_hand_off(browser, "guest@ostrel.test");
    auto live = stand_in_hand_off(browser, "guest@ostrel.test");
    ASSERT_FALSE(expired.empty());
    ASSERT_NE(expired, live);

    auto database = server->open_database();
    // The table is looked up by the token's hash, so the row is found by hashing the token in the
    // same way as the server.
    auto row = database->first("SELECT expires_at FROM one_time_tokens WHERE token_hash = $1",
                               {crypto::hash_token(live)});
    ASSERT_TRUE(row);
    EXPECT_GT(row->text(0), now_iso());
    // The times are compared as text, which works because ISO times in one format sort in time
    // order. The lifetime may be up to five minutes; the extra five seconds are slack.
    EXPECT_LE(row->text(0), iso_after(std::chrono::minutes(5) + std::chrono::seconds(5)));
    // Moves the expiry one second into the past, so the test need not wait five minutes.
    database->query("UPDATE one_time_tokens SET expires_at = $2 WHERE token_hash = $1",
                    {crypto::hash_token(expired),
                     iso_time(std::chrono::system_clock::now() - std::chrono::seconds(1))});

    auto late = server->client();
    auto refused = late.post("/api/auth/exchange-token", json::object{{"token", expired}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(text(refused.json(), "error"), "Invalid or expired token");
    // A refused token must leave no session behind: no cookie is set, and the layout still answers
    // 401.
    EXPECT_FALSE(refused.header("set-cookie"));
    EXPECT_EQ(late.get("/api/layout").status, 401);

    auto app = server->client();
    auto exchanged = app.post("/api/auth/exchange-token", json::object{{"token", live}});
    ASSERT_EQ(exchanged.status, 200) << exchanged.body;
    EXPECT_EQ(text(exchanged.json(), "returnTo"), "/o1/mail");
    EXPECT_EQ(app.get("/api/layout").status, 200);
    // The hand-off's tokens went through the log as addresses and bodies; none may be in it.
    auto log = server->log();
    // Shows first that these requests reach the log at all; otherwise the missing tokens below
    // would prove nothing.
    EXPECT_NE(log.find("/api/auth/exchange-token"), std::string::npos) << "requests are logged";
    for (const auto& token : {expired, live}) {
        EXPECT_EQ(log.find(token), std::string::npos);
        // In an address the token is percent-encoded, so a search for the raw form alone could
        // miss it.
        EXPECT_EQ(log.find(http::percent_encode(token)), std::string::npos);
    }
}

TEST(AccountsApiWithoutDev, TheProviderStandInDoesNotExist) {
    ServerSettings settings;
    settings.dev = false;
    ServerProcess production(settings);
    auto browser = production.client();
    for (std::string provider : {"google", "microsoft"}) {
        EXPECT_EQ(
            browser.get("/auth/" + provider + "?returnTo=%2F&native=1&platform=desktop").status,
            404)
            << provider;
        // Posts straight to the callback without loading the page first, because hiding the page
        // alone would leave the callback open to a hand-made form.
        auto callback = browser.request(
            "POST", "/auth/" + provider + "/callback",
            "email=admin%40ostrel.test&returnTo=%2F&platform=desktop&native=1&state=1.abc",
            {{"Content-Type", "application/x-www-form-urlencoded"}});
        EXPECT_EQ(callback.status, 404) << provider;
        EXPECT_FALSE(callback.header("set-cookie")) << provider;
    }
    // The exchange call does exist without the dev features, so a made-up token gets a 400 and not
    // a 404.
    EXPECT_EQ(browser.post("/api/auth/exchange-token", json::object{{"token", "guess"}}).status,
              400);
}

// Runs on SQLite and, through scripts/test-backend-postgres, on PostgreSQL, where the sign-ups'
// transactions really overlap.
TEST_F(AccountsApi, SimultaneousSignUpsOfOneAddressMakeOneAccount) {
    const std::string email = "twice-at-once@example.com";
    constexpr int attempts = 5; // the most one address may try in an hour
    // Holds every task until all five have made their client, so that the sign-ups go out as close
    // together as possible.
    std::latch ready(attempts);
    std::vector<std::future<Reply>> replies;
    for (int i = 0; i < attempts; ++i) {
        // The async policy is needed: a deferred task would run only inside get(), where the first
        // would wait at the latch for four others that never start. The index is captured by value
        // because the loop goes on changing it.
        replies.push_back(std::async(std::launch::async, [&, i] {
            auto client = server->client();
            ready.arrive_and_wait();
            return client.post(
                "/api/auth/signup",
                json::object{{"email", email}, {"password", "Sturdy-pass-" + std::to_string(i)}});
        }));
    }
    std::vector<int> winners;
    for (int i = 0; i < attempts; ++i) {
        auto reply = replies[static_cast<std::size_t>(i)].get();
        if (reply.status == 200) {
            winners.push_back(i);
            continue;
        }
        EXPECT_EQ(reply.status, 400) << reply.body;
        // Those who lose the race must get the ordinary answer for a taken address, not a server
        // error from the clash.
        EXPECT_NE(reply.body.find("An account with this email already exists"), std::string::npos)
            << reply.body;
    }
    // Stops the test here unless there is exactly one winner, since front() below must not be
    // called on an empty list.
    ASSERT_EQ(winners.size(), 1u);
    // The account is the winner's, and only the winner's transaction sent a code.
    for (int i = 0; i < attempts; ++i) {
        auto client = server->client();
        // Each attempt used its own password, so the one that signs in shows whose account was
        // kept. The other four make four failures, below the five that bring on the delay.
        auto login = client.post(
            "/api/auth/login",
            json::object{{"email", email}, {"password", "Sturdy-pass-" + std::to_string(i)}});
        EXPECT_EQ(login.status, i == winners.front() ? 200 : 400) << i << ": " << login.body;
    }
    auto mailbox = server->client().get("/api/dev/mailbox?to=" + http::percent_encode(email));
    // The winner is still unverified, so signing in above sent a second code: 1 + 1 = 2. A mail
    // from a losing sign-up would raise the count.
    EXPECT_EQ(mailbox.json()["messages"].as_array().size(), 2u)
        << "the sign-up's code and the winner's sign-in code, nothing from the others";
}

} // namespace
} // namespace ostrel::testing
