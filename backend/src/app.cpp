#include "app.hpp"

#include "accounts/avatar.hpp"
#include "accounts/backoff.hpp"
#include "accounts/photo_check.hpp"
#include "accounts/rate_limit.hpp"
#include "accounts/routes.hpp"
#include "billing/routes.hpp"
#include "core/crypto.hpp"
#include "core/json.hpp"
#include "core/migrate.hpp"
#include "core/outbox.hpp"
#include "core/sandbox.hpp"
#include "core/storage.hpp"
#include "desktop_updates/routes.hpp"
#include "directory/routes.hpp"
#include "documents/cleanup.hpp"
#include "documents/parse_jobs.hpp"
#include "documents/routes.hpp"
#include "files/cleanup.hpp"
#include "files/deletion_guards.hpp"
#include "files/routes.hpp"
#include "files/spooling.hpp"
#include "mail/routes.hpp"
#include "markup/routes.hpp"
#include "organisations/removals.hpp"
#include "organisations/routes.hpp"
#include "permissions/rights.hpp"
#include "permissions/routes.hpp"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

// The key that signs storage URLs: from the settings, else made once and kept (0600) in
// the data directory so that URLs stay valid across restarts.
std::string load_signing_key(const Config& config) {
    if (!config.signing_key.empty()) {
        return config.signing_key;
    }
    auto path = config.data_dir / "signing.key";
    std::ifstream in(path);
    std::string key;
    if (in && std::getline(in, key) && key.size() >= 32) {
        return key;
    }
    key = crypto::random_token() + "\n";
    // Created 0600 by open() itself: a file made wider and narrowed afterwards could be read
    // in between.
    std::filesystem::remove(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path.string());
    }
    bool written =
        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        throw std::runtime_error("cannot write " + path.string());
    }
    key.pop_back();
    return key;
}

} // namespace

App::App(Config settings) : config(std::move(settings)) {
    std::filesystem::create_directories(config.data_dir / "tmp");
    signing_key = load_signing_key(config);
    database = std::make_unique<db::Database>(
        config.database_location(), static_cast<std::size_t>(std::max(1, config.workers)) + 2);
    db::migrate(*database);
    database->transaction([](db::Connection& tx) { rights::install_catalogue(tx); });
    set_rights_source(rights::template_rights());
    store = std::make_unique<LocalStore>(config.data_dir, config.public_url, signing_key);
    address_limiter = std::make_unique<RateLimiter>(30, std::chrono::minutes(10));
    login_backoff = std::make_unique<Backoff>(5, std::chrono::seconds(2), std::chrono::minutes(15));
    mail_per_email = std::make_unique<RateLimiter>(5, std::chrono::hours(1));
    mail_per_client = std::make_unique<RateLimiter>(30, std::chrono::hours(1));
    deletion_guards = std::make_unique<files::DeletionGuards>();
    spooling = std::make_unique<files::SpoolingBytes>();
    // Two helpers at a time: enough to keep thumbnails coming, never all the cores.
    parsers = std::make_unique<sandbox::Runner>(
        sandbox::Runner::Options{{"/proc/self/exe", std::string(helper_command)}, 2, 256});
    if (!config.smtp_relay.empty() && config.command == "serve") {
        relay = std::make_unique<MailRelay>(*database, config.smtp_relay, config.mail_from);
    }
}

App::~App() = default;

void add_all_routes(http::Router& router, App& app) {
    router.add("GET", "/api/health", anyone(), [](http::Request&) { return ok(); });
    accounts::add_routes(router, app);
    organisations::add_routes(router, app);
    files::add_routes(router, app);
    documents::add_routes(router, app);
    markup::add_routes(router, app);
    mail::add_routes(router, app);
    billing::add_routes(router, app);
    permissions::add_routes(router, app);
    directory::add_routes(router, app);
    desktop_updates::add_routes(router, app);
    organisations::add_removal_routes(router, app);
}

void clean_up(App& app) {
    std::chrono::seconds age(app.config.cleanup_age_seconds);
    // Provisional revisions first: the bytes they leave are then removed in the same pass.
    documents::remove_stale_provisional(app, age);
    files::remove_orphans(app, age);
    accounts::remove_orphan_avatars(app, age);
    // Objects whose records a committed delete removed: no age to wait for.
    organisations::finish_removals(app);
}

int run_helper() {
    // A helper outliving its server would run without a wall clock.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    auto handlers = documents::parse_job_handlers();
    accounts::add_photo_job_handlers(handlers);
    return sandbox::serve_one_job(handlers);
}

} // namespace ostrel
