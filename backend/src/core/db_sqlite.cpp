// SQLite behind the Connection interface: WAL, foreign keys on, a cache of prepared
// statements per connection. "$1" placeholders are bound by name.
#include "core/db.hpp"

#include <sqlite3.h>
#include <unordered_map>

namespace ostrel::db {

namespace {

// Lets unique_ptr finalise a statement, so clearing or destroying the statement cache releases
// what SQLite compiled.
struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

class SqliteConnection final : public Connection {
  public:
    explicit SqliteConnection(const std::string& path) {
        sqlite3* raw = nullptr;
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
        // SQLite can hand back a handle even when opening fails, so db_ takes it before rc is
        // checked and closes it if the constructor throws.
        db_.reset(raw);
        if (rc != SQLITE_OK) {
            throw Error("cannot open SQLite database " + path + ": " + sqlite3_errstr(rc));
        }
        sqlite3_busy_timeout(db_.get(), 10000);
        // A 16 MiB page cache (the default is 2 MiB) keeps a large register's pages in memory
        // between reads instead of reading them back through the kernel each time.
        execute_script(
            "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; "
            "PRAGMA cache_size=-16384;");
    }

    Rows query(std::string_view sql, const Params& params) override {
        Rows rows;
        step_through(sql, params, [&](sqlite3_stmt* statement) {
            rows.emplace_back();
            read_row(statement, rows.back());
        });
        return rows;
    }

    // One Row serves the whole result: the next step overwrites it, so a visitor must copy
    // whatever it wants to keep.
    void for_each_row(std::string_view sql, const Params& params,
                      const std::function<void(const Row&)>& visit) override {
        Row row;
        step_through(sql, params, [&](sqlite3_stmt* statement) {
            read_row(statement, row);
            visit(row);
        });
    }

    // Runs several statements in one call, bypassing the statement cache and taking no parameters.
    // It stops at the first failure; statements already completed stay in effect unless a
    // transaction surrounds them.
    void execute_script(std::string_view sql) override {
        char* message = nullptr;
        // sqlite3_exec needs a terminating NUL, which a string_view does not promise.
        std::string text(sql);
        int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string error = message ? message : sqlite3_errstr(rc);
            // SQLite allocated the message, so it is copied into `error` first and then released
            // with SQLite's own function.
            sqlite3_free(message);
            throw Error("SQLite: " + error);
        }
    }

    // IMMEDIATE takes the write lock up front, so two writers wait for each other instead of
    // failing with SQLITE_BUSY when a read lock would have to be upgraded.
    void begin() override { execute_script("BEGIN IMMEDIATE"); }
    void commit() override { execute_script("COMMIT"); }
    void rollback() override { execute_script("ROLLBACK"); }
    Dialect dialect() const override { return Dialect::sqlite; }

  private:
    // Returns a borrowed pointer: the map owns the statement and nothing here erases entries, so
    // it stays valid as long as the connection. The key is the exact SQL text, so values belong in
    // parameters; text with values written into it would add an entry per value.
    sqlite3_stmt* prepare(std::string_view sql) {
        auto found = statements_.find(std::string(sql));
        if (found != statements_.end()) {
            return found->second.get();
        }
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        if (rc != SQLITE_OK) {
            throw Error("SQLite prepare: " + std::string(sqlite3_errmsg(db_.get())) +
                        " in: " + std::string(sql));
        }
        auto* statement = raw;
        statements_.emplace(std::string(sql), Statement(raw));
        return statement;
    }

    void bind(sqlite3_stmt* statement, const Params& params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            auto name = "$" + std::to_string(i + 1);
            // Looks the parameter up by name: params[0] goes to "$1", params[1] to "$2". A name
            // used twice in the SQL has one index, so a single bind fills both places. Index 0
            // means the SQL does not mention that name, and the value is skipped.
            int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index == 0) {
                continue;
            }
            const auto& value = params[i].data;
            if (auto s = std::get_if<std::string>(&value)) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so they need not outlive this
                // call.
                sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()),
                                  SQLITE_TRANSIENT);
            } else if (auto n = std::get_if<std::int64_t>(&value)) {
                sqlite3_bind_int64(statement, index, *n);
            } else if (auto d = std::get_if<double>(&value)) {
                sqlite3_bind_double(statement, index, *d);
            } else {
                sqlite3_bind_null(statement, index);
            }
        }
    }

    template <class OnRow>
    void step_through(std::string_view sql, const Params& params, OnRow&& on_row) {
        // The statement may come from the cache with an old position and old values. Reset has to
        // come first, because SQLite refuses new bindings on a statement in mid-run; clearing then
        // makes a parameter that gets no value NULL instead of last time's. For the same reason
        // `on_row` must not run the same SQL on this connection: it would rewind this loop.
        sqlite3_stmt* statement = prepare(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        bind(statement, params);
        // Reset even when a visitor throws, so the cached statement releases its read lock.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> done(statement, sqlite3_reset);
        for (;;) {
            int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                fail(rc);
            }
            on_row(statement);
        }
    }

    // Fills `row` from the current result row, reusing the capacity of text already in it.
    static void read_row(sqlite3_stmt* statement, Row& row) {
        auto count = static_cast<std::size_t>(sqlite3_column_count(statement));
        row.columns.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            auto column = static_cast<int>(i);
            auto& value = row.columns[i].data;
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                value = static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(statement, column);
                break;
            case SQLITE_NULL:
                value = nullptr;
                break;
            default: {
                // The order matters: sqlite3_column_text may convert the value, and
                // sqlite3_column_bytes then gives the length of the converted text. Taking the
                // length from there also keeps text with a NUL inside it whole.
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
                std::string_view bytes(text ? text : "", size);
                if (auto* held = std::get_if<std::string>(&value)) {
                    held->assign(bytes);
                } else {
                    value = std::string(bytes);
                }
            }
            }
        }
    }

    // Reads the error from the connection, so it must run before another SQLite call replaces it.
    // The extended code separates duplicate keys from other constraint failures: a NOT NULL or
    // foreign key failure ends as a plain Error.
    [[noreturn]] void fail(int rc) {
        std::string message = sqlite3_errmsg(db_.get());
        int extended = sqlite3_extended_errcode(db_.get());
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
            throw UniqueViolation("SQLite: " + message);
        }
        throw Error("SQLite (" + std::to_string(rc) + "): " + message);
    }

    // Declared before statements_ so that it is destroyed after it: the statements are finalised
    // first, then the database is closed.
    std::unique_ptr<sqlite3, DatabaseDeleter> db_;
    std::unordered_map<std::string, Statement> statements_;
};

} // namespace

std::unique_ptr<Connection> open_sqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

} // namespace ostrel::db
