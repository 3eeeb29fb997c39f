// The data-access layer on SQLite, and on PostgreSQL when OSTREL_TEST_DATABASE_URL is set.
#include "core/crypto.hpp"
#include "core/db.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ostrel::db {
namespace {

// Gives each test an empty table of its own, in a new SQLite file or in the shared PostgreSQL
// database. `file` stays empty on PostgreSQL, which is how TearDown knows there is nothing to
// delete.
class DatabaseLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        crypto::initialise();
        // A variable that is set but empty counts as unset and selects SQLite.
        if (const char* base = std::getenv("OSTREL_TEST_DATABASE_URL"); base && *base) {
            location = base;
            // Tests run in parallel processes against one database: each needs its own table.
            table = "t_" + std::to_string(::getpid());
        } else {
            file = std::filesystem::temp_directory_path() /
                   ("ostrel-db-test-" + crypto::random_id(8) + ".db");
            location = file.string();
            table = "t";
        }
        database = std::make_unique<Database>(location, 3);
        database->lease()->execute_script(
            "CREATE TABLE " + table +
            " (id TEXT PRIMARY KEY, size BIGINT NOT NULL, note TEXT, ratio DOUBLE PRECISION)");
    }
    void TearDown() override {
        // The table is dropped for the sake of PostgreSQL, where the database outlives the test.
        // The Database is then destroyed before the files are removed, so no connection is still
        // using them.
        database->lease()->execute_script("DROP TABLE " + table);
        database.reset();
        if (!file.empty()) {
            std::filesystem::remove(file);
            // WAL mode keeps these two files beside the database; they may already be gone, and
            // remove() accepts that.
            std::filesystem::remove(file.string() + "-wal");
            std::filesystem::remove(file.string() + "-shm");
        }
    }
    // Puts the table name in place of "@t". The search restarts from the beginning after each
    // replacement and ends because neither form of the table name contains "@t".
    std::string sql(std::string text) {
        for (auto at = text.find("@t"); at != std::string::npos; at = text.find("@t")) {
            text.replace(at, 2, table);
        }
        return text;
    }

    std::filesystem::path file;
    std::string location, table;
    std::unique_ptr<Database> database;
};

TEST_F(DatabaseLayer, PlaceholdersTypesAndNulls) {
    // 5,000,000,000 does not fit in 32 bits, so a narrowing anywhere on the way in or out would
    // show in the checks below.
    database->query(sql("INSERT INTO @t (id, size, note, ratio) VALUES ($1, $2, $3, $4)"),
                    {"a", std::int64_t(5'000'000'000), nullptr, 0.5});
    database->query(sql("INSERT INTO @t (id, size, note) VALUES ($1, $2, $3)"),
                    {"b", 7, "it's \"quoted\""});
    // Both rows pass `size > 1` (5,000,000,000 and 7), and ORDER BY fixes which one is rows[0].
    auto rows = database->query(
        sql("SELECT id, size, note, ratio FROM @t WHERE size > $1 ORDER BY id"), {1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].integer(1), 5'000'000'000);
    EXPECT_TRUE(rows[0][2].is_null());
    EXPECT_DOUBLE_EQ(std::get<double>(rows[0][3].data), 0.5);
    EXPECT_EQ(rows[1].text(2), "it's \"quoted\"");
    // A parameter used twice, and aggregate types.
    EXPECT_EQ(database->first(sql("SELECT COUNT(*) FROM @t WHERE id = $1 OR note = $1"), {"b"})
                  ->integer(0),
              1);
    EXPECT_EQ(database->first(sql("SELECT COALESCE(SUM(size), 0) FROM @t"))->integer(0),
              5'000'000'007);
    // Text that looks like SQL stays data.
    database->query(sql("INSERT INTO @t (id, size) VALUES ($1, 1)"), {"x'); DROP TABLE @t; --"});
    EXPECT_EQ(database->first(sql("SELECT COUNT(*) FROM @t"))->integer(0), 3);
}

// The streamed read reuses one row: a column that changes type or turns null between rows
// must not keep the previous row's value.
TEST_F(DatabaseLayer, StreamedRowsMatchTheCollectedOnes) {
    // The notes go from long text to NULL to short text. A reader that failed to overwrite the
    // reused row would show the first note again in row b.
    database->query(sql("INSERT INTO @t (id, size, note) VALUES ('a', 1, 'a long first note')"));
    database->query(sql("INSERT INTO @t (id, size, note) VALUES ('b', 2, NULL)"));
    database->query(sql("INSERT INTO @t (id, size, note) VALUES ('c', 3, 'c')"));
    const auto query = sql("SELECT id, size, note FROM @t ORDER BY id");
    auto collected = database->query(query);
    std::vector<std::vector<std::string>> streamed;
    // The temporary lease lives until the end of this statement, so the connection is held for the
    // whole read. The visitor copies the fields out because the row is reused.
    database->lease()->for_each_row(query, {}, [&](const Row& row) {
        streamed.push_back({row.text(0), std::to_string(row.integer(1)),
                            row[2].is_null() ? "<null>" : row.text(2)});
    });
    ASSERT_EQ(streamed.size(), collected.size());
    for (std::size_t i = 0; i < collected.size(); ++i) {
        EXPECT_EQ(streamed[i][0], collected[i].text(0));
        EXPECT_EQ(streamed[i][1], std::to_string(collected[i].integer(1)));
        EXPECT_EQ(streamed[i][2], collected[i][2].is_null() ? "<null>" : collected[i].text(2));
    }
    // The loop compares two reads that share code and could be wrong in the same way; these two
    // checks pin the expected values themselves.
    EXPECT_EQ(streamed[1][2], "<null>");
    EXPECT_EQ(streamed[2][2], "c");
}

// Covers three ways a statement can end badly: a duplicate key, an exception thrown by the caller
// inside a transaction, and SQL that cannot run. After each of them the database must still
// answer.
TEST_F(DatabaseLayer, TransactionsRollBackAndUniqueViolationsAreTyped) {
    database->query(sql("INSERT INTO @t (id, size) VALUES ('a', 1)"));
    EXPECT_THROW(database->query(sql("INSERT INTO @t (id, size) VALUES ('a', 2)")),
                 UniqueViolation);
    EXPECT_THROW(database->transaction([&](Connection& tx) {
        tx.query(sql("INSERT INTO @t (id, size) VALUES ('b', 1)"));
        throw std::runtime_error("abandon");
    }),
                 std::runtime_error);
    // Row b was inserted inside the transaction, so its absence shows that the exception rolled
    // the insert back.
    EXPECT_FALSE(database->first(sql("SELECT id FROM @t WHERE id = 'b'")));
    auto returned = database->transaction([&](Connection& tx) {
        return tx.first(sql("UPDATE @t SET size = size + 1 WHERE id = $1 RETURNING size"), {"a"})
            ->integer(0);
    });
    // Row a still had size 1, since the duplicate insert changed nothing, and 1 + 1 gives 2. The
    // value also shows that transaction() passes on what the callback returns.
    EXPECT_EQ(returned, 2);
    EXPECT_THROW(database->query("SELECT * FROM no_such_table"), Error);
    // The connection is usable after a failed statement.
    EXPECT_EQ(database->first(sql("SELECT size FROM @t WHERE id = 'a'"))->integer(0), 2);
}

} // namespace
} // namespace ostrel::db
