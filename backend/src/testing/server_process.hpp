// Runs the real ostrel-server for API tests: a free loopback port, a fresh data directory,
// demo data, and (when OSTREL_TEST_DATABASE_URL names a PostgreSQL server) a fresh database.
#pragma once

#include "core/db.hpp"
#include "testing/http_client.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/types.h>

namespace ostrel::testing {

struct ServerSettings {
    bool demo = true;
    std::vector<std::pair<std::string, std::string>> environment; // extra OSTREL_… settings
    bool dev = true; // serve --dev: the development mailbox the tests read codes from
    std::vector<std::string> serve_args; // extra serve options
};

class ServerProcess {
  public:
    explicit ServerProcess(ServerSettings settings = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    unsigned short port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    Client client() const { return Client(port_); }
    std::string log() const;

    // A connection of the test's own to this server's database (its SQLite file, or the
    // PostgreSQL database made for it), for fixtures that no API call can set up yet.
    std::unique_ptr<db::Connection> open_database() const;

    // Ends the server at once, as a crash would, and starts it again on the same data with
    // these settings added.
    void kill_and_restart(const std::vector<std::pair<std::string, std::string>>& environment = {});

    // Ids of the demo data, looked up through the API as the administrator.
    struct Demo {
        std::string harbour, kestrel, riverside, northgate;
    };
    Demo demo();

    // The newest mail to `to` from the development mailbox.
    boost::json::object latest_mail(std::string_view to);
    std::string latest_code(std::string_view to);

  private:
    void start_serving();
    int run(const std::vector<std::string>& args, bool wait);
    std::vector<std::string> environment() const;

    ServerSettings settings_;
    std::filesystem::path data_dir_;
    std::string database_url_;
    std::string database_name_;
    unsigned short port_ = 0;
    pid_t pid_ = -1;
};

// A test suite sharing one server: starting one costs about a second, so its tests reuse it.
// Suites run one after another, so they can share the slot.
class SharedServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    static inline std::unique_ptr<ServerProcess> server;
};

} // namespace ostrel::testing
