// Logos and cover photos. Each is a stored file of the organisation, keyed by its kind, so a
// new cover photo never replaces the logo. Like profile photos they are shown only to people
// who share the organisation (or the project) with them, from an address that names a fresh
// random file id and stops working once the image is replaced or removed.
#include "accounts/image_kind.hpp"
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "core/multipart.hpp"
#include "core/storage.hpp"
#include "organisations/removals.hpp"
#include "organisations/routes.hpp"
#include "organisations/scope.hpp"

namespace ostrel::organisations {

namespace {

constexpr std::size_t image_limit = 10 * 1024 * 1024;
// The body may exceed the image limit by 64 KB to leave room for the multipart boundaries and
// headers. A file of exactly 10 MB can then still arrive, and one slightly over it gets the
// message of receive_image.
constexpr std::uint64_t image_body_limit = image_limit + 64 * 1024;

// Where an image belongs: an organisation, or one of its projects.
struct Owner {
    std::string organisation_id;
    // The empty text is stored and compared as a value in organisation_images, so one "project_id
    // = $2" condition serves both sorts of owner.
    std::string project_id; // "" for the organisation's own
};

// A missing type means "logo". Limiting the result to two words matters further on, where the kind
// becomes part of the address, the storage key and the file name.
std::optional<std::string> kind_of(const http::Request& request) {
    auto kind = request.query_or("type", "logo");
    if (kind == "logo" || kind == "photo") {
        return kind;
    }
    return std::nullopt;
}

// The last segment, such as "logo.png", has to match what serve() rebuilds from the stored kind
// and extension, or the address answers 404.
std::string image_url(const Owner& owner, std::string_view file_id, std::string_view kind,
                      std::string_view extension) {
    return "/api/images/" + owner.organisation_id + "/" + std::string(file_id) + "/" +
           std::string(kind) + "." + std::string(extension);
}

// The column the navigation frame reads the address from.
void set_address(db::Connection& tx, const Owner& owner, std::string_view kind,
                 const db::Value& url) {
    // A column name cannot be a bound parameter, so it is picked from two literals and the
    // request's own text never enters the SQL.
    std::string column = kind == "logo" ? "logo" : "photo";
    if (owner.project_id.empty()) {
        tx.query("UPDATE organisations SET " + column + " = $2 WHERE id = $1",
                 {owner.organisation_id, url});
    } else {
        tx.query("UPDATE projects SET " + column + " = $2 WHERE id = $1 AND organisation_id = $3",
                 {owner.project_id, url, owner.organisation_id});
    }
}

// Removes the current image of the kind, noting its object for removal.
void drop_current(db::Connection& tx, const Owner& owner, std::string_view kind) {
    // The file id has to be read before the row is deleted below, as that row is what links the
    // owner to the file. Callers run this inside their transaction, so a rollback brings the old
    // image back.
    auto current = tx.first("SELECT file_id FROM organisation_images WHERE organisation_id = $1 "
                            "AND project_id = $2 AND kind = $3",
                            {owner.organisation_id, owner.project_id, kind});
    if (current) {
        remove_file_record(tx, owner.organisation_id, current->text(0));
    }
    tx.query("DELETE FROM organisation_images WHERE organisation_id = $1 AND project_id = $2 AND "
             "kind = $3",
             {owner.organisation_id, owner.project_id, kind});
}

// The form's "file" field, which must be a PNG, WebP or JPEG image.
std::variant<std::string, http::Response> receive_image(const http::Request& request) {
    auto boundary = multipart_boundary(request.header("content-type").value_or(""));
    if (!boundary) {
        return fail(400, "Expected a multipart form body");
    }
    std::string bytes;
    bool in_file = false;
    bool seen = false;
    bool too_large = false;
    MultipartParser::Callbacks callbacks;
    callbacks.on_part_begin = [&](const PartHeaders& headers) {
        // Only the first part named "file" is taken; a later one with the same name is skipped
        // instead of being appended to the first.
        in_file = headers.name == "file" && !seen;
        seen = seen || in_file;
        return true;
    };
    callbacks.on_data = [&](std::string_view data) {
        if (in_file) {
            // The size is tested before the piece is added, so the buffer never grows beyond the
            // limit. The piece that would cross it is dropped whole and the callback returns
            // false.
            too_large = bytes.size() + data.size() > image_limit;
            bytes.append(data.substr(0, too_large ? 0 : data.size()));
        }
        return !too_large;
    };
    callbacks.on_part_end = [&] {
        in_file = false;
        return true;
    };
    MultipartParser parser(*boundary, callbacks);
    parser.feed(request.body);
    // Size is judged before completeness: a body given up midway may also look unfinished, and
    // would otherwise be answered with "Choose an image to upload".
    if (too_large) {
        return fail(413, "Images can be at most 10 MB");
    }
    // A truncated body, a form without a "file" part and an empty file end here alike.
    if (!parser.finished() || bytes.empty()) {
        return fail(400, "Choose an image to upload");
    }
    return bytes;
}

// Checks the kind, the body and the image type before it stores anything, so a refusal leaves
// nothing to undo. It then writes the bytes, swaps the records in one transaction and last of all
// clears away the replaced file.
http::Response upload(App& app, http::Request& request, const Owner& owner,
                      std::string_view user_id) {
    auto kind = kind_of(request);
    if (!kind) {
        return fail(400, "The image type must be logo or photo");
    }
    auto received = receive_image(request);
    if (auto* refusal = std::get_if<http::Response>(&received)) {
        return std::move(*refusal);
    }
    const auto& bytes = std::get<std::string>(received);
    // The type is judged from the bytes themselves, not from the content type or file name sent
    // with the part.
    auto image = accounts::image_kind(bytes);
    if (!image) {
        return fail(415, "Images must be PNG, WebP or JPEG");
    }
    // A new id for each upload gives the image a new address and leaves the stored bytes of the
    // old one untouched until the swap has been committed.
    auto file_id = crypto::random_id();
    auto writer = app.store->writer(owner.organisation_id, file_id);
    writer->write(bytes.data(), bytes.size());
    // The bytes are durable before any record names them.
    writer->commit();
    auto url = image_url(owner, file_id, *kind, image->extension);
    try {
        app.database->transaction([&](db::Connection& tx) {
            // The old image goes in the same transaction that adds the new one. If a later
            // statement fails, the owner keeps the previous image and its address.
            drop_current(tx, owner, *kind);
            // For a PNG logo with file id F this gives "images/logo-F.png" for an organisation and
            // "images/P/logo-F.png" for its project P.
            auto key = "images/" + (owner.project_id.empty() ? "" : owner.project_id + "/") +
                       *kind + "-" + file_id + "." + std::string(image->extension);
            tx.query("INSERT INTO files (id, organisation_id, project_id, storage_key, file_name, "
                     "content_type, size, uploaded_by, created_at) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                     {file_id, owner.organisation_id, owner.project_id, key,
                      *kind + "." + std::string(image->extension), std::string(image->content_type),
                      static_cast<std::int64_t>(bytes.size()), user_id, now_iso()});
            tx.query("INSERT INTO organisation_images (organisation_id, project_id, kind, file_id, "
                     "extension, content_type) VALUES ($1, $2, $3, $4, $5, $6)",
                     {owner.organisation_id, owner.project_id, *kind, file_id,
                      std::string(image->extension), std::string(image->content_type)});
            set_address(tx, owner, *kind, url);
        });
    } catch (...) {
        // The bytes were committed before the transaction began, so a rollback does not touch
        // them. They are removed by hand, since no record would name them.
        app.store->remove(owner.organisation_id, file_id);
        throw;
    }
    // Runs after the commit, so the replaced bytes are not dropped while a rollback could still
    // bring back the record that names them.
    finish_removals(app);
    return ok({{"imageUrl", url}, {"type", *kind}});
}

http::Response remove(App& app, http::Request& request, const Owner& owner) {
    auto kind = kind_of(request);
    if (!kind) {
        return fail(400, "The image type must be logo or photo");
    }
    // Removing an image that is not there succeeds too: the delete matches no row and the address
    // is set to null again.
    app.database->transaction([&](db::Connection& tx) {
        drop_current(tx, owner, *kind);
        set_address(tx, owner, *kind, nullptr);
    });
    finish_removals(app);
    return ok();
}

http::Response serve(App& app, http::Request& request, Access& access) {
    auto organisation_id = request.param("organisationId");
    auto file_id = request.param("fileId");
    auto row =
        app.database->first("SELECT kind, extension, content_type, project_id FROM "
                            "organisation_images WHERE organisation_id = $1 AND file_id = $2",
                            {organisation_id, file_id});
    // The name must be exactly the stored kind and extension, for example "photo.webp". The
    // Content-Disposition header below relies on this when it places the name between quotes.
    if (!row || request.param("name") != row->text(0) + "." + row->text(1)) {
        return fail(404, "Not found");
    }
    // Shown to the organisation's members; a project's image to the people of that project, the
    // organisation's own to the people of any project it owns or takes part in.
    bool shown = access.membership(organisation_id) != nullptr;
    if (!shown && !row->text(3).empty()) {
        shown = access.project(organisation_id, row->text(3)).has_value();
    } else if (!shown) {
        // The first half of the union finds projects the organisation takes part in, the second
        // half projects it owns. One row from either is enough.
        shown = app.database
                    ->first("SELECT 1 FROM project_users pu JOIN project_organisations po "
                            "ON po.project_id = pu.project_id WHERE pu.user_id = $1 "
                            "AND po.organisation_id = $2 UNION ALL SELECT 1 FROM project_users pu "
                            "JOIN projects p ON p.id = pu.project_id WHERE pu.user_id = $1 "
                            "AND p.organisation_id = $2",
                            {access.user().id, organisation_id})
                    .has_value();
    }
    // The same answer as for an unknown file, so a caller without access cannot tell whether the
    // image exists.
    if (!shown) {
        return fail(404, "Not found");
    }
    auto path = app.store->find(organisation_id, file_id);
    if (!path) {
        return fail(404, "Not found");
    }
    http::Response response;
    response.file = *path;
    response.set_header("Content-Type", row->text(2));
    response.set_header("Content-Disposition",
                        "inline; filename=\"" + request.param("name") + "\"");
    // Keeps browsers from guessing another type than the one stored at upload.
    response.set_header("X-Content-Type-Options", "nosniff");
    // The address changes with every new image, so what it names never changes.
    response.set_header("Cache-Control", "private, max-age=31536000, immutable");
    return response;
}

Owner organisation_owner(const Scope& scope) {
    return {scope.organisation_id, ""};
}

Owner project_owner(const Scope& scope) {
    // The organisation is the one recorded on the project, which set_address also matches in its
    // UPDATE.
    return {scope.project->organisation_id, scope.project->project_id};
}

} // namespace

