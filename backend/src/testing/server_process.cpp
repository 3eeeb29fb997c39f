/*
 * Starts the server binary as a child process with its own data directory, port and, if
 * configured, PostgreSQL database, and removes them again at the end. The constructor prepares the
 * storage, runs the seed command to completion, picks a port and starts serving; the destructor
 * stops the process before it drops the database and deletes the directory. Both commands go
 * through run, which takes its variables from environment(), so the directory and database URL
 * must be set before the first run. The helpers demo, latest_mail and latest_code then fetch ids
 * and codes over HTTP as a client would.
 */
#include "testing/server_process.hpp"

#include "core/crypto.hpp"
#include "core/db.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; environment() below copies from it.
extern char** environ;

namespace ostrel::testing {

namespace {

unsigned short free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the initialiser, which asks the kernel to pick a free one;
    // getsockname then tells which. The socket is closed before returning so that the server can
    // bind the port itself.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Makes a name part that fits an unquoted SQL identifier. PostgreSQL folds such names to lower
// case while the connection URL keeps its case, so capitals would make the two differ. "aB-9"
// becomes "abx9".
std::string lower_id() {
    std::string id;
    for (char c : crypto::random_id(16)) {
        id.push_back(
            std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : 'x');
    }
    return id;
}

// Replaces the database name at the end of a postgres:// URL.
std::string with_database(const std::string& url, const std::string& name) {
    auto slash = url.rfind('/');
    auto query = url.find('?', slash);
    return url.substr(0, slash + 1) + name + (query == std::string::npos ? "" : url.substr(query));
}

} // namespace

ServerProcess::ServerProcess(ServerSettings settings) : settings_(std::move(settings)) {
    // Comes before the first random_id below, which names the data directory.
    crypto::initialise();
    data_dir_ = std::filesystem::temp_directory_path() / ("ostrel-test-" + crypto::random_id(10));
    std::filesystem::create_directories(data_dir_);
    // An unset or empty variable means SQLite: database_url_ stays empty, and environment() and
    // open_database() decide by that.
    if (const char* base = std::getenv("OSTREL_TEST_DATABASE_URL"); base && *base) {
        database_name_ = "ostrel_test_" + lower_id();
        db::open_postgres(base)->execute_script("CREATE DATABASE " + database_name_);
        database_url_ = with_database(base, database_name_);
    }
    // Seeding is waited for, so the data is complete before the server opens it. A failure carries
    // the log, as the directory holding it is temporary.
    if (settings_.demo && run({"seed", "--demo"}, true) != 0) {
        throw std::runtime_error("seed --demo failed:\n" + log());
    }
    port_ = free_port();
    start_serving();
}

void ServerProcess::start_serving() {
    std::vector<std::string> serve{"serve", "--listen", "127.0.0.1:" + std::to_string(port_),
                                   "--public-url", url()};
    if (settings_.dev) {
        serve.emplace_back("--dev");
    }
    serve.insert(serve.end(), settings_.serve_args.begin(), settings_.serve_args.end());
    // Returns at once with the process id in pid_; the loop below finds out when the server is
    // ready.
    run(serve, false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            // Connecting throws until the server listens, which is expected and swallowed below.
            // Any status but 200 also leads to another try after 30 ms, for up to 30 seconds.
            if (Client(port_).get("/api/health").status == 200) {
                return;
            }
        } catch (const std::exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    throw std::runtime_error("the server did not start:\n" + log());
}

void ServerProcess::kill_and_restart(
    const std::vector<std::pair<std::string, std::string>>& environment) {
    ::kill(pid_, SIGKILL);
    // Waiting for the killed process makes sure it is gone, and its port and files released,
    // before the new one starts.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // If the restart throws, the destructor must not signal an id that has been collected and may
    // by then belong to another process.
    pid_ = -1;
    for (const auto& setting : environment) {
        // Added to the stored settings, so these values also apply to later restarts.
        settings_.environment.push_back(setting);
    }
    // The port is not chosen again, so url() and the Clients a test already holds still work.
    start_serving();
}

ServerProcess::~ServerProcess() {
    // The check matters beyond a missing child: kill with -1 would signal every process this user
    // may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!database_name_.empty()) {
        // An exception leaving a destructor would end the test program, so a failed cleanup is
        // ignored.
        try {
            // A database cannot drop itself, so this connects to the base URL. FORCE ends sessions
            // still open, such as one a test got from open_database.
            db::open_postgres(std::getenv("OSTREL_TEST_DATABASE_URL"))
                ->execute_script("DROP DATABASE IF EXISTS " + database_name_ + " WITH (FORCE)");
        } catch (const std::exception&) {
        }
    }
    std::error_code ignored;
    // The error_code overload does not throw, for the same reason.
    std::filesystem::remove_all(data_dir_, ignored);
}

std::unique_ptr<db::Connection> ServerProcess::open_database() const {
    if (!database_url_.empty()) {
        return db::open_postgres(database_url_);
    }
    // The file name must match the one the server uses inside its data directory.
    return db::open_sqlite((data_dir_ / "ostrel.db").string());
}

std::vector<std::string> ServerProcess::environment() const {
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry) {
        // Settings from the developer's shell are left out so they cannot change a test's outcome;
        // the rest, such as PATH, is passed on.
        if (!std::string_view(*entry).starts_with("OSTREL_")) {
            out.emplace_back(*entry);
        }
    }
    out.emplace_back("OSTREL_LOG_REQUESTS=off");
    out.emplace_back("OSTREL_WORKERS=3");
    out.emplace_back("OSTREL_DATA_DIR=" + data_dir_.string());
    if (!database_url_.empty()) {
        out.emplace_back("OSTREL_DATABASE_URL=" + database_url_);
    }
    for (const auto& [name, value] : settings_.environment) {
        out.emplace_back(name + "=" + value);
    }
    return out;
}

