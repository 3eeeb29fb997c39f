// The data-access layer: one interface over SQLite and PostgreSQL. Every query is
// parameterised with $1…$n placeholders, which both engines accept.
#pragma once

#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel::db {

struct Value {
    std::variant<std::nullptr_t, std::int64_t, double, std::string> data;

    Value() : data(nullptr) {}
    Value(std::nullptr_t) : data(nullptr) {}
    template <std::integral T> Value(T number) : data(static_cast<std::int64_t>(number)) {}
    Value(double number) : data(number) {}
    Value(std::string text) : data(std::move(text)) {}
    Value(std::string_view text) : data(std::string(text)) {}
    Value(const char* text) : data(std::string(text)) {}
    Value(const std::optional<std::string>& text) {
        if (text) {
            data = *text;
        }
    }

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
    std::string text() const;     // "" for null
    std::int64_t integer() const; // 0 for null
    std::optional<std::string> optional_text() const;
};

using Params = std::vector<Value>;

struct Row {
    std::vector<Value> columns;
    const Value& operator[](std::size_t i) const { return columns.at(i); }
    std::string text(std::size_t i) const { return columns.at(i).text(); }
    std::int64_t integer(std::size_t i) const { return columns.at(i).integer(); }
    bool flag(std::size_t i) const { return columns.at(i).integer() != 0; }
    std::optional<std::string> optional_text(std::size_t i) const {
        return columns.at(i).optional_text();
    }
};

using Rows = std::vector<Row>;

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A unique or primary-key constraint refused the write: usually a 409 for the caller.
class UniqueViolation : public Error {
  public:
    using Error::Error;
};

enum class Dialect { sqlite, postgres };

class Connection {
  public:
    virtual ~Connection() = default;
    virtual Rows query(std::string_view sql, const Params& params) = 0;
    virtual void execute_script(std::string_view sql) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual Dialect dialect() const = 0;
    // Hands each row to `visit` as it is read instead of keeping them all: for reads of tens
    // of thousands of rows. The row passed may be reused for the next one.
    virtual void for_each_row(std::string_view sql, const Params& params,
                              const std::function<void(const Row&)>& visit);

    Rows query(std::string_view sql) { return query(sql, Params{}); }
    std::optional<Row> first(std::string_view sql, const Params& params);
    std::int64_t scalar(std::string_view sql, const Params& params);
};

std::unique_ptr<Connection> open_sqlite(const std::string& path);
std::unique_ptr<Connection> open_postgres(const std::string& url);

class Database {
  public:
    // `location` is a postgres:// or postgresql:// URL, or the path of an SQLite file.
    Database(std::string location, std::size_t pool_size);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    class Lease {
      public:
        Lease(Database& db, std::unique_ptr<Connection> c) : db_(db), connection_(std::move(c)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *connection_; }
        Connection* operator->() { return connection_.get(); }
        void discard() { broken_ = true; }

      private:
        Database& db_;
        std::unique_ptr<Connection> connection_;
        bool broken_ = false;
    };

    Lease lease();
    Dialect dialect() const { return dialect_; }

    Rows query(std::string_view sql, const Params& params = {});
    std::optional<Row> first(std::string_view sql, const Params& params = {});

    // Runs `work` in one transaction: committed when it returns, rolled back when it throws.
    template <class Work> auto transaction(Work&& work) {
        Lease connection = lease();
        connection->begin();
        try {
            if constexpr (std::is_void_v<decltype(work(*connection))>) {
                work(*connection);
                connection->commit();
            } else {
                auto result = work(*connection);
                connection->commit();
                return result;
            }
        } catch (...) {
            try {
                connection->rollback();
            } catch (...) {
                connection.discard();
            }
            throw;
        }
    }

  private:
    std::unique_ptr<Connection> connect();
    void give_back(std::unique_ptr<Connection> connection);

    std::string location_;
    Dialect dialect_;
    std::size_t pool_size_;
    std::size_t open_ = 0;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex mutex_;
    std::condition_variable available_;
};

bool is_postgres_url(std::string_view location);

// Serialises check-then-write sequences on one row (a project's register order, an
// organisation's allowance) until the transaction ends. SQLite transactions already hold the
// write lock from their start (BEGIN IMMEDIATE); PostgreSQL locks the row. `table` is always a
// name from the code, never from a request.
void lock_row(Connection& tx, std::string_view table, std::string_view id);

} // namespace ostrel::db
