/*
 * Carries an update from manifest to installed package as a chain of callbacks on the main loop.
 * check stores the offer that download_and_install later works from. From there one heap-allocated
 * job passes from the request through the read loop and the signature check to the installer: each
 * step releases it to the pending call, and the next callback takes it back. Download::finish ends
 * a job by deleting its temporary files, clearing busy_ and reporting the result. Callbacks test
 * the job's weak alive pointer before they touch the Updater, which may have been destroyed
 * meanwhile.
 */
#include "updater.hpp"

#include "minisign_verify.hpp"

#include <array>
#include <fstream>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <unistd.h>

namespace ostrel {

namespace {

constexpr gsize kChunk = 64 * 1024;
constexpr goffset kManifestLimit = 256 * 1024;
// pkexec exits with this status when the user closes its dialog.
constexpr int kPkexecDismissed = 126;

// Looks next to the running binary first. The fallback directory is not checked for the file, so a
// missing helper shows up only when it is started.
std::string helper_path(const char* name) {
    if (GCharPtr exe{g_file_read_link("/proc/self/exe", nullptr)}) {
        GCharPtr dir(g_path_get_dirname(exe.get()));
        std::string beside = std::string(dir.get()) + "/" + name;
        if (g_file_test(beside.c_str(), G_FILE_TEST_IS_EXECUTABLE))
            return beside;
    }
    return std::string(OSTREL_UPDATE_HELPER_DIR) + "/" + name;
}

std::string found(const char* program) {
    GCharPtr path(g_find_program_in_path(program));
    return path ? std::string(path.get()) : std::string();
}

// Trailing newlines and spaces are dropped first; otherwise output that ends in a newline would
// give an empty line.
std::string last_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    const auto cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

} // namespace

// The first possible route wins, and no other is tried if it fails later. A root process needs
// none of the prompt tools.
std::optional<InstallCommand> install_command(const InstallTools& tools, const std::string& package,
                                              const std::string& signature) {
    InstallCommand command;
    if (tools.privileged) {
        command.argv = {tools.helper, package, signature};
    } else if (!tools.pkexec.empty()) {
        // The polkit action of the helper carries the prompt text.
        command.argv = {tools.pkexec, tools.helper, package, signature};
    } else if (!tools.sudo.empty() && tools.zenity_or_kdialog) {
        // -A makes sudo get the password from the SUDO_ASKPASS program instead of a terminal, and
        // "--" ends sudo's own options before the helper's path.
        command.argv = {tools.sudo, "-A", "--", tools.helper, package, signature};
        command.environment = {{"SUDO_ASKPASS", tools.askpass},
                               {"OSTREL_PROMPT_TITLE", kUpdatePromptTitle},
                               {"OSTREL_PROMPT_TEXT", kUpdatePromptText}};
    } else {
        return std::nullopt;
    }
    return command;
}

// Owned by the pending request as a raw pointer until on_manifest takes it back. updater may be
// used only while alive still locks.
struct Updater::CheckJob {
    Updater* updater;
    std::weak_ptr<bool> alive;
    CheckDone done;
    GObjectPtr<SoupMessage> message;
};

// State of one download. The pending read writes into buffer, so the job must stay at its address
// until that read's callback runs.
struct Updater::Download {
    Updater* updater = nullptr;
    std::weak_ptr<bool> alive;
    Progress progress;
    Done done;
    GObjectPtr<SoupMessage> message;
    GObjectPtr<GInputStream> stream;
    std::unique_ptr<MinisignVerifier> verifier;
    std::string dir;
    std::string file;
    std::string signature_file;
    std::ofstream out;
    std::array<unsigned char, kChunk> buffer{};

