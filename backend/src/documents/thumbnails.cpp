/*
 * Draws small PNG pictures of documents and runs the queue of those still to be drawn. Ids enter
 * through request or obtain; start_next takes one and hands its file to a helper job; finished
 * stores the result, answers whoever waits and starts the next. One mutex guards the queue, the
 * busy mark and the waiting callbacks. It is released before the database or a callback is used,
 * and before start_next, which locks it again.
 */
#include "documents/thumbnails.hpp"

#include "app.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/sandbox.hpp"
#include "core/storage.hpp"
#include "documents/parse_jobs.hpp"
#include "documents/pdf.hpp"
#include "documents/revisions.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace ostrel::documents {

namespace {

struct PixbufUnref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

std::optional<std::string> png_bytes(GdkPixbuf* pixbuf) {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr)) {
        g_clear_error(&error);
        return std::nullopt;
    }
    // The size is passed because PNG data contains zero bytes. The string is a copy, so GLib's
    // buffer is freed here.
    std::string out(buffer, size);
    g_free(buffer);
    return out;
}

// A picture is decoded whole before it is scaled, so its size on screen, not on disk, is what
// it costs: a small file can claim a gigapixel.
constexpr std::int64_t picture_pixel_limit = 100'000'000;

std::optional<std::string> draw_picture(const std::filesystem::path& file) {
    int width = 0;
    int height = 0;
    if (!gdk_pixbuf_get_file_info(file.c_str(), &width, &height) || width < 1 || height < 1) {
        return std::nullopt;
    }
    // Widened before multiplying: 50,000 × 50,000 is 2.5 billion, more than a 32-bit int holds.
    // 10,000 × 10,000 is exactly the limit and still passes.
    if (static_cast<std::int64_t>(width) * height > picture_pixel_limit) {
        throw sandbox::JobError("the image is too large to draw (" + std::to_string(width) + " × " +
                                std::to_string(height) + " pixels)");
    }
    GError* error = nullptr;
    // TRUE keeps the proportions, so the result fits inside the box: 3000 × 2000 becomes 356 ×
    // 237.
    Pixbuf pixbuf(gdk_pixbuf_new_from_file_at_scale(file.c_str(), thumbnail_width, thumbnail_height,
                                                    TRUE, &error));
    if (!pixbuf) {
        g_clear_error(&error);
        return std::nullopt;
    }
    return png_bytes(pixbuf.get());
}

std::optional<std::string> draw_pdf(const std::filesystem::path& file) {
    auto picture = pdf_first_page(file, thumbnail_width, thumbnail_height);
    if (!picture || picture->width < 1 || picture->height < 1) {
        return std::nullopt;
    }
    // The pixbuf borrows the pixels without copying or freeing them, so `picture` must outlive it;
    // being declared first, it is destroyed last. Rows are packed, three bytes to a pixel.
    Pixbuf pixbuf(gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(picture->rgb.data()),
                                           GDK_COLORSPACE_RGB, FALSE, 8, picture->width,
                                           picture->height, picture->width * 3, nullptr, nullptr));
    if (!pixbuf) {
        return std::nullopt;
    }
    return png_bytes(pixbuf.get());
}

void set_state(App& app, const std::string& id, std::string_view state) {
    app.database->query("UPDATE document_revisions SET thumbnail_state = $2, "
                        "thumbnail_generated_at = $3 WHERE id = $1",
                        {id, state, now_iso()});
}

} // namespace

bool has_thumbnail_kind(std::string_view content_type) {
    return content_type == "image/jpeg" || content_type == "image/png" ||
           content_type == "image/gif" || content_type == "image/webp" ||
           content_type == "application/pdf";
}

std::optional<std::string> draw_thumbnail(const std::filesystem::path& file,
                                          std::string_view content_type) {
    if (content_type == "application/pdf") {
        return draw_pdf(file);
    }
    if (has_thumbnail_kind(content_type)) {
        return draw_picture(file);
    }
    return std::nullopt;
}

Thumbnails::Thumbnails(App& app) : app_(app) {}

