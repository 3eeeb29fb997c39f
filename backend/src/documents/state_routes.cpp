// Moving revisions between the temporary list and the register, marking them obsolete, and
// deleting them.
#include "core/storage.hpp"
#include "documents/handlers.hpp"
#include "documents/scope.hpp"
#include "documents/thumbnails.hpp"

namespace ostrel::documents {

namespace {

// Adds a plain "s" for every count but one: 1 gives "1 document", while 0 and 3 give "0 documents"
// and "3 documents".
std::string counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

using Step = void (*)(db::Connection&, const Revision&);

// Loads every listed revision the caller may edit, then runs `step` on each in one
// transaction, reading each revision again inside it.
std::optional<http::Response> for_each_listed(App& app, Scope& scope, Step step,
                                              std::size_t& count) {
    const auto& ids = scope.ids;
    // Refused here because the loops below would accept an empty list and report success for
    // having done nothing.
    if (ids.empty()) {
        return refuse(400, "Please select at least one document");
    }
    // Every revision is checked before the first write, so one that is refused leaves the whole
    // list unchanged.
    auto found = find_revisions(app, scope, Act::edit);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    app.database->transaction([&](db::Connection& tx) {
        for (const auto& id : ids) {
            // Reads the row anew because it may have changed or gone since the check above. One
            // that is gone is skipped, and an id listed twice meets the state its first step left.
            if (auto current = load_revision(tx, id)) {
                step(tx, *current);
            }
        }
    });
    // Set only on success; the handlers look at it after ruling out a refusal.
    count = ids.size();
    return std::nullopt;
}

http::Response register_listed(App& app, http::Request&, Scope& scope) {
    std::size_t count = 0;
    if (auto refusal = for_each_listed(app, scope, register_revision, count)) {
        return std::move(*refusal);
    }
    return ok({{"type", "success"},
               {"message", "Documents registered successfully"},
               {"data", json::object{{"registered", count}}}});
}

http::Response park_listed(App& app, http::Request&, Scope& scope) {
    std::size_t count = 0;
    if (auto refusal = for_each_listed(app, scope, park_revision, count)) {
        return std::move(*refusal);
    }
    return ok({{"type", "success"}, {"message", "Documents saved in temporary files"}});
}

http::Response obsolete_listed(App& app, http::Request&, Scope& scope) {
    std::size_t count = 0;
    // Adapts `mark_obsolete`, which takes an id, to the shape of a step. It must capture nothing,
    // or it would no longer convert to the function pointer.
    auto step = [](db::Connection& tx, const Revision& r) { mark_obsolete(tx, r.id); };
    if (auto refusal = for_each_listed(app, scope, step, count)) {
        return std::move(*refusal);
    }
    return ok(
        {{"type", "success"}, {"message", counted(count, "document") + " marked as obsolete"}});
}

// A revision deleted before (the upload screen removes its file first, which takes the
// revision with it): success again for whoever may delete there.
std::optional<http::Response> deleted_before(App& app, Scope& scope, std::string_view id) {
    auto row = app.database->first(
        "SELECT project_id, created_by, state FROM deleted_document_revisions WHERE id = $1", {id});
    // No deleted record, or no access to its project, leaves this null. The empty result then
    // sends the caller on to the ordinary path, which answers for live and unknown ids.
    const ProjectAccess* project = row ? scope.project_of(row->text(0)) : nullptr;
    if (!project) {
        return std::nullopt;
    }
    // The same test as for a live row, made on the creator and state kept with the deleted record.
    // A row deleted while registered therefore counts as nobody's own.
    bool own = row->text(1) == scope.caller().user().id && row->text(2) != "registered";
    if (!own && !scope.caller().may(*project, "documents", "can_delete_documents")) {
        return refuse(404, "Document not found");
    }
    return ok({{"message", "Document deleted successfully"}});
}

// Deletes a revision with its file row, stored bytes and thumbnails. Repeating the call is
// harmless: the second time it is answered from the deleted record.
http::Response remove(App& app, http::Request& request, Scope& scope,
                      const std::shared_ptr<Thumbnails>& thumbnails) {
    // Has to come before the lookup below, which would answer 404 for a revision that is already
    // deleted.
    if (auto again = deleted_before(app, scope, request.param("id"))) {
        return std::move(*again);
    }
    auto found = find_revision(app, scope, request.param("id"), Act::remove);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    // Refers into `found`, which therefore has to stay untouched until the last use of `revision`
    // below.
    const auto& revision = std::get<Found>(found).revision;
    bool deleted = app.database->transaction([&](db::Connection& tx) {
        // Checked inside the transaction, next to the deletion it guards. Returning false leaves
        // before anything is written and becomes the 409 below.
        if (has_mail(tx, revision.id)) {
            return false;
        }
        delete_revision(tx, revision);
        // The file row shares its id with the revision and goes in the same transaction, so
        // neither record is left without the other.
        tx.query("DELETE FROM files WHERE id = $1 AND organisation_id = $2",
                 {revision.id, revision.organisation_id});
        return true;
    });
    if (!deleted) {
        return refuse(409, "Cannot delete a document that has been issued in mail transmittals");
    }
    // Records first: a crash between the steps leaves unreferenced bytes, never a record
    // that points at nothing.
    app.store->remove(revision.organisation_id, revision.id);
    // Cached pictures are found by organisation and id, the same pair as the bytes, and would
    // otherwise outlast the document.
    thumbnails->forget(revision.organisation_id, revision.id);
    return ok({{"message", "Document deleted successfully"}});
}

} // namespace

void add_state_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails) {
    Routes routes(router, app);
    // One declaration serves all three list routes, so they ask for the same rights and read the
    // ids from the same body field.
    const auto listed = revision_need(Act::edit, body("documentIds"));
    routes.add("POST", "/api/documents/register-status", listed, with(app, register_listed));
    routes.add("POST", "/api/documents/temp-status", listed, with(app, park_listed));
    routes.add("POST", "/api/documents/mark-obsolete", listed, with(app, obsolete_listed));
    // The lookup behind this declaration also places deleted ids, which lets a repeated DELETE
    // reach the handler.
    routes.add("DELETE", "/api/documents/{id}", revision_need(Act::remove, path("id")),
               with(app, [thumbnails](App& a, http::Request& r, Scope& s) {
                   // The lambda holds its own copy of the shared pointer, so the thumbnails live
                   // as long as the route does.
                   return remove(a, r, s, thumbnails);
               }));
}

} // namespace ostrel::documents
