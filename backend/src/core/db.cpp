/*
 * Converts database values between types and shares a bounded pool of connections between threads.
 * A Lease takes a connection out of the pool and its destructor hands it back, waking one waiting
 * thread. The mutex guards the idle list and the count of open connections, which includes those
 * on lease. Code that already holds a lease should keep using it: asking for a second one can
 * block forever when the pool is full.
 */
#include "core/db.hpp"

namespace ostrel::db {

std::string Value::text() const {
    if (auto s = std::get_if<std::string>(&data)) {
        return *s;
    }
    if (auto i = std::get_if<std::int64_t>(&data)) {
        return std::to_string(*i);
    }
    if (auto d = std::get_if<double>(&data)) {
        return std::to_string(*d);
    }
    return {};
}

// Doubles are truncated toward zero (2.9 gives 2). Text is read by its leading number, so "12ab"
// gives 12, while text without a number or out of range gives 0.
std::int64_t Value::integer() const {
    if (auto i = std::get_if<std::int64_t>(&data)) {
        return *i;
    }
    if (auto d = std::get_if<double>(&data)) {
        return static_cast<std::int64_t>(*d);
    }
    if (auto s = std::get_if<std::string>(&data)) {
        try {
            return std::stoll(*s);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

std::optional<std::string> Value::optional_text() const {
    if (is_null()) {
        return std::nullopt;
    }
    return text();
}

std::optional<Row> Connection::first(std::string_view sql, const Params& params) {
    auto rows = query(sql, params);
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

// This default loads the full result before the first visit; an engine can override it to stream.
void Connection::for_each_row(std::string_view sql, const Params& params,
                              const std::function<void(const Row&)>& visit) {
    for (const auto& row : query(sql, params)) {
        visit(row);
    }
}

void lock_row(Connection& tx, std::string_view table, std::string_view id) {
    if (tx.dialect() == Dialect::postgres) {
        tx.query("SELECT 1 FROM " + std::string(table) + " WHERE id = $1 FOR UPDATE", {id});
    }
}

std::int64_t Connection::scalar(std::string_view sql, const Params& params) {
    auto row = first(sql, params);
    // No row and a null first column both give 0.
    return row ? row->integer(0) : 0;
}

bool is_postgres_url(std::string_view location) {
    return location.starts_with("postgres://") || location.starts_with("postgresql://");
}

Database::Database(std::string location, std::size_t pool_size)
    : location_(std::move(location)),
      dialect_(is_postgres_url(location_) ? Dialect::postgres : Dialect::sqlite),
      pool_size_(std::max<std::size_t>(1, pool_size)) {
    // Open one connection at once so a bad location fails at start, not on the first request.
    give_back(connect());
    // Set after give_back, which leaves the count alone for a live connection.
    open_ = 1;
}

Database::~Database() = default;

std::unique_ptr<Connection> Database::connect() {
    return dialect_ == Dialect::postgres ? open_postgres(location_) : open_sqlite(location_);
}

Database::Lease Database::lease() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_ < pool_size_; });
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    // The slot is claimed before unlocking, so other threads cannot exceed the limit while this
    // one connects without holding the mutex.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, connect());
    } catch (...) {
        std::lock_guard relock(mutex_);
        // A failed connect gives its slot back, and a waiter may then try.
        --open_;
        available_.notify_one();
        throw;
    }
}

void Database::give_back(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (connection) {
        idle_.push_back(std::move(connection));
    } else {
        --open_;
    }
    available_.notify_one();
}

Database::Lease::~Lease() {
    if (broken_) {
        // An empty pointer tells give_back to free the slot instead of pooling the connection.
        connection_.reset();
    }
    db_.give_back(std::move(connection_));
}

Rows Database::query(std::string_view sql, const Params& params) {
    auto connection = lease();
    return connection->query(sql, params);
}

std::optional<Row> Database::first(std::string_view sql, const Params& params) {
    auto connection = lease();
    return connection->first(sql, params);
}

} // namespace ostrel::db
