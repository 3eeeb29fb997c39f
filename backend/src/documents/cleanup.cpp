/*
 * Deletes provisional revisions older than a given age, with their file. One query lists the
 * candidates, then each is checked again and deleted in a transaction of its own, so a pass cut
 * short keeps the work already done. Stored bytes and the thumbnail go only after a transaction
 * that reported a removal.
 */
#include "documents/cleanup.hpp"

#include "app.hpp"
#include "core/log.hpp"
#include "core/object_key.hpp"
#include "core/storage.hpp"
#include "documents/revisions.hpp"
#include "files/cleanup.hpp"

namespace ostrel::documents {

void remove_stale_provisional(App& app, std::chrono::seconds age) {
    auto rows = app.database->query("SELECT id, organisation_id FROM document_revisions "
                                    "WHERE state = 'provisional' AND created_at < $1",
                                    {files::cutoff_time(age)});
    for (const auto& row : rows) {
        auto id = row.text(0);
        auto organisation_id = row.text(1);
        bool removed = app.database->transaction([&](db::Connection& tx) {
            // Read again inside the transaction: it may have been registered meanwhile.
            auto current = load_revision(tx, id);
            // A revision that is gone, has left the provisional state or for which has_mail holds
            // is left alone, and its bytes with it.
            if (!current || current->state != "provisional" || has_mail(tx, id)) {
                return false;
            }
            delete_revision(tx, *current);
            tx.query("DELETE FROM files WHERE id = $1 AND organisation_id = $2",
                     {id, organisation_id});
            return true;
        });
        // Records first, as everywhere: a crash here leaves bytes the next pass removes.
        if (removed) {
            app.store->remove(organisation_id, id);
            app.store->remove(organisation_id, thumbnail_key(id));
            log::info("removed provisional document " + id);
        }
    }
}

} // namespace ostrel::documents
