#include "documents/thumbnails.hpp"

#include "app.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/storage.hpp"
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
    std::string out(buffer, size);
    g_free(buffer);
    return out;
}

std::optional<std::string> draw_picture(const std::filesystem::path& file) {
    GError* error = nullptr;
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

Thumbnails::Thumbnails(App& app)
    : app_(app), worker_([this](std::stop_token stop) { run(stop); }) {}

Thumbnails::~Thumbnails() {
    worker_.request_stop();
    changed_.notify_all();
}

void Thumbnails::request(const std::string& id) {
    {
        std::lock_guard lock(mutex_);
        if (std::find(queue_.begin(), queue_.end(), id) == queue_.end() && !busy_.contains(id)) {
            queue_.push_back(id);
        }
    }
    changed_.notify_all();
}

bool Thumbnails::pending(const std::string& id) const {
    return busy_.contains(id) || std::find(queue_.begin(), queue_.end(), id) != queue_.end();
}

std::optional<std::filesystem::path> Thumbnails::obtain(const Revision& revision,
                                                        std::chrono::milliseconds patience) {
    if (!has_thumbnail_kind(revision.content_type)) {
        return std::nullopt;
    }
    auto key = thumbnail_key(revision.id);
    if (auto ready = app_.store->find(revision.organisation_id, key)) {
        return ready;
    }
    if (revision.thumbnail_state == "failed") {
        return std::nullopt;
    }
    {
        std::unique_lock lock(mutex_);
        if (!busy_.contains(revision.id)) {
            std::erase(queue_, revision.id);
            queue_.push_front(revision.id);
        }
        changed_.notify_all();
        changed_.wait_for(lock, patience, [&] { return !pending(revision.id); });
    }
    return app_.store->find(revision.organisation_id, key);
}

void Thumbnails::forget(const std::string& organisation_id, const std::string& id) {
    app_.store->remove(organisation_id, thumbnail_key(id));
}

void Thumbnails::run(std::stop_token stop) {
    for (;;) {
        std::string id;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [&] { return !queue_.empty(); })) {
                return;
            }
            id = queue_.front();
            queue_.pop_front();
            busy_.insert(id);
        }
        try {
            make(id);
        } catch (const std::exception& e) {
            log::error("thumbnail of " + id + " failed: " + e.what());
        }
        {
            std::lock_guard lock(mutex_);
            busy_.erase(id);
        }
        changed_.notify_all();
    }
}

void Thumbnails::make(const std::string& id) {
    auto revision = load_revision(*app_.database->lease(), id);
    if (!revision || !has_thumbnail_kind(revision->content_type)) {
        return;
    }
    auto source = app_.store->find(revision->organisation_id, revision->id);
    auto png = source ? draw_thumbnail(*source, revision->content_type) : std::nullopt;
    if (!png) {
        set_state(app_, id, "failed");
        return;
    }
    auto writer = app_.store->writer(revision->organisation_id, thumbnail_key(id));
    writer->write(png->data(), png->size());
    writer->commit();
    set_state(app_, id, "ready");
}

} // namespace ostrel::documents
