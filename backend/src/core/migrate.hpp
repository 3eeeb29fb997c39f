// Numbered SQL migrations, compiled into the binary from backend/migrations/*.sql.
#pragma once

#include "core/db.hpp"

namespace ostrel::db {

struct Migration {
    int version;
    const char* name;
    const char* sql;
};

const std::vector<Migration>& embedded_migrations();

// Applies every migration not yet recorded in schema_migrations, each in its own
// transaction. Returns how many were applied.
int migrate(Database& database);

} // namespace ostrel::db
