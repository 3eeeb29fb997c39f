/*
 * Walks the embedded migrations in list order and records each version in schema_migrations beside
 * running its script, so a later run skips it.
 */
#include "core/migrate.hpp"

#include "core/clock.hpp"

#include <set>

namespace ostrel::db {

int migrate(Database& database) {
    {
        // The inner block ends this lease before the loop asks the database for transactions.
        auto connection = database.lease();
        connection->execute_script(
            "CREATE TABLE IF NOT EXISTS schema_migrations ("
            "version BIGINT PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL)");
    }
    int applied = 0;
    for (const Migration& migration : embedded_migrations()) {
        bool done = database.transaction([&](Connection& tx) {
            // The check, the script and the insert share one transaction, so a version is not
            // recorded apart from its script.
            if (tx.first("SELECT version FROM schema_migrations WHERE version = $1",
                         {migration.version})) {
                return false;
            }
            tx.execute_script(migration.sql);
            tx.query(
                "INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, $3)",
                {migration.version, migration.name, now_iso()});
            return true;
        });
        applied += done ? 1 : 0;
    }
    return applied;
}

} // namespace ostrel::db