int ServerProcess::run(const std::vector<std::string>& args, bool wait) {
    std::vector<std::string> argv_text{OSTREL_SERVER_BINARY};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // The pointer arrays below point into these strings, so both vectors must stay alive and
    // unchanged until posix_spawn returns.
    auto env_text = environment();
    std::vector<char*> argv, envp;
    for (auto& a : argv_text) {
        argv.push_back(a.data());
    }
    // The null pointer marks the end of the list for posix_spawn; envp needs one too.
    argv.push_back(nullptr);
    for (auto& e : env_text) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    auto log_path = (data_dir_ / "server.log").string();
    // O_APPEND lets the seed run, the server and its restarts share one log. Only standard error
    // goes there; standard output is discarded.
    posix_spawn_file_actions_addopen(&actions, 2, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Run inside the data directory, so that a server serving its working directory would
    // give its own database and key away where the tests can see it.
    posix_spawn_file_actions_addchdir_np(&actions, data_dir_.c_str());
    pid_t pid = -1;
    // The directory change takes effect before the program is loaded, so the binary's path should
    // be absolute. Failure comes back as the return value, not through errno.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + argv_text[0]);
    }
    if (!wait) {
        pid_ = pid;
        return 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A process ended by a signal has no exit code and gives -1, so the constructor's test for
    // non-zero catches a crash as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::log() const {
    // Reads the whole file on each call; if it does not exist yet, the result is empty text.
    std::ifstream in(data_dir_ / "server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ServerProcess::Demo ServerProcess::demo() {
    auto admin = client();
    admin.login("admin@ostrel.test");
    auto header = admin.get("/api/layout").json().at("header").as_object();
    Demo ids;
    // Any name other than Harbour's is taken as Kestrel, and below any project other than
    // Riverside as Northgate, so this relies on the two-and-two demo data.
    for (const auto& organisation : header.at("organisations").as_array()) {
        const auto& o = organisation.as_object();
        (o.at("name").as_string() == "Harbour Constructions" ? ids.harbour : ids.kestrel) =
            o.at("id").as_string();
    }
    for (const auto& project : header.at("projects").as_array()) {
        const auto& p = project.as_object();
        (p.at("name").as_string() == "Riverside Tower" ? ids.riverside : ids.northgate) =
            p.at("projectId").as_string();
    }
    // The administrator belongs to Harbour alone, so the list may lack Kestrel. The guest's own
    // organisation supplies the id, through a second Client that keeps the two sessions apart.
    if (ids.kestrel.empty()) {
        auto guest = client();
        guest.login("guest@ostrel.test");
        ids.kestrel =
            guest.get("/api/layout").json().at("user").as_object().at("organisationId").as_string();
    }
    return ids;
}

boost::json::object ServerProcess::latest_mail(std::string_view to) {
    // Encoding keeps characters such as "+" in an address from being read as query syntax.
    auto reply = client().get("/api/dev/mailbox?to=" + http::percent_encode(to)).json();
    const auto& messages = reply.at("messages").as_array();
    if (messages.empty()) {
        throw std::runtime_error("no mail to " + std::string(to));
    }
    // Taking the first entry relies on the mailbox listing the newest mail first.
    return messages.front().as_object();
}

std::string ServerProcess::latest_code(std::string_view to) {
    std::string text(latest_mail(to).at("text").as_string());
    // Returns the first six digits in a row: "Code 482913" matches at i = 5. Adding 6 on the left
    // avoids size() - 6, which would wrap to a huge number for a shorter text.
    for (std::size_t i = 0; i + 6 <= text.size(); ++i) {
        bool digits = true;
        for (std::size_t j = 0; j < 6; ++j) {
            digits = digits && std::isdigit(static_cast<unsigned char>(text[i + j]));
        }
        if (digits) {
            return text.substr(i, 6);
        }
    }
    throw std::runtime_error("no code in the mail");
}

} // namespace ostrel::testing
