// Moving revisions between the temporary list and the register, marking them obsolete, and
// deleting them.
#include "core/storage.hpp"
#include "documents/handlers.hpp"
#include "documents/scope.hpp"
#include "documents/thumbnails.hpp"

namespace ostrel::documents {

namespace {

std::string counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

using Step = void (*)(db::Connection&, const Revision&);

// Loads every listed revision the caller may edit, then runs `step` on each in one
// transaction, reading each revision again inside it.
std::optional<http::Response> for_each_listed(App& app, http::Request& request, Access& access,
                                              Step step, std::size_t& count) {
    auto ids = id_list(read_fields(request));
    if (ids.empty()) {
        return refuse(400, "Please select at least one document");
    }
    auto found = find_revisions(app, access, ids, Need::edit);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    app.database->transaction([&](db::Connection& tx) {
        for (const auto& id : ids) {
            if (auto current = load_revision(tx, id)) {
                step(tx, *current);
            }
        }
    });
    count = ids.size();
    return std::nullopt;
}

http::Response register_listed(App& app, http::Request& request, Access& access) {
    std::size_t count = 0;
    if (auto refusal = for_each_listed(app, request, access, register_revision, count)) {
        return std::move(*refusal);
    }
    return ok({{"type", "success"},
               {"message", "Documents registered successfully"},
               {"data", json::object{{"registered", count}}}});
}

http::Response park_listed(App& app, http::Request& request, Access& access) {
    std::size_t count = 0;
    if (auto refusal = for_each_listed(app, request, access, park_revision, count)) {
        return std::move(*refusal);
    }
    return ok({{"type", "success"}, {"message", "Documents saved in temporary files"}});
}

http::Response obsolete_listed(App& app, http::Request& request, Access& access) {
    std::size_t count = 0;
    auto step = [](db::Connection& tx, const Revision& r) { mark_obsolete(tx, r.id); };
    if (auto refusal = for_each_listed(app, request, access, step, count)) {
        return std::move(*refusal);
    }
    return ok(
        {{"type", "success"}, {"message", counted(count, "document") + " marked as obsolete"}});
}

http::Response remove(App& app, http::Request& request, Access& access,
                      const std::shared_ptr<Thumbnails>& thumbnails) {
    auto found = find_revision(app, access, request.param("id"), Need::remove);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& revision = std::get<Found>(found).revision;
    bool deleted = app.database->transaction([&](db::Connection& tx) {
        if (has_mail(tx, revision.id)) {
            return false;
        }
        delete_revision(tx, revision.id);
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
    thumbnails->forget(revision.organisation_id, revision.id);
    return ok({{"message", "Document deleted successfully"}});
}

} // namespace

void add_state_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails) {
    router.add("POST", "/api/documents/register-status", with(app, register_listed));
    router.add("POST", "/api/documents/temp-status", with(app, park_listed));
    router.add("POST", "/api/documents/mark-obsolete", with(app, obsolete_listed));
    router.add("DELETE", "/api/documents/{id}",
               with(app, [thumbnails](App& a, http::Request& r, Access& x) {
                   return remove(a, r, x, thumbnails);
               }));
}

} // namespace ostrel::documents