void Thumbnails::request(const std::string& id) {
    {
        std::lock_guard lock(mutex_);
        if (std::find(queue_.begin(), queue_.end(), id) != queue_.end() || busy_ == id) {
            return;
        }
        queue_.push_back(id);
    }
    start_next();
}

void Thumbnails::obtain(const Revision& revision, Ready done) {
    if (!has_thumbnail_kind(revision.content_type)) {
        return done(std::nullopt, "");
    }
    if (auto ready = app_.store->find(revision.organisation_id, thumbnail_key(revision.id))) {
        return done(ready, "");
    }
    // Checked after the store, so a stored thumbnail is served whatever the state says. A failed
    // revision is not drawn again from here, though request would queue it.
    if (revision.thumbnail_state == "failed") {
        return done(std::nullopt, "");
    }
    {
        std::lock_guard lock(mutex_);
        // For a drawing under way the caller only joins the waiters. Otherwise any queued entry is
        // removed before the id goes to the front, so it stands in the queue once.
        if (busy_ != revision.id) {
            std::erase(queue_, revision.id);
            queue_.push_front(revision.id);
        }
        waiting_[revision.id].push_back(std::move(done));
    }
    start_next();
}

void Thumbnails::forget(const std::string& organisation_id, const std::string& id) {
    app_.store->remove(organisation_id, thumbnail_key(id));
}

void Thumbnails::start_next() {
    std::string id;
    {
        std::lock_guard lock(mutex_);
        // Testing and setting busy_ under one lock keeps two threads from starting two drawings.
        if (busy_ || queue_.empty()) {
            return;
        }
        id = queue_.front();
        queue_.pop_front();
        busy_ = id;
    }
    std::optional<Revision> revision;
    std::optional<std::filesystem::path> source;
    try {
        revision = load_revision(*app_.database->lease(), id);
        if (revision && has_thumbnail_kind(revision->content_type)) {
            source = app_.store->find(revision->organisation_id, revision->id);
        }
    } catch (const std::exception& e) {
        log::error("thumbnail of " + id + " failed: " + e.what());
    }
    // Also reached after an exception above: finished must run for every id taken, or busy_ would
    // stay set and the queue would stop. A revision that did not load gives an empty organisation,
    // which keeps finished from writing a state.
    if (!source) {
        return finished(id, revision ? revision->organisation_id : "",
                        {false, {}, "the file is missing"});
    }
    std::weak_ptr<Thumbnails> self = weak_from_this();
    app_.parsers->submit(
        thumbnail_job(*source, revision->content_type),
        [self, id, organisation = revision->organisation_id](sandbox::Outcome outcome) {
            if (auto alive = self.lock()) {
                alive->finished(id, organisation, outcome);
            }
        });
}

void Thumbnails::finished(const std::string& id, const std::string& organisation_id,
                          const sandbox::Outcome& outcome) {
    std::optional<std::filesystem::path> made;
    try {
        if (outcome.ok) {
            auto writer = app_.store->writer(organisation_id, thumbnail_key(id));
            writer->write(outcome.output.data(), outcome.output.size());
            writer->commit();
            set_state(app_, id, "ready");
            made = app_.store->find(organisation_id, thumbnail_key(id));
        } else if (!organisation_id.empty() && outcome.error != sandbox::busy) {
            // A busy outcome is not recorded as a failure, so a later obtain can queue the
            // revision again.
            set_state(app_, id, "failed");
            log::info("no thumbnail for " + id + ": " + outcome.error);
        }
    } catch (const std::exception& e) {
        log::error("thumbnail of " + id + " failed: " + e.what());
    }
    std::vector<Ready> waiters;
    {
        // The waiters are taken and busy_ is cleared under one lock: a callback added in between
        // would find its id busy, not be queued, and never be called.
        std::lock_guard lock(mutex_);
        if (auto it = waiting_.find(id); it != waiting_.end()) {
            waiters = std::move(it->second);
            waiting_.erase(it);
        }
        busy_.reset();
    }
    // Called without the lock, as a waiter may call obtain again.
    for (auto& waiter : waiters) {
        waiter(made, outcome.error);
    }
    start_next();
}

} // namespace ostrel::documents
