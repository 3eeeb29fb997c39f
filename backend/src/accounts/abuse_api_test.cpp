// Abuse limits and sessions against a real server behind a (pretend) reverse proxy on
// loopback: each test names its client address in X-Forwarded-For.
#include "testing/server_process.hpp"

#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

namespace json = boost::json;

// Sends sign-in, code and sign-out calls to one server that is started once for the suite. Because
// that server lives through all the tests, each test names client addresses that the others do
// not, so that one test's calls do not use up another's allowance. login_from goes through
// post_from, which adds the forwarded address to a JSON request. A second server, started without
// the proxy setting, shows what happens when those headers are not to be believed.
class AbuseApi : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = std::make_unique<ServerProcess>(
            ServerSettings{true, {}, true, {"--trusted-proxy", "127.0.0.1"}});
    }
    static void TearDownTestSuite() { server.reset(); }

    static Reply post_from(Client& client, const std::string& address, const std::string& path,
                           const json::object& body, http::Headers extra = {}) {
        extra.emplace_back("Content-Type", "application/json");
        extra.emplace_back("X-Forwarded-For", address);
        return client.request("POST", path, json::serialize(body), std::move(extra));
    }
    static Reply login_from(Client& client, const std::string& address, const std::string& email,
                            const std::string& password) {
        return post_from(client, address, "/api/auth/login",
                         json::object{{"email", email}, {"password", password}});
    }

    // Static because the suite's set-up and tear-down are static and run once for all the tests.
    static inline std::unique_ptr<ServerProcess> server;
};

TEST_F(AbuseApi, AStrangerGuessingDelaysOnlyThemself) {
    auto stranger = server->client();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(login_from(stranger, "203.0.113.9", "guest@ostrel.test", "Wrong-pass-1").status,
                  400);
    }
    // The sixth call has the right password, so a 429 can come only from the five failures before
    // it. The owner's sign-in to the same account below then shows that the delay is not tied to
    // the account alone.
    auto held = login_from(stranger, "203.0.113.9", "guest@ostrel.test", "Ostrel-demo-1");
    EXPECT_EQ(held.status, 429) << "even the right password waits out the delay";
    EXPECT_TRUE(held.header("retry-after"));
    auto owner = server->client();
    EXPECT_EQ(login_from(owner, "198.51.100.4", "guest@ostrel.test", "Ostrel-demo-1").status, 200)
        << "the owner at their own address is not shut out";
}

TEST_F(AbuseApi, ForwardedHeadersComeOnlyFromTheTrustedProxy) {
    auto client = server->client();
    auto secure =
        post_from(client, "198.51.100.5", "/api/auth/login",
                  json::object{{"email", "admin@ostrel.test"}, {"password", "Ostrel-demo-1"}},
                  {{"X-Forwarded-Proto", "https"}});
    ASSERT_EQ(secure.status, 200);
    // The connection itself is plain HTTP, so the Secure attribute can come only from the
    // forwarded protocol.
    EXPECT_NE(secure.header("set-cookie").value_or("").find("; Secure"), std::string::npos);

    // Without the setting, a client cannot pick a fresh address per guess.
    ServerProcess direct;
    auto guesser = direct.client();
    int refused = 0;
    for (int i = 0; i < 7; ++i) {
        refused += login_from(guesser, "192.0.2." + std::to_string(i), "norights@ostrel.test",
                              "Wrong-pass-1")
                       .status == 429;
    }
    EXPECT_GE(refused, 1);
    // Another account is used here because the guesses above have run norights into its delay.
    auto plain =
        post_from(guesser, "192.0.2.99", "/api/auth/login",
                  json::object{{"email", "admin@ostrel.test"}, {"password", "Ostrel-demo-1"}},
                  {{"X-Forwarded-Proto", "https"}});
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.header("set-cookie").value_or("").find("Secure"), std::string::npos);
}

TEST_F(AbuseApi, MailSendingCallsAreLimitedPerAddressAndPerClient) {
    struct Case {
        std::string name;
        std::string path;
        std::function<json::object(int)> body;
        std::function<std::string(int)> client_address;
        // Calls 0 to allowed - 1 must get through and the next must be refused, so a limit of 5
        // takes six calls.
        int allowed;
    } cases[] = {
        {"codes for one address", "/api/auth/send-otp",
         [](int) {
             return json::object{{"email", "one@example.com"}};
         },
         [](int i) { return "198.51.100." + std::to_string(10 + i); }, 5},
        {"resets for one address", "/api/auth/reset-password",
         [](int) {
             return json::object{{"email", "contracts@ostrel.test"}};
         },
         [](int i) { return "198.51.100." + std::to_string(40 + i); }, 5},
        {"sign-ups for one address", "/api/auth/signup",
         [](int) {
             return json::object{{"email", "taken@example.com"}, {"password", "Sturdy-9!"}};
         },
         [](int i) { return "198.51.100." + std::to_string(70 + i); }, 5},
        {"codes from one client", "/api/auth/send-otp",
         [](int i) {
             return json::object{{"email", "n" + std::to_string(i) + "@example.com"}};
         },
         [](int) { return std::string("203.0.113.50"); }, 30},
    };
    for (const auto& c : cases) {
        auto client = server->client();
        for (int i = 0; i < c.allowed; ++i) {
            auto reply = post_from(client, c.client_address(i), c.path, c.body(i));
            // Other refusals are fine here: from the second sign-up on the address is taken and
            // gets a 400, yet the call still counts towards the limit.
            EXPECT_NE(reply.status, 429) << c.name << ", call " << i + 1 << ": " << reply.body;
        }
        EXPECT_EQ(post_from(client, c.client_address(c.allowed), c.path, c.body(c.allowed)).status,
                  429)
            << c.name;
    }
}

