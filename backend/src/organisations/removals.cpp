/*
 * Deletes projects, organisations and single file records, and writes a row to
 * stored_object_removals for the stored objects they named. Those rows are written on the same
 * connection as the deletes, so a rollback drops both and a crash after the commit keeps the list
 * of work. finish_removals runs after the commit, removes the objects and then their rows.
 * Removing an organisation first removes its projects one by one, then what is left under the
 * organisation itself.
 */
#include "organisations/removals.hpp"

#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/log.hpp"
#include "core/object_key.hpp"
#include "core/storage.hpp"

#include <cstdlib>

namespace ostrel::organisations {

namespace {

// Touches no storage; it just records what finish_removals has to do, with `kind` choosing the
// call used there.
void note(db::Connection& tx, std::string_view tenant, std::string_view key,
          std::string_view kind) {
    tx.query("INSERT INTO stored_object_removals (id, tenant, object_key, kind, created_at) "
             "VALUES ($1, $2, $3, $4, $5)",
             {crypto::random_id(), tenant, key, kind, now_iso()});
}

// Notes every stored file and upload that `where` selects (over files and multipart_uploads,
// with $1 bound to `id`), then removes those records.
void note_and_remove_files(db::Connection& tx, std::string_view where, std::string_view id) {
    // The condition becomes part of the SQL text, so callers pass fixed strings and keep the value
    // in `id`. Rows are read before the deletes because their ids are the object keys.
    auto files = tx.query(
        "SELECT organisation_id, id FROM files WHERE " + std::string(where) + " ORDER BY id", {id});
    for (const auto& row : files) {
        note(tx, row.text(0), row.text(1), "object");
        // Noted without checking that a thumbnail exists, so three files give six notes.
        note(tx, row.text(0), thumbnail_key(row.text(1)), "object");
    }
    auto uploads = tx.query(
        "SELECT organisation_id, id FROM multipart_uploads WHERE " + std::string(where), {id});
    for (const auto& row : uploads) {
        note(tx, row.text(0), row.text(1), "upload");
    }
    tx.query("DELETE FROM multipart_uploads WHERE " + std::string(where), {id});
    tx.query("DELETE FROM files WHERE " + std::string(where), {id});
}

// Records that name a project by text rather than by a foreign key.
void remove_loose_project_rows(db::Connection& tx, std::string_view project_id) {
    tx.query("DELETE FROM option_entries WHERE project_id = $1", {project_id});
    tx.query("DELETE FROM user_permission_grants WHERE project_id = $1", {project_id});
    tx.query("DELETE FROM permission_templates WHERE project_id = $1", {project_id});
}

} // namespace

void remove_file_record(db::Connection& tx, std::string_view organisation_id,
                        std::string_view file_id) {
    // The notes are written whether or not the delete finds a row, so the caller must already know
    // that the file belongs to this organisation.
    note(tx, organisation_id, file_id, "object");
    note(tx, organisation_id, thumbnail_key(file_id), "object");
    tx.query("DELETE FROM files WHERE id = $1 AND organisation_id = $2",
             {file_id, organisation_id});
}

void remove_project_records(db::Connection& tx, std::string_view project_id) {
    // Locked before its records are read, so that another transaction wanting this row waits until
    // the removal ends.
    db::lock_row(tx, "projects", project_id);
    // Revisions first: their foreign keys would otherwise hold the files' rows.
    tx.query("DELETE FROM document_revisions WHERE project_id = $1", {project_id});
    note_and_remove_files(tx, "project_id = $1", project_id);
    remove_loose_project_rows(tx, project_id);
    // Last, since the rows above refer to it. Tables not named here, such as project_users, are
    // left to go with this row.
    tx.query("DELETE FROM projects WHERE id = $1", {project_id});
}

void remove_organisation_records(db::Connection& tx, std::string_view organisation_id) {
    db::lock_row(tx, "organisations", organisation_id);
    // Ordered by id, so project rows are locked in the same order each time.
    for (const auto& row : tx.query(
             "SELECT id FROM projects WHERE organisation_id = $1 ORDER BY id", {organisation_id})) {
        remove_project_records(tx, row.text(0));
    }
    // The projects' own revisions are gone by now; this takes those that remain under the
    // organisation, again ahead of the files.
    tx.query("DELETE FROM document_revisions WHERE organisation_id = $1", {organisation_id});
    note_and_remove_files(tx, "organisation_id = $1", organisation_id);
    // Nobody is left pointing at it as their active or primary organisation.
    tx.query("UPDATE users SET active_organisation_id = NULL WHERE active_organisation_id = $1",
             {organisation_id});
    tx.query("UPDATE users SET primary_organisation_id = NULL WHERE primary_organisation_id = $1",
             {organisation_id});
    tx.query("DELETE FROM organisations WHERE id = $1", {organisation_id});
}

void finish_removals(App& app) {
    // Reads all outstanding notes, not just the caller's, so objects that failed earlier are tried
    // again.
    auto notes = app.database->query(
        "SELECT id, tenant, object_key, kind FROM stored_object_removals ORDER BY created_at, id");
    for (const auto& row : notes) {
        // Caught per note: one failure is logged, its note stays, and the loop goes on to the
        // next.
        try {
            if (row.text(3) == "upload") {
                app.store->discard_upload(row.text(2));
            } else {
                app.store->remove(row.text(1), row.text(2));
            }
            // The note goes after its object. A crash between the two repeats the removal on the
            // next pass, so the store has to accept an object that is already gone.
            app.database->query("DELETE FROM stored_object_removals WHERE id = $1", {row.text(0)});
        } catch (const std::exception& error) {
            log::error("could not remove stored object " + row.text(2) + ": " + error.what());
        }
    }
}

void crash_point([[maybe_unused]] std::string_view name) {
#ifndef NDEBUG
    // getenv gives null when the variable is unset, so `at` is tested before the comparison.
    if (const char* at = std::getenv("OSTREL_CRASH_AT"); at && name == at) {
        // _Exit runs no destructors or exit handlers, which makes this close to a real crash.
        std::_Exit(86);
    }
#endif
}

} // namespace ostrel::organisations
