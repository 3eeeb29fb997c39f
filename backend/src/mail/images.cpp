// Images pasted into a mail body: stored as the project's mail files, at most 5 MB, pictures
// only. The body then carries their address; who sees the mail may load them.
#include "core/crypto.hpp"
#include "core/storage.hpp"
#include "files/single_upload.hpp"
#include "mail/shared.hpp"
#include "mail/validation.hpp"

namespace ostrel::mail {

namespace {

// Room for the multipart framing around the largest image.
constexpr std::uint64_t framing = 64 * 1024;

// The whole string must match once lowercased: "image/PNG" passes, while a type with a parameter
// after it, such as "image/png; q=1", does not.
bool picture_type(std::string_view type) {
    for (std::string_view allowed : {"image/png", "image/jpeg", "image/gif", "image/webp"}) {
        if (http::lower(type) == allowed) {
            return true;
        }
    }
    return false;
}

// Leaves the storing to the shared upload, then judges the picture by the type and size on the
// file's record. A picture that fails has therefore been stored already and must be removed again.
http::Response store_image(App& app, http::Request& request, Scope& scope) {
    auto key = "mail-attachments/" + crypto::random_id() + ".image";
    // Replaces any key the caller sent. The record is looked up by this key below, so the upload
    // has to run with it.
    request.query["key"] = key;
    request.query.erase("contentType");
    auto stored = files::upload(app, request, scope);
    if (stored.status != 200) {
        return stored;
    }
    auto connection = app.database->lease();
    auto record =
        connection->first("SELECT id, organisation_id, file_name, content_type, size FROM files "
                          "WHERE storage_key = $1 AND organisation_id = $2",
                          {key, scope.organisation_id});
    if (!record) {
        return fail(500, "The image was not stored");
    }
    // An image of exactly the limit still passes.
    if (!picture_type(record->text(3)) || record->integer(4) > image_bytes_limit) {
        connection->query("DELETE FROM files WHERE id = $1", {record->text(0)});
        app.store->remove(record->text(1), record->text(0));
        return fail(400, record->integer(4) > image_bytes_limit
                             ? "Images may be at most 5 MB"
                             : "Only PNG, JPEG, GIF and WebP images can be pasted");
    }
    // The prefix "mail-attachments/" is 17 characters long, so substr leaves the random name. The
    // address must stay "/api/files/" plus the whole key, because may_read in routes.cpp searches
    // mail bodies for that text.
    return ok({{"url", "/api/files/mail-attachments/" + key.substr(17)},
               {"name", record->text(2)},
               {"key", key}});
}

} // namespace

void add_image_routes(Routes& routes) {
    auto& app = routes.app();
    auto& route = routes.add("POST", "/api/mail/images",
                             in_project(query("organisationId"), query("projectId"))
                                 .right("mail", {"can_send_mail"})
                                 .writes(),
                             with(app, store_image));
    route.body_mode = http::BodyMode::spool;
    route.body_limit = static_cast<std::uint64_t>(image_bytes_limit) + framing;
    // The capture copies the present precheck before the assignment replaces it, so access is
    // still decided first and the allowance is looked at only for callers who passed.
    route.precheck = [&app,
                      access = route.precheck](http::Request& r) -> std::optional<http::Response> {
        if (auto refused = access(r)) {
            return refused;
        }
        return files::check_allowance(app, r);
    };
}

} // namespace ostrel::mail
