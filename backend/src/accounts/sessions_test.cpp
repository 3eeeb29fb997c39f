// Sessions on a real SQLite file: fresh ids at sign-in, idle expiry, and the purge of
// expired sessions, codes and tokens.
#include "accounts/purge.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/migrate.hpp"
#include "core/session.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Each test gets its own migrated database file with one user, u1. The helpers pass cookies
// through request and response objects, so the tests see a session only as a browser would.
class Sessions : public ::testing::Test {
  protected:
    void SetUp() override {
        crypto::initialise();
        // The random part keeps test runs that overlap from sharing a file.
        file = std::filesystem::temp_directory_path() /
               ("ostrel-session-test-" + crypto::random_id(8) + ".db");
        database = std::make_unique<db::Database>(file.string(), 2);
        db::migrate(*database);
        database->query("INSERT INTO users (id, email, created_at) VALUES ('u1', 'a@b.co', $1)",
                        {now_iso()});
    }
    void TearDown() override {
        // The database has to close before its files go, since SQLite may still be using the -wal
        // and -shm files beside it. Removing a file that does not exist is no error, so all three
        // names can be tried.
        database.reset();
        for (const auto* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(file.string() + suffix);
        }
    }

    // Signs in and returns the cookie a browser would send next; `carrying` is the cookie
    // the browser sent with the sign-in.
    std::string sign_in(const std::string& carrying = "") {
        http::Request request;
        if (!carrying.empty()) {
            request.headers = {{"cookie", carrying}};
        }
        http::Response response;
        database->transaction(
            [&](db::Connection& tx) { start_session(tx, "u1", request, response); });
        // Keeps only "name=value" from a header such as "name=value; Path=/". Without a semicolon
        // find gives npos, and the whole text is returned.
        auto set = std::string(response.header("set-cookie").value_or(""));
        return set.substr(0, set.find(';'));
    }

    bool signed_in(const std::string& cookie) {
        http::Request request;
        request.headers = {{"cookie", cookie}};
        return session_user(*database, request).has_value();
    }

    std::int64_t count(const std::string& table) {
        // A table name cannot be a bound parameter, so it is joined into the text; the tests pass
        // only literals.
        return database->lease()->scalar("SELECT COUNT(*) FROM " + table, {});
    }
    std::int64_t sessions() { return count("sessions"); }

    std::filesystem::path file;
    std::unique_ptr<db::Database> database;
};

TEST_F(Sessions, SignInRotatesTheId) {
    auto first = sign_in();
    ASSERT_TRUE(signed_in(first));
    // Sends the first cookie along with the new sign-in. The final count of 1 shows that the old
    // row was removed, not left beside the new one.
    auto second = sign_in(first);
    EXPECT_NE(first, second);
    EXPECT_TRUE(signed_in(second));
    EXPECT_FALSE(signed_in(first)) << "an id known before sign-in must not stay signed in";
    EXPECT_EQ(sessions(), 1);
}

TEST_F(Sessions, IdleSessionsEndAndArePurged) {
    // None of these sign-ins carries a cookie, so they do not replace one another and three
    // sessions exist side by side.
    auto active = sign_in();
    auto idle = sign_in();
    auto expired = sign_in();
    auto ago = [](std::chrono::hours hours) {
        return iso_time(std::chrono::system_clock::now() - hours);
    };
    // Finds a session's row from its cookie: the part after "=" is the token, and the table stores
    // its hash.
    auto hash_of = [](const std::string& cookie) {
        return crypto::hash_token(cookie.substr(cookie.find('=') + 1));
    };
    // Eight days unused must be too long and the six days set below must still pass, so the test
    // holds the idle limit between the two.
    database->query("UPDATE sessions SET last_seen_at = $2 WHERE token_hash = $1",
                    {hash_of(idle), ago(std::chrono::hours(24 * 8))});
    database->query("UPDATE sessions SET last_seen_at = $2 WHERE token_hash = $1",
                    {hash_of(active), ago(std::chrono::hours(24 * 6))});
    database->query("UPDATE sessions SET expires_at = $2 WHERE token_hash = $1",
                    {hash_of(expired), ago(std::chrono::hours(1))});
    EXPECT_FALSE(signed_in(idle));
    EXPECT_FALSE(signed_in(expired));
    EXPECT_TRUE(signed_in(active));
    // Using a session marks it as used again.
    auto seen = database->lease()->first("SELECT last_seen_at FROM sessions WHERE token_hash = $1",
                                         {hash_of(active)});
    EXPECT_GT(seen->text(0), ago(std::chrono::hours(1)));

    // The idle row goes because of last_seen_at and the expired one because of expires_at, which
    // leaves the active session alone.
    database->transaction([](db::Connection& tx) { purge_expired_sessions(tx); });
    EXPECT_EQ(sessions(), 1);
    EXPECT_TRUE(signed_in(active));
}

TEST_F(Sessions, PurgeRemovesExpiredCodesAndTokens) {
    auto past = iso_time(std::chrono::system_clock::now() - std::chrono::hours(2));
    auto future = iso_after(std::chrono::hours(1));
    database->query("INSERT INTO users (id, email, created_at) VALUES ('u2', 'c@d.co', $1), "
                    "('u3', 'e@f.co', $1)",
                    {now_iso()});
    // u1: expired, window over; u2: expired but still counting wrong guesses; u3: live.
    database->query("INSERT INTO email_codes (user_id, code_hash, expires_at, attempts, "
                    "attempts_until) VALUES ('u1', 'h', $1, 5, $1), ('u2', 'h', $1, 5, $2), "
                    "('u3', 'h', $2, 0, $2)",
                    {past, future});
    // Neither token has been used, so expiry alone decides: t1 ran out two hours ago and t2 has an
    // hour left.
    database->query("INSERT INTO one_time_tokens (token_hash, purpose, user_id, expires_at) "
                    "VALUES ('t1', 'reset', 'u1', $1), ('t2', 'reset', 'u1', $2)",
                    {past, future});
    accounts::purge_expired(*database);
    // Of three codes only u1's goes; u2's has expired too, but its attempts_until is still ahead.
    EXPECT_EQ(count("email_codes"), 2);
    EXPECT_FALSE(database->first("SELECT 1 FROM email_codes WHERE user_id = 'u1'"));
    EXPECT_EQ(count("one_time_tokens"), 1);
    EXPECT_TRUE(database->first("SELECT 1 FROM one_time_tokens WHERE token_hash = 't2'"));
}

} // namespace
} // namespace ostrel
