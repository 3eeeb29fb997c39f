// Entry point of the desktop shell.
#include "app.hpp"
#include "asset_table.hpp"
#include "config.hpp"
#include "icon.hpp"
#include "rules.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;
constexpr int kFatalStatus = 101;

struct ContextJob {
    std::optional<ostrel::Config> config;
    std::string error;
};

void check_backend_url(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    const bool ok = uri && g_uri_get_host(uri) && *g_uri_get_host(uri) &&
                    (g_strcmp0(g_uri_get_scheme(uri), "http") == 0 ||
                     g_strcmp0(g_uri_get_scheme(uri), "https") == 0);
    if (uri)
        g_uri_unref(uri);
    if (!ok)
        throw std::runtime_error("the backend URL is not an http(s) URL: " + url);
}

// Builds the configuration and checks what start-up relies on.
void* build_context(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    try {
        ostrel::Config config =
            ostrel::load_config([](const char* name) -> const char* { return g_getenv(name); });
        if (!g_application_id_is_valid(config.app_id.c_str()))
            throw std::runtime_error("invalid application identifier: " + config.app_id);
        check_backend_url(config.backend_url);
        if (ostrel::app_icon_rgba().size() != ostrel::kIconSize * ostrel::kIconSize * 4)
            throw std::runtime_error("the default window icon is missing");
        if (!ostrel::assets::find("/index.html"))
            throw std::runtime_error("the embedded file table has no index.html");
        job->config = std::move(config);
    } catch (const std::exception& e) {
        job->error = e.what();
    }
    return nullptr;
}

// The context is built on a thread with a large stack and joined before anything else runs.
ostrel::Config build_context_on_large_stack() {
    ContextJob job;
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStackSize) != 0 ||
        pthread_create(&thread, &attr, build_context, &job) != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::exit(kFatalStatus);
    }
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    if (!job.config) {
        std::fprintf(stderr,
                     "ostrel: the generated application context failed during creation: %s\n",
                     job.error.c_str());
        std::exit(kFatalStatus);
    }
    return std::move(*job.config);
}

} // namespace

int main(int argc, char** argv) {
    // Answered before any toolkit starts, so it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("ostrel %s\n", OSTREL_VERSION);
        return 0;
    }
    // Blank windows on some GPU stacks; the user's own choice wins.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);

    ostrel::LaunchOptions launch;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0)
            launch.automation = true;
        else
            launch.args.emplace_back(argv[i]);
    }
    std::vector<std::string> restart_args(argv, argv + argc);
    // Read now: once an update has replaced the program, /proc/self/exe names the old,
    // deleted file, and a restart must run the new one at the same path.
    std::string program = "/proc/self/exe";
    if (char* resolved = realpath("/proc/self/exe", nullptr)) {
        program = resolved;
        free(resolved);
    }

    int status = 0;
    bool restart = false;
    {
        ostrel::Shell shell(build_context_on_large_stack(), std::move(launch));
        status = shell.run();
        restart = shell.restart_requested();
        if (restart)
            restart_args = ostrel::restart_arguments(restart_args, shell.config().deep_link_scheme);
    }
    if (restart) {
        std::vector<char*> args;
        for (auto& a : restart_args)
            args.push_back(a.data());
        args.push_back(nullptr);
        execv(program.c_str(), args.data());
        std::perror("ostrel: restart failed");
        return kFatalStatus;
    }
    return status;
}