    // Ends the job with `error` (empty: success), leaving no package file behind.
    void finish(const std::string& error) {
        // The files go before the folder, since g_rmdir removes only an empty one. A path that is
        // still empty marks a step that was not reached.
        out.close();
        if (!file.empty())
            g_unlink(file.c_str());
        if (!signature_file.empty())
            g_unlink(signature_file.c_str());
        if (!dir.empty())
            g_rmdir(dir.c_str());
        // busy_ is cleared before done runs, so done may start another installation at once.
        if (auto live = alive.lock()) {
            updater->busy_ = false;
            done(error);
        }
    }
};

// config is kept by reference and must outlive the Updater. The timeout is in seconds.
Updater::Updater(const Config& config)
    : config_(config), session_(soup_session_new_with_options("timeout", 60, nullptr)),
      alive_(std::make_shared<bool>(true)) {}

// Once alive_ is dropped, callbacks still to come free their jobs without calling done. An
// installer that has already started runs on.
Updater::~Updater() {
    alive_.reset();
    soup_session_abort(session_.get());
}

// With an unusable endpoint done runs before check returns. Otherwise it runs from the main loop,
// or not at all if the Updater is destroyed first.
void Updater::check(CheckDone done) {
    SoupMessage* message = soup_message_new("GET", config_.update_endpoint.c_str());
    if (!message) {
        done(std::nullopt, "the update endpoint is not a valid URL");
        return;
    }
    auto job = std::make_unique<CheckJob>(
        CheckJob{this, alive_, std::move(done), GObjectPtr<SoupMessage>(message)});
    // The callback takes the job back.
    soup_session_send_and_read_async(session_.get(), message, G_PRIORITY_DEFAULT, nullptr,
                                     on_manifest, job.release());
}

void Updater::on_manifest(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CheckJob> job(static_cast<CheckJob*>(data));
    GError* raw = nullptr;
    BytesPtr body(soup_session_send_and_read_finish(SOUP_SESSION(source), result, &raw));
    ErrorPtr error(raw);
    if (!job->alive.lock())
        return;
    if (!body) {
        job->done(std::nullopt, error ? error->message : "the update manifest could not be read");
        return;
    }
    const guint status = soup_message_get_status(job->message.get());
    if (status != 200) {
        job->done(std::nullopt, "the update manifest answered HTTP " + std::to_string(status));
        return;
    }
    gsize size = 0;
    const char* text = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
    // A body of exactly 262144 bytes still passes; one byte more is refused before parsing.
    if (static_cast<goffset>(size) > kManifestLimit) {
        job->done(std::nullopt, "the update manifest is too large");
        return;
    }
    try {
        auto manifest = nlohmann::json::parse(text, text + size);
        auto offer = pick_update(manifest, job->updater->config_.version,
                                 job->updater->config_.update_endpoint);
        // A check that finds nothing newer clears an earlier offer; one that fails does not get
        // here and leaves it in place.
        job->updater->offer_ = offer;
        job->done(offer, "");
    } catch (const nlohmann::json::exception&) {
        job->done(std::nullopt, "the update manifest is not valid JSON");
    } catch (const ManifestError& e) {
        job->done(std::nullopt, e.what());
    }
}

// Refusals before the request is sent reach done within this call. The offer's signature and URL
// are also used up here, so a later check may replace offer_ while the download runs.
void Updater::download_and_install(Progress progress, Done done) {
    if (!offer_) {
        done("No update was found to install");
        return;
    }
    if (busy_) {
        done("An update is already being installed");
        return;
    }
    // Key and signature are parsed before anything is stored or fetched, so a malformed one costs
    // no download.
    auto key = parse_minisign_key(config_.update_pubkey);
    if (!key) {
        done("No valid public key for updates is configured");
        return;
    }
    auto signature = parse_minisign_signature(offer_->signature);
    if (!signature) {
        done("The update's signature is malformed");
        return;
    }
    auto job = std::make_unique<Download>();
    job->updater = this;
    job->alive = alive_;
    job->progress = std::move(progress);
    job->done = std::move(done);
    job->verifier = std::make_unique<MinisignVerifier>(*key, std::move(*signature));
    GError* raw = nullptr;
    // A private folder: nobody else may swap the package between its check and its install.
    GCharPtr dir(g_dir_make_tmp("ostrel-update-XXXXXX", &raw));
    ErrorPtr error(raw);
    if (!dir) {
        job->done(std::string("Cannot store the update: ") + (error ? error->message : ""));
        return;
    }
    job->dir = dir.get();
    job->file = job->dir + "/ostrel-update.deb";
    // The installer checks the package again with the key it trusts, on its own copy.
    job->signature_file = job->file + ".minisig";
    if (!g_file_set_contents(job->signature_file.c_str(), offer_->signature.data(),
                             static_cast<gssize>(offer_->signature.size()), nullptr)) {
        job->finish("Cannot store the update in " + job->dir);
        return;
    }
    job->out.open(job->file, std::ios::binary | std::ios::trunc);
    SoupMessage* message = soup_message_new("GET", offer_->url.c_str());
    if (!job->out || !message) {
        job->finish(!message ? "The update's package URL is not valid"
                             : "Cannot store the update in " + job->dir);
        return;
    }
    job->message.reset(message);
    // Set only when nothing more can fail in this call; finish clears it again.
    busy_ = true;
    soup_session_send_async(session_.get(), message, G_PRIORITY_DEFAULT, nullptr, on_sent,
                            job.release());
}

void Updater::on_sent(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Download> job(static_cast<Download*>(data));
    GError* raw = nullptr;
    GObjectPtr<GInputStream> stream(soup_session_send_finish(SOUP_SESSION(source), result, &raw));
    ErrorPtr error(raw);
    if (!job->alive.lock())
        return;
    if (!stream) {
        job->finish(std::string("Download failed: ") + (error ? error->message : "no reply"));
        return;
    }
    // An error page also arrives as a readable stream, so only the status tells it from the
    // package.
    const guint status = soup_message_get_status(job->message.get());
    if (status != 200) {
        job->finish("Download failed: HTTP " + std::to_string(status));
        return;
    }
    job->stream = std::move(stream);
    // This is 0 when the server states no length, and contentLength is then left out of the event.
    const goffset length = soup_message_headers_get_content_length(
        soup_message_get_response_headers(job->message.get()));
    nlohmann::json started = {{"event", "Started"}, {"data", nlohmann::json::object()}};
    if (length > 0)
        started["data"]["contentLength"] = length;
    job->progress(started);
    // job->updater is evaluated before the argument takes the job over, an order C++17 guarantees.
    job->updater->read_next(std::move(job));
}

// Alternates with on_read, one chunk at a time, until a read returns 0 bytes at the end of the
// body.
void Updater::read_next(std::unique_ptr<Download> job) {
    GInputStream* stream = job->stream.get();
    auto* raw = job.release();
    g_input_stream_read_async(stream, raw->buffer.data(), raw->buffer.size(), G_PRIORITY_DEFAULT,
                              nullptr, on_read, raw);
}

void Updater::on_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Download> job(static_cast<Download*>(data));
    GError* raw = nullptr;
    const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &raw);
    ErrorPtr error(raw);
    if (!job->alive.lock())
        return;
    if (read < 0) {
        job->finish(std::string("Download failed: ") + (error ? error->message : ""));
        return;
    }
    if (read == 0) {
        job->updater->downloaded(std::move(job));
        return;
    }
    const auto size = static_cast<std::size_t>(read);
    // The verifier gets the same bytes in the same order as the file, so the package need not be
    // read back here.
    job->verifier->update(job->buffer.data(), size);
    job->out.write(reinterpret_cast<const char*>(job->buffer.data()),
                   static_cast<std::streamsize>(size));
    if (!job->out) {
        job->finish("Cannot store the update in " + job->dir);
        return;
    }
    job->progress({{"event", "Progress"}, {"data", {{"chunkLength", size}}}});
    job->updater->read_next(std::move(job));
}