TEST_F(AbuseApi, NewCodesDoNotResetTheGuessCount) {
    auto client = server->client();
    const std::string email = "guesser@example.com";
    ASSERT_EQ(post_from(client, "198.51.100.90", "/api/auth/signup",
                        json::object{{"email", email}, {"password", "Sturdy-pass-9"}})
                  .status,
              200);
    auto guess = [&](const std::string& code) {
        return post_from(client, "198.51.100.90", "/api/auth/verify-email",
                         json::object{{"email", email}, {"token", code}});
    };
    auto code = server->latest_code(email);
    // A wrong code that can never equal the real one. It has six digits, so it is refused as a
    // guess and not for its format.
    auto wrong = code == "000000" ? "111111" : "000000";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(guess(wrong).status, 400);
    }
    ASSERT_EQ(
        post_from(client, "198.51.100.90", "/api/auth/send-otp", json::object{{"email", email}})
            .status,
        200);
    auto fresh = server->latest_code(email);
    // The code is the right one this time, so the 400 shows that the count outlived the code it
    // was built up on.
    EXPECT_EQ(guess(fresh).status, 400) << "five wrong guesses per address, across codes";
}

TEST_F(AbuseApi, SigningInUnverifiedSendsCodesWithinTheSameLimit) {
    auto client = server->client();
    const std::string email = "signs-in-often@example.com";
    const std::string address = "198.51.100.150";
    ASSERT_EQ(post_from(client, address, "/api/auth/signup",
                        json::object{{"email", email}, {"password", "Sturdy-pass-9"}})
                  .status,
              200);
    // Counts the mails sent to the address, through a client of its own so that the test's session
    // plays no part.
    auto mails = [&] {
        return server->client()
            .get("/api/dev/mailbox?to=" + http::percent_encode(email))
            .json()["messages"]
            .as_array()
            .size();
    };
    ASSERT_EQ(mails(), 1u);
    auto code = server->latest_code(email);
    auto wrong = code == "000000" ? "111111" : "000000";
    // Uses up the five guesses before the first sign-in, so the check after that sign-in can tell
    // whether the count was kept.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(post_from(client, address, "/api/auth/verify-email",
                            json::object{{"email", email}, {"token", wrong}})
                      .status,
                  400);
    }
    // As many sign-ins as anyone likes; codes only as often as send-otp would give them.
    for (int i = 0; i < 8; ++i) {
        auto signed_in = login_from(client, address, email, "Sturdy-pass-9");
        EXPECT_EQ(signed_in.status, 200) << "sign-in " << i + 1 << ": " << signed_in.body;
        // Once is enough: the first sign-in has just sent a new code, and that code must be
        // refused although it is right.
        if (i == 0) {
            auto fresh = server->latest_code(email);
            EXPECT_EQ(post_from(client, address, "/api/auth/verify-email",
                                json::object{{"email", email}, {"token", fresh}})
                          .status,
                      400)
                << "a sign-in reset the count of wrong guesses";
        }
    }
    // One mail from the sign-up and five from sign-ins make six, so three of the eight sign-ins
    // succeeded without sending any. The sign-up's own mail does not draw on the allowance of
    // five.
    EXPECT_EQ(mails(), 6u) << "the sign-up's code and five more";
    EXPECT_EQ(
        post_from(client, address, "/api/auth/send-otp", json::object{{"email", email}}).status,
        429)
        << "sign-ins and send-otp share one allowance";
}

TEST_F(AbuseApi, SignOutChangesStateOnlyThroughPost) {
    auto client = server->client();
    ASSERT_EQ(login_from(client, "198.51.100.120", "admin@ostrel.test", "Ostrel-demo-1").status,
              200);
    // Browsers may fetch a link without the user asking for it, so a GET only shows a form, and
    // the form's POST does the work.
    auto page = client.get("/auth/signout");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<form method=\"post\" action=\"/auth/signout\">"), std::string::npos);
    EXPECT_EQ(client.get("/api/layout").status, 200) << "a GET signs nobody out";
    auto done = client.request("POST", "/auth/signout");
    // A 303 makes the browser load the new address with GET, so reloading that page does not post
    // again.
    EXPECT_EQ(done.status, 303);
    EXPECT_EQ(done.header("location").value_or(""), "/auth");
    EXPECT_EQ(client.get("/api/layout").status, 401);
}

TEST_F(AbuseApi, SignInGivesAFreshSessionId) {
    auto client = server->client();
    ASSERT_EQ(login_from(client, "198.51.100.130", "admin@ostrel.test", "Ostrel-demo-1").status,
              200);
    auto before = client; // a copy of the cookie an attacker may have planted or seen
    ASSERT_EQ(login_from(client, "198.51.100.130", "admin@ostrel.test", "Ostrel-demo-1").status,
              200);
    // A new cookie alone would not be enough: the old one must also stop working, or whoever holds
    // the copy would stay signed in.
    EXPECT_NE(before.cookies(), client.cookies());
    EXPECT_EQ(client.get("/api/layout").status, 200);
    EXPECT_EQ(before.get("/api/layout").status, 401);
}

} // namespace
} // namespace ostrel::testing
