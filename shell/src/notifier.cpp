/*
 * Shows desktop notifications through libnotify without blocking the caller. install must succeed
 * first; notify then packs the texts and callback into a Job, a GTask worker shows it and records
 * any error there, and on_shown runs the callback in the main context that notify was called from.
 */
#include "notifier.hpp"

#include <gio/gio.h>
#include <libnotify/notify.h>
#include <memory>

namespace ostrel {

namespace {

struct Job {
    std::string title;
    std::string body;
    std::function<void(std::string)> done;
    std::string error;
};

void show_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Job*>(data);
    NotifyNotification* n = notify_notification_new(
        job->title.c_str(), job->body.empty() ? nullptr : job->body.c_str(), "ostrel");
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
        job->error = error ? error->message : "notification failed";
        g_clear_error(&error);
    }
    g_object_unref(n);
    // Failure travels in the job's error text, so the task itself reports TRUE either way.
    g_task_return_boolean(task, TRUE);
}

void on_shown(GObject*, GAsyncResult*, gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    job->done(job->error);
}

} // namespace

Notifier::~Notifier() {
    if (initialised_)
        notify_uninit();
}

void Notifier::install(const std::string& app_name) {
    initialised_ = notify_init(app_name.c_str());
}

void Notifier::notify(const std::string& title, const std::string& body,
                      std::function<void(std::string)> done) {
    if (!initialised_) {
        done("notifications are not available");
        return;
    }
    auto job = std::make_unique<Job>(Job{title, body, std::move(done), {}});
    Job* raw = job.release();
    GTask* task = g_task_new(nullptr, nullptr, on_shown, raw);
    // No destroy function is given, because on_shown takes ownership of the job; a second owner
    // would free it twice.
    g_task_set_task_data(task, raw, nullptr);
    g_task_run_in_thread(task, show_in_thread);
    g_object_unref(task);
}

} // namespace ostrel
