// PostgreSQL behind the Connection interface, through libpq. Statements are prepared once
// per connection and executed with text parameters; result columns are typed by their OID.
#include "core/db.hpp"

#include <libpq-fe.h>
#include <unordered_map>

namespace ostrel::db {

namespace {

constexpr Oid bool_oid = 16, int8_oid = 20, int2_oid = 21, int4_oid = 23, float4_oid = 700,
              float8_oid = 701, numeric_oid = 1700;

struct ConnectionDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One libpq connection with its own cache of prepared statements. It does no locking, so only one
// thread may use it at a time, which leasing from Database provides.
class PostgresConnection final : public Connection {
  public:
    explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
            // libpq returns a connection object even when connecting fails, and null only when out
            // of memory. The message is copied before the object is destroyed.
            std::string message = conn_ ? PQerrorMessage(conn_.get()) : "out of memory";
            throw Error("cannot connect to PostgreSQL: " + message);
        }
        execute_script("SET client_min_messages TO WARNING");
    }

    Rows query(std::string_view sql, const Params& params) override {
        const std::string& name = prepare(sql);
        std::vector<std::string> texts(params.size());
        // Entries left as nullptr are sent as SQL NULL, which keeps null distinct from an empty
        // string. `texts` gets its full size up front, so the pointers taken from it stay valid
        // until execution.
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (!params[i].is_null()) {
                texts[i] = params[i].text();
                values[i] = texts[i].c_str();
            }
        }
        // Null lengths and formats mean terminated text parameters, and the final 0 asks for text
        // results, which read_value parses.
        Result result(PQexecPrepared(conn_.get(), name.c_str(), static_cast<int>(params.size()),
                                     values.data(), nullptr, nullptr, 0));
        check(result.get());
        return read_rows(result.get());
    }

    void execute_script(std::string_view sql) override {
        Result result(PQexec(conn_.get(), std::string(sql).c_str()));
        check(result.get());
    }

    void begin() override { execute_script("BEGIN"); }
    void commit() override { execute_script("COMMIT"); }
    void rollback() override { execute_script("ROLLBACK"); }
    Dialect dialect() const override { return Dialect::postgres; }

  private:
    // The exact SQL text is the cache key, so SQL that differs only in spacing is prepared again.
    // Entries are not removed, which keeps the names s1, s2 and so on unique within the
    // connection.
    const std::string& prepare(std::string_view sql) {
        std::string key(sql);
        auto found = prepared_.find(key);
        if (found != prepared_.end()) {
            return found->second;
        }
        std::string name = "s" + std::to_string(prepared_.size() + 1);
        Result result(PQprepare(conn_.get(), name.c_str(), key.c_str(), 0, nullptr));
        // Checked before the insert, so a statement that failed to prepare is not cached.
        check(result.get(), key);
        // References to unordered_map elements survive rehashing, so the returned name stays valid
        // as the cache grows.
        return prepared_.emplace(std::move(key), std::move(name)).first->second;
    }

    void check(PGresult* result, std::string_view sql = {}) {
        // libpq can return a null result, for instance when out of memory; it counts as fatal and
        // the message then comes from the connection.
        auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return;
        }
        std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_.get());
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (!sql.empty()) {
            message += " in: " + std::string(sql);
        }
        // SQLSTATE 23505 is a unique violation. It gets its own type so callers can catch it apart
        // from other errors, while a handler for Error still sees both.
        if (state && std::string_view(state) == "23505") {
            throw UniqueViolation("PostgreSQL: " + message);
        }
        throw Error("PostgreSQL: " + message);
    }

    static Value read_value(PGresult* result, int row, int column) {
        if (PQgetisnull(result, row, column)) {
            return nullptr;
        }
        std::string text(PQgetvalue(result, row, column),
                         static_cast<std::size_t>(PQgetlength(result, row, column)));
        switch (PQftype(result, column)) {
        case bool_oid:
            // Booleans arrive as "t" or "f" and become 1 or 0, the form Row::flag tests.
            return static_cast<std::int64_t>(text == "t");
        case int2_oid:
        case int4_oid:
        case int8_oid:
            return static_cast<std::int64_t>(std::stoll(text));
        case float4_oid:
        case float8_oid:
            return std::stod(text);
        case numeric_oid:
            // Numeric text without a point or exponent stays an integer: "42" gives 42, while
            // "42.50" gives the double 42.5. This keeps a SUM over bigint, which PostgreSQL
            // returns as numeric, exact within 64 bits.
            if (text.find_first_of(".eE") == std::string::npos) {
                return static_cast<std::int64_t>(std::stoll(text));
            }
            return std::stod(text);
        default:
            return text;
        }
    }

    // Copies every cell into owned values, so the rows remain usable after the PGresult is
    // cleared.
    static Rows read_rows(PGresult* result) {
        Rows rows;
        int count = PQntuples(result);
        int columns = PQnfields(result);
        rows.reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            Row row;
            row.columns.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                row.columns.push_back(read_value(result, r, c));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::unique_ptr<PGconn, ConnectionDeleter> conn_;
    std::unordered_map<std::string, std::string> prepared_;
};

} // namespace

std::unique_ptr<Connection> open_postgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}

} // namespace ostrel::db
