/*
 * Brings the file records, the stored objects and the folders of multipart uploads back into
 * agreement, and clears out temporary files. remove_orphans runs four passes with one shared age,
 * and whatever is younger is left alone, because work under way may have written its bytes but not
 * yet its record, or the reverse. sweep_scratch knows no age and empties its folders outright. A
 * folder that cannot be opened counts as empty, and an entry that cannot be removed is passed
 * over.
 */
#include "files/cleanup.hpp"

#include "app.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/object_key.hpp"
#include "core/storage.hpp"

namespace ostrel::files {

namespace fs = std::filesystem;

namespace {

// Profile photos share the object folder under a tenant of their own, kept by accounts.
constexpr std::string_view avatar_tenant = "avatars";
constexpr std::string_view thumbnail_suffix = ".thumbnail.png";

// Removes what is inside and keeps the folder itself.
void empty_folder(const fs::path& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        fs::remove_all(entry.path(), ignored);
    }
}

void remove_records_without_bytes(App& app, const std::string& cutoff) {
    auto rows = app.database->query("SELECT id, organisation_id FROM files WHERE created_at < $1",
                                    {cutoff});
    for (const auto& row : rows) {
        auto id = row.text(0);
        auto organisation_id = row.text(1);
        if (app.store->find(organisation_id, id)) {
            continue;
        }
        // The check and both deletes share one transaction, so a file cannot lose one of its two
        // records and keep the other. False means the record was kept, which is logged as an error
        // below.
        bool removed = app.database->transaction([&](db::Connection& tx) {
            // A registered revision keeps its record: losing its place in the register would
            // hide that its bytes are gone.
            if (tx.first("SELECT 1 FROM document_revisions WHERE id = $1 AND state = 'registered'",
                         {id})) {
                return false;
            }
            tx.query("DELETE FROM document_revisions WHERE id = $1", {id});
            tx.query("DELETE FROM files WHERE id = $1", {id});
            return true;
        });
        if (removed) {
            log::info("removed the record of file " + id + ", whose bytes are missing");
        } else {
            log::error("the bytes of registered document " + id + " are missing");
        }
    }
}

// Both ids must match, so an object lying in another organisation's folder counts as having no
// record.
bool has_record(App& app, std::string_view organisation_id, std::string_view id) {
    return app.database
        ->first("SELECT 1 FROM files WHERE id = $1 AND organisation_id = $2", {id, organisation_id})
        .has_value();
}

// Expects objects/organisation id/file id, and takes both ids from the folder and file names.
void remove_bytes_without_records(App& app, const fs::path& objects, std::chrono::seconds age) {
    std::error_code ignored;
    for (const auto& tenant : fs::directory_iterator(objects, ignored)) {
        auto organisation_id = tenant.path().filename().string();
        if (organisation_id == avatar_tenant || !tenant.is_directory(ignored)) {
            continue;
        }
        for (const auto& object : fs::directory_iterator(tenant.path(), ignored)) {
            if (!older_than(object.path(), age)) {
                continue;
            }
            auto id = object.path().filename().string();
            // A thumbnail lives as long as its file: "abc.thumbnail.png" is looked up as "abc".
            if (id.ends_with(thumbnail_suffix)) {
                id.resize(id.size() - thumbnail_suffix.size());
            }
            if (!has_record(app, organisation_id, id)) {
                fs::remove_all(object.path(), ignored);
            }
        }
    }
}

void remove_uploads_without_records(App& app, const fs::path& folder, std::chrono::seconds age) {
    std::error_code ignored;
    for (const auto& upload : fs::directory_iterator(folder, ignored)) {
        if (!older_than(upload.path(), age)) {
            continue;
        }
        auto id = upload.path().filename().string();
        if (!app.database->first("SELECT 1 FROM multipart_uploads WHERE id = $1", {id})) {
            fs::remove_all(upload.path(), ignored);
        }
    }
}

void remove_old_entries(const fs::path& folder, std::chrono::seconds age) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (older_than(entry.path(), age)) {
            fs::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace

std::string cutoff_time(std::chrono::seconds age) {
    return iso_time(std::chrono::system_clock::now() - age);
}

// An entry whose time cannot be read counts as not old, so callers leave it in place. The
// comparison uses the file clock because last_write_time answers in it, and its epoch may differ
// from the system clock's.
bool older_than(const fs::path& path, std::chrono::seconds age) {
    std::error_code ec;
    auto written = fs::last_write_time(path, ec);
    return !ec && written < fs::file_time_type::clock::now() - age;
}

// Must not run while anything is writing to these folders, since even a file made a moment ago is
// removed.
void sweep_scratch(const fs::path& data_dir) {
    empty_folder(data_dir / "tmp");
    empty_folder(data_dir / "exports");
}

void remove_orphans(App& app, std::chrono::seconds age) {
    const auto& data_dir = app.config.data_dir;
    // Going first lets the next pass also pick up a thumbnail left behind by a record removed
    // here.
    remove_records_without_bytes(app, cutoff_time(age));
    remove_bytes_without_records(app, data_dir / "objects", age);
    remove_uploads_without_records(app, data_dir / "multipart", age);
    remove_old_entries(data_dir / "tmp", age);
}

} // namespace ostrel::files
