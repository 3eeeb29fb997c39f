// Public links to a set of registered documents. The token is 32 random bytes and only its
// hash is stored, so the table cannot be used to open the links.
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "documents/handlers.hpp"
#include "documents/scope.hpp"

namespace ostrel::documents {

namespace {

std::optional<int> link_days(const json::object& fields) {
    auto days = field_integer(fields, "expirationDays", 0);
    if (days == 7 || days == 30) {
        return static_cast<int>(days);
    }
    return std::nullopt;
}

http::Response create_link(App& app, http::Request& request, Access& access) {
    auto fields = read_fields(request);
    auto days = link_days(fields);
    if (!days) {
        return refuse(400, "Links expire after 7 or 30 days");
    }
    auto ids = id_list(fields);
    if (ids.empty()) {
        return refuse(400, "Please select at least one document");
    }
    auto project_found = find_project(access, field_text(fields, "organisationId"),
                                      field_text(fields, "projectId"), Need::share);
    if (auto* refusal = std::get_if<http::Response>(&project_found)) {
        return std::move(*refusal);
    }
    const auto& project = std::get<ProjectAccess>(project_found);
    auto found = find_revisions(app, access, ids, Need::read);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    for (const auto& item : std::get<std::vector<Found>>(found)) {
        if (item.revision.project_id != project.project_id) {
            return refuse(404, "Document not found");
        }
    }
    auto token = crypto::random_token();
    auto expires_at = iso_after(std::chrono::hours(24 * *days));
    app.database->transaction([&](db::Connection& tx) {
        auto hash = crypto::hash_token(token);
        tx.query("INSERT INTO document_public_links (token_hash, organisation_id, project_id, "
                 "created_by, expires_at, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
                 {hash, project.organisation_id, project.project_id, access.user().id, expires_at,
                  now_iso()});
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

void add_link_routes(http::Router& router, App& app) {
    router.add("POST", "/api/documents/public-link", with(app, create_link));
}

} // namespace ostrel::documents
