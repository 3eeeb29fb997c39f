// The profile photo: upload, replace, remove, and the address it is shown from.
//
// Photos are shown in lists next to people's names, to the people who share an organisation or
// a project with their owner (the desktop client fetches them through its session, as it does
// every other backend file). Each photo is served from an address that names a fresh random
// object id and stops working as soon as the photo is replaced or removed.
#include "accounts/avatar.hpp"

#include "accounts/image_kind.hpp"
#include "accounts/photo_check.hpp"
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"
#include "core/log.hpp"
#include "core/multipart.hpp"
#include "core/sandbox.hpp"
#include "core/storage.hpp"

namespace ostrel::accounts {

namespace {

constexpr std::string_view avatar_tenant = "avatars";
constexpr std::size_t avatar_limit = 5 * 1024 * 1024;
// Room for the form's boundaries and part headers around the largest photo.
constexpr std::uint64_t avatar_body_limit = avatar_limit + 64 * 1024;

struct StoredAvatar {
    std::string object_id;
    std::string extension;
    std::string content_type;
};

std::string object_key(std::string_view user_id, const StoredAvatar& avatar) {
    return std::string(user_id) + "/" + avatar.object_id + "." + avatar.extension;
}

std::string avatar_url(std::string_view user_id, const StoredAvatar& avatar) {
    return "/api/avatars/" + std::string(user_id) + "/" + avatar.object_id + "/avatar." +
           avatar.extension;
}

std::optional<StoredAvatar> current_avatar(db::Connection& connection, std::string_view user_id) {
    auto row = connection.first(
        "SELECT object_id, extension, content_type FROM user_avatars WHERE user_id = $1",
        {user_id});
    if (!row) {
        return std::nullopt;
    }
    return StoredAvatar{row->text(0), row->text(1), row->text(2)};
}

struct ReceivedPhoto {
    std::string bytes;
    std::string declared_type;
    bool seen = false;
    bool too_large = false;
};

// The form's "file" field, held in memory: photos are small and their first bytes decide
// their type. Returns the refusal, if any.
std::optional<http::Response> receive_photo(const http::Request& request, ReceivedPhoto& photo) {
    auto boundary = multipart_boundary(request.header("content-type").value_or(""));
    if (!boundary) {
        return fail(400, "Expected a multipart form body");
    }
    bool in_file = false;
    MultipartParser parser(*boundary, {
                                          [&](const PartHeaders& headers) {
                                              in_file = headers.name == "file" && !photo.seen;
                                              if (in_file) {
                                                  photo.seen = true;
                                                  photo.declared_type =
                                                      http::lower(headers.content_type);
                                              }
                                              return true;
                                          },
                                          [&](std::string_view data) {
                                              if (!in_file) {
                                                  return true;
                                              }
                                              if (photo.bytes.size() + data.size() > avatar_limit) {
                                                  photo.too_large = true;
                                                  return false;
                                              }
                                              photo.bytes.append(data);
                                              return true;
                                          },
                                          [&] {
                                              in_file = false;
                                              return true;
                                          },
                                      });
    parser.feed(request.body);
    if (photo.too_large) {
        return fail(413, "Profile photos can be at most 5 MB");
    }
    if (!parser.finished()) {
        return fail(400, "Malformed upload");
    }
    if (!photo.seen || photo.bytes.empty()) {
        return fail(400, "Choose an image to upload");
    }
    return std::nullopt;
}

http::Response unsupported_photo() {
    return fail(415, "Profile photos must be PNG, WebP or JPEG images");
}

// A declared type may be missing or generic, but it may not claim something other than an image.
bool declared_type_acceptable(std::string_view declared) {
    for (std::string_view allowed : {"", "application/octet-stream", "image/png", "image/webp",
                                     "image/jpeg", "image/jpg", "image/pjpeg"}) {
        if (declared == allowed) {
            return true;
        }
    }
    return false;
}

// Replaces the user's photo record; answers the previous one, whose bytes the caller removes.
std::optional<StoredAvatar> swap_record(App& app, const std::string& user_id,
                                        const StoredAvatar& photo, std::size_t size) {
    return app.database->transaction([&](db::Connection& tx) {
        auto previous = current_avatar(tx, user_id);
        tx.query("DELETE FROM user_avatars WHERE user_id = $1", {user_id});
        tx.query("INSERT INTO user_avatars (user_id, object_id, extension, content_type, size, "
                 "created_at) VALUES ($1, $2, $3, $4, $5, $6)",
                 {user_id, photo.object_id, photo.extension, photo.content_type,
                  static_cast<std::int64_t>(size), now_iso()});
        tx.query("UPDATE users SET avatar_url = $2 WHERE id = $1",
                 {user_id, avatar_url(user_id, photo)});
        return previous;
    });
}

// Keeps a photo that the parse worker decoded; answers its address.
http::Response keep_photo(App& app, const std::string& user_id, const std::string& bytes,
                          const ImageKind& kind) {
    StoredAvatar photo{crypto::random_id(), std::string(kind.extension),
                       std::string(kind.content_type)};
    auto key = object_key(user_id, photo);
    auto writer = app.store->writer(avatar_tenant, key);
    writer->write(bytes.data(), bytes.size());
    // The bytes are durable before any record names them.
    writer->commit();
    std::optional<StoredAvatar> previous;
    try {
        previous = swap_record(app, user_id, photo, bytes.size());
    } catch (const db::UniqueViolation&) {
        app.store->remove(avatar_tenant, key);
        return fail(409, "Another profile photo upload is in progress");
    } catch (...) {
        app.store->remove(avatar_tenant, key);
        throw;
    }
    if (previous) {
        app.store->remove(avatar_tenant, object_key(user_id, *previous));
    }
    return ok({{"avatarUrl", avatar_url(user_id, photo)}});
}

http::Response refused_photo(const sandbox::Outcome& outcome) {
    if (outcome.error == sandbox::busy) {
        return fail(503, "The server is busy; try again shortly");
    }
    return fail(400, "This image cannot be used as a profile photo: " + outcome.error);
}

http::Response upload(App& app, http::Request& request, Access& access) {
    ReceivedPhoto received;
    if (auto refusal = receive_photo(request, received)) {
        return std::move(*refusal);
    }
    auto kind = image_kind(received.bytes);
    if (!kind || !declared_type_acceptable(received.declared_type)) {
        return unsupported_photo();
    }
    // Photos are shown to everyone who sees the user, so they are decoded once here, in a
    // parse worker, rather than by every viewer; no handler thread waits for it.
    auto bytes = std::make_shared<const std::string>(std::move(received.bytes));
    return http::deferred(
        [&app, user_id = access.user().id, bytes, kind = *kind](http::Finish finish) {
            app.parsers->submit(photo_check_job(*bytes, kind), [&app, user_id, bytes, kind,
                                                                finish](sandbox::Outcome outcome) {
                if (!outcome.ok) {
                    return finish(refused_photo(outcome));
                }
                try {
                    finish(keep_photo(app, user_id, *bytes, kind));
                } catch (const std::exception& e) {
                    log::error(std::string("keeping a profile photo failed: ") + e.what());
                    finish(fail(500, "Internal server error"));
                }
            });
        });
}

http::Response remove(App& app, http::Request&, Access& access) {
    const auto& user_id = access.user().id;
    auto previous = app.database->transaction([&](db::Connection& tx) {
        auto found = current_avatar(tx, user_id);
        tx.query("DELETE FROM user_avatars WHERE user_id = $1", {user_id});
        tx.query("UPDATE users SET avatar_url = NULL WHERE id = $1", {user_id});
        return found;
    });
    // Record first: a crash in between leaves unreferenced bytes, never a dangling address.
    if (previous) {
        app.store->remove(avatar_tenant, object_key(user_id, *previous));
    }
    return ok();
}

// The owner themself, or someone who shares an organisation or a project with them.
bool shares_with_owner(db::Connection& connection, std::string_view viewer_id,
                       std::string_view owner_id) {
    return viewer_id == owner_id ||
           connection
               .first("SELECT 1 FROM organisation_users a JOIN organisation_users b "
                      "ON b.organisation_id = a.organisation_id "
                      "WHERE a.user_id = $1 AND b.user_id = $2 "
                      "UNION ALL SELECT 1 FROM project_users a JOIN project_users b "
                      "ON b.project_id = a.project_id WHERE a.user_id = $1 AND b.user_id = $2",
                      {viewer_id, owner_id})
               .has_value();
}

http::Response serve(App& app, http::Request& request, Access& access) {
    auto user_id = request.param("userId");
    auto connection = app.database->lease();
    // A stranger's photo is answered like a missing one.
    if (!shares_with_owner(*connection, access.user().id, user_id)) {
        return fail(404, "Not found");
    }
    auto avatar = current_avatar(*connection, user_id);
    if (!avatar || avatar->object_id != request.param("objectId") ||
        request.param("name") != "avatar." + avatar->extension) {
        return fail(404, "Not found");
    }
    auto path = app.store->find(avatar_tenant, object_key(user_id, *avatar));
    if (!path) {
        return fail(404, "Not found");
    }
    http::Response response;
    response.file = *path;
    response.set_header("Content-Type", avatar->content_type);
    response.set_header("Content-Disposition",
                        "inline; filename=\"avatar." + avatar->extension + "\"");
    response.set_header("X-Content-Type-Options", "nosniff");
    // The address changes with every new photo, so what it names never changes.
    response.set_header("Cache-Control", "private, max-age=31536000, immutable");
    return response;
}

} // namespace

void remove_orphan_avatars(App& app, std::chrono::seconds age) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    auto cutoff = fs::file_time_type::clock::now() - age;
    for (const auto& user : fs::directory_iterator(
             app.config.data_dir / "objects" / std::string(avatar_tenant), ignored)) {
        auto user_id = user.path().filename().string();
        auto current = current_avatar(*app.database->lease(), user_id);
        for (const auto& photo : fs::directory_iterator(user.path(), ignored)) {
            auto name = photo.path().filename().string();
            bool named = current && name == current->object_id + "." + current->extension;
            if (!named && photo.last_write_time(ignored) < cutoff) {
                fs::remove(photo.path(), ignored);
            }
        }
    }
}

void add_avatar_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    auto& upload_route =
        routes.add("POST", "/api/settings/account/profile/avatar", signed_in(),
                   [&app](auto& r, Scope& s) { return upload(app, r, s.caller()); });
    upload_route.body_limit = avatar_body_limit;
    routes.add("DELETE", "/api/settings/account/profile/avatar", signed_in(),
               [&app](auto& r, Scope& s) { return remove(app, r, s.caller()); });
    // Shown only to people who share an organisation or a project with the owner. The address
    // is read from the owner's record; nothing in it is used as a path.
    routes.add("GET", "/api/avatars/{userId}/{objectId}/{name}", signed_in(),
               [&app](auto& r, Scope& s) { return serve(app, r, s.caller()); });
}

} // namespace ostrel::accounts