InstallTools Updater::tools() const {
    InstallTools t;
    t.privileged = geteuid() == 0;
    t.helper = helper_path("install-update");
    t.askpass = helper_path("update-askpass");
    t.pkexec = found("pkexec");
    t.sudo = found("sudo");
    t.zenity_or_kdialog = !found("zenity").empty() || !found("kdialog").empty();
    return t;
}

void Updater::downloaded(std::unique_ptr<Download> job) {
    // close writes out what is still buffered, so a full disk may show only now. The helper also
    // needs the complete file.
    job->out.close();
    if (!job->out) {
        job->finish("Cannot store the update in " + job->dir);
        return;
    }
    if (!job->verifier->finish()) {
        job->finish("Update refused: " + job->verifier->error());
        return;
    }
    auto command = install_command(tools(), job->file, job->signature_file);
    if (!command) {
        job->finish("Cannot ask for the password to install the update: install pkexec, "
                    "or sudo with zenity or kdialog");
        return;
    }
    // stderr joins stdout so that error messages are in the text from which on_installed takes the
    // last line.
    GObjectPtr<GSubprocessLauncher> launcher(
        g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                                G_SUBPROCESS_FLAGS_STDERR_MERGE)));
    for (const auto& [name, value] : command->environment)
        g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
    // These pointers borrow the strings of command, which must live until the spawn, and the list
    // has to end with a null.
    std::vector<const char*> argv;
    for (const auto& a : command->argv)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GError* raw = nullptr;
    GSubprocess* process = g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &raw);
    ErrorPtr error(raw);
    if (!process) {
        job->finish(std::string("Cannot start the installer: ") + (error ? error->message : ""));
        return;
    }
    g_subprocess_communicate_utf8_async(process, nullptr, nullptr, on_installed, job.release());
}

void Updater::on_installed(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Download> job(static_cast<Download*>(data));
    // Adopts the reference that the spawn returned and downloaded left as a raw pointer.
    GObjectPtr<GSubprocess> process(G_SUBPROCESS(source));
    GError* raw = nullptr;
    gchar* output_raw = nullptr;
    const bool communicated =
        g_subprocess_communicate_utf8_finish(process.get(), result, &output_raw, nullptr, &raw);
    GCharPtr output(output_raw);
    ErrorPtr error(raw);
    if (!job->alive.lock())
        return;
    if (!communicated) {
        job->finish(std::string("The installer failed: ") + (error ? error->message : ""));
        return;
    }
    if (!g_subprocess_get_if_exited(process.get()) ||
        g_subprocess_get_exit_status(process.get()) != 0) {
        // An exit status exists only after a normal exit. Death by a signal counts as -1, so it is
        // not reported as a cancellation.
        const int status = g_subprocess_get_if_exited(process.get())
                               ? g_subprocess_get_exit_status(process.get())
                               : -1;
        if (status == kPkexecDismissed)
            job->finish("The installation was cancelled");
        else
            job->finish("The update could not be installed: " +
                        last_line(output ? output.get() : "exit status " + std::to_string(status)));
        return;
    }
    // Sent only after the installer has exited with 0, and ahead of the final call to done.
    job->progress({{"event", "Finished"}});
    job->finish("");
}

} // namespace ostrel
