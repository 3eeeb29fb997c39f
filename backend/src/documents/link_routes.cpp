// Public links to a set of registered documents. The token is 32 random bytes and only its
// hash is stored, so the table cannot be used to open the links.
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "documents/handlers.hpp"
#include "documents/scope.hpp"

namespace ostrel::documents {

namespace {

// Only these two periods pass; this is not a range, so 8 or 29 is refused too. The fallback of 0
// is neither of them, so a missing field is refused like a wrong one.
std::optional<int> link_days(const json::object& fields) {
    auto days = field_integer(fields, "expirationDays", 0);
    if (days == 7 || days == 30) {
        return static_cast<int>(days);
    }
    return std::nullopt;
}

// All checks come before the token is made and the transaction opened, so a refused request writes
// nothing.
http::Response create_link(App& app, http::Request&, Scope& scope) {
    const auto& fields = scope.fields;
    auto days = link_days(fields);
    if (!days) {
        return refuse(400, "Links expire after 7 or 30 days");
    }
    const auto& ids = scope.ids;
    if (ids.empty()) {
        return refuse(400, "Please select at least one document");
    }
    // An unknown project and one that belongs to another organisation get the same answer, so the
    // reply does not tell them apart.
    const auto* project = scope.project_of(field_text(fields, "projectId"));
    if (!project || project->organisation_id != field_text(fields, "organisationId")) {
        return refuse(404, "Project not found");
    }
    auto found = find_revisions(app, scope, Act::share);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    // A link belongs to one project, so a document the caller may share but from another project
    // fails the whole request, worded as if it did not exist.
    for (const auto& item : std::get<std::vector<Found>>(found)) {
        if (item.revision.project_id != project->project_id) {
            return refuse(404, "Document not found");
        }
    }
    // The plain token leaves only in the reply below. It cannot be read back from the table later,
    // so a lost link has to be made anew.
    auto token = crypto::random_token();
    auto expires_at = iso_after(std::chrono::hours(24 * *days));
    // The link and its items are written in one transaction, so a failure part way does not leave
    // a link with some of its documents.
    app.database->transaction([&](db::Connection& tx) {
        auto hash = crypto::hash_token(token);
        tx.query("INSERT INTO document_public_links (token_hash, organisation_id, project_id, "
                 "created_by, expires_at, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
                 {hash, project->organisation_id, project->project_id, scope.caller().user().id,
                  expires_at, now_iso()});
        // The position, counted from 0, keeps the order in which the documents were selected.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            tx.query("INSERT INTO document_public_link_items (token_hash, document_id, position) "
                     "VALUES ($1, $2, $3)",
                     {hash, ids[i], static_cast<std::int64_t>(i)});
        }
    });
    return ok({{"data", json::object{{"token", token},
                                     {"expiresAt", expires_at},
                                     {"documentCount", ids.size()}}}});
}

} // namespace

// The route asks for the share right on the ids in the body, and create_link passes the same act
// to find_revisions, so the two must change together.
void add_link_routes(http::Router& router, App& app) {
    Routes(router, app)
        .add("POST", "/api/documents/public-link", revision_need(Act::share, body("documentIds")),
             with(app, create_link));
}

} // namespace ostrel::documents