void add_image_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    const auto organisation = in_organisation(query("organisationId")).writes();
    const auto project = in_project(Field{}, query("projectId")).for_host().writes();
    // Held by reference so that the body limit set below reaches the registered route and not a
    // copy of it.
    auto& organisation_upload =
        routes.add("POST", "/api/organisations/image", organisation, [&app](auto& r, Scope& s) {
            if (!administers_organisation(s.caller(), s.organisation_id)) {
                return not_administrator();
            }
            return upload(app, r, organisation_owner(s), s.caller().user().id);
        });
    organisation_upload.body_limit = image_body_limit;
    routes.add("DELETE", "/api/organisations/image", organisation, [&app](auto& r, Scope& s) {
        if (!administers_organisation(s.caller(), s.organisation_id)) {
            return not_administrator();
        }
        return remove(app, r, organisation_owner(s));
    });
    auto project_admin = [&app](Scope& s) {
        // The leased connection is a temporary that ends with this statement, so it is not still
        // held when upload() or remove() opens its transaction.
        return administers_project(*app.database->lease(), s.caller(), s.project->organisation_id,
                                   s.project->project_id);
    };
    auto& project_upload = routes.add(
        "POST", "/api/projects/image", project, [&app, project_admin](auto& r, Scope& s) {
            if (!project_admin(s)) {
                return not_administrator();
            }
            return upload(app, r, project_owner(s), s.caller().user().id);
        });
    project_upload.body_limit = image_body_limit;
    routes.add("DELETE", "/api/projects/image", project, [&app, project_admin](auto& r, Scope& s) {
        if (!project_admin(s)) {
            return not_administrator();
        }
        return remove(app, r, project_owner(s));
    });
    // Being signed in is all the route asks for; serve() decides who may see the image, because
    // that depends on whether it belongs to a project.
    routes.add("GET", "/api/images/{organisationId}/{fileId}/{name}", signed_in(),
               [&app](auto& r, Scope& s) { return serve(app, r, s.caller()); });
}

} // namespace ostrel::organisations
