// Creating register entries from uploaded files and changing their metadata.
#include "core/object_key.hpp"
#include "documents/handlers.hpp"
#include "documents/metadata.hpp"
#include "documents/options.hpp"
#include "documents/scope.hpp"
#include "documents/thumbnails.hpp"
#include "documents/views.hpp"

namespace ostrel::documents {

namespace {

// Callers may send a flag or a number: 1 asks for registration, while 0 leaves the entry
// provisional.
bool wants_registered(const json::object& fields) {
    return field_flag(fields, "registered") || field_integer(fields, "registered") == 1;
}

// Builds the entry in memory from the upload's files record; nothing is written yet. An unknown id
// and a file that belongs to no project both give nothing.
std::optional<Revision> uploaded_file(db::Connection& connection, std::string_view file_id) {
    auto row = connection.first("SELECT id, organisation_id, project_id, storage_key, file_name, "
                                "content_type, size FROM files WHERE id = $1",
                                {file_id});
    if (!row || row->text(2).empty()) {
        return std::nullopt;
    }
    Revision r;
    r.id = row->text(0);
    r.organisation_id = row->text(1);
    r.project_id = row->text(2);
    r.storage_key = row->text(3);
    r.file_name = row->text(4);
    r.content_type = row->text(5);
    r.size = row->integer(6);
    return r;
}

std::optional<std::string> member_organisation_user(db::Connection& connection,
                                                    const ProjectAccess& project) {
    auto row = connection.first("SELECT organisation_user_id FROM project_users WHERE id = $1",
                                {project.project_user_id});
    // A missing membership row and a row without an organisation user come out the same, and
    // created_reply then sends null.
    return row ? row->optional_text(0) : std::nullopt;
}

// The new entry's starting values; the request's metadata is applied over them.
void fill_defaults(db::Connection& connection, Revision& r, const ProjectAccess& project,
                   const std::string& user_id) {
    // Built from the file's id, so two new entries never start with the same number: id "42" gives
    // "DOC-42".
    r.document_number = "DOC-" + r.id;
    r.title = r.file_name;
    r.created_by = user_id;
    r.author_organisation_id = project.member_organisation_id;
    r.uploader_organisation_id = project.member_organisation_id;
    r.author_organisation_user_id = member_organisation_user(connection, project);
}

// Both ids in the reply are equal because an entry takes over the id of its file. A first request
// and a retry are answered through here alike.
json::object created_reply(const Revision& r) {
    return {
        {"type", "success"},
        {"message", "Document created successfully"},
        {"data", json::object{{"registerId", r.id},
                              {"documentId", r.id},
                              {"organisationUserId", nullable(r.author_organisation_user_id)}}}};
}

// Finds the upload, answers a retry, checks the metadata and only then writes, so each refusal
// ahead of the transaction leaves the database as it was.
http::Response create(App& app, http::Request&, Scope& scope,
                      const std::shared_ptr<Thumbnails>& thumbnails) {
    const auto& fields = scope.fields;
    Access& access = scope.caller();
    auto connection = app.database->lease();
    auto file = uploaded_file(*connection, field_text(fields, "documentId"));
    auto organisation_id = field_text(fields, "organisationId");
    const ProjectAccess* found = file ? scope.project_of(file->project_id) : nullptr;
    // An unknown file, a project outside the caller's scope and a mismatched organisation share
    // one reply, which doesn't tell the caller which it was. Leaving organisationId out is
    // accepted.
    if (!found || (!organisation_id.empty() && organisation_id != file->organisation_id)) {
        return refuse(404, "Document not found");
    }
    const auto& project = *found;
    // A retried request finds its own entry made: it is answered as the first one was.
    if (auto made = load_revision(*connection, file->id)) {
        // Only the user who made the entry gets the success reply again; for anyone else the file
        // is taken.
        if (made->created_by != access.user().id) {
            return refuse(409, "This file already has a register entry");
        }
        return ok(created_reply(*made));
    }
    if (key_kind(file->storage_key) != "documents") {
        return refuse(400, "Only document uploads can be registered");
    }
    auto change = read_change(fields, Blank::keeps);
    auto discipline = field_text(fields, "discipline");
    // A discipline id wins over a name. The name is looked up only when no id came, within the
    // file's own organisation and project.
    if (!change.discipline_id && !discipline.empty()) {
        change.discipline_id = option_named(*connection, discipline, file->organisation_id,
                                            file->project_id, OptionKind::discipline);
    }
    // Must come before check_change, which is given the entry with its starting values filled in.
    fill_defaults(*connection, *file, project, access.user().id);
    if (auto refusal = check_change(*connection, *file, change)) {
        return std::move(*refusal);
    }
    try {
        // Insert, metadata and registration share one transaction, so an entry doesn't appear
        // without its metadata.
        app.database->transaction([&](db::Connection& tx) {
            insert_revision(tx, *file);
            apply_change(tx, file->id, change);
            if (wants_registered(fields)) {
                // Loaded again through `tx`, since `file` still holds the starting values and not
                // the change just applied.
                register_revision(tx, *load_revision(tx, file->id));
            }
        });
    } catch (const db::UniqueViolation&) {
        // A concurrent retry made it first.
        auto made = load_revision(*connection, file->id);
        // The same rule as for a retry found earlier: the maker is answered with success, others
        // with 409.
        if (!made || made->created_by != access.user().id) {
            return refuse(409, "This file already has a register entry");
        }
        return ok(created_reply(*made));
    }
    // Asked for after the transaction, when the entry can be seen by other connections. Retries
    // return before this and don't ask again.
    thumbnails->request(file->id);
    return ok(created_reply(*file));
}

// Checks and writes one change inside its own transaction; the refusal, if any.
std::optional<http::Response> change_one(App& app, Scope& scope, std::string_view id,
                                         MetadataChange change) {
    // Access is settled before the transaction opens, so a caller without the right to edit costs
    // no transaction.
    auto found = find_revision(app, scope, id, Act::edit);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& revision = std::get<Found>(found).revision;
    // The return type is spelled out because the two returns differ in type: a refusal or nullopt.
    // A refusal leaves before apply_change, so nothing is written.
    return app.database->transaction([&](db::Connection& tx) -> std::optional<http::Response> {
        if (auto refusal = check_change(tx, revision, change)) {
            return refusal;
        }
        apply_change(tx, revision.id, change);
        return std::nullopt;
    });
}

// The form sends its fields with Blank::clears, where creating, grid and bulk saves use
// Blank::keeps: here an emptied field is a change of its own.
http::Response edit(App& app, http::Request&, Scope& scope) {
    const auto& fields = scope.fields;
    auto id = field_text(fields, "id");
    if (auto refusal = change_one(app, scope, id, read_change(fields, Blank::clears))) {
        return std::move(*refusal);
    }
    // Read back after the write, so the form shows what was stored and not what was sent.
    auto revision = load_revision(*app.database->lease(), id);
    return ok({{"type", "success"},
               {"message", "Document updated successfully"},
               {"data", form_data(*revision)}});
}

http::Response update_fields(App& app, http::Request& request, Scope& scope) {
    const auto& fields = scope.fields;
    // Only these three ids are taken from the request; other fields in the body have no effect on
    // this route.
    MetadataChange change;
    change.type_id = optional_text(fields, "typeId");
    change.status_id = optional_text(fields, "statusId");
    change.discipline_id = optional_text(fields, "disciplineId");
    if (auto refusal = change_one(app, scope, request.param("id"), change)) {
        return std::move(*refusal);
    }
    return ok({{"type", "success"}, {"message", "Document updated successfully"}});
}

// The grid sends a list of rows; each is saved on its own, so one bad row fails alone.
json::array grid_rows(const json::value& parsed) {
    if (parsed.is_array()) {
        return parsed.as_array();
    }
    if (parsed.is_object()) {
        // The first name that holds an array wins, even an empty one: with "updates" and "rows"
        // both present, "rows" is ignored. A body of any other shape yields no rows, which
        // grid_save refuses.
        for (auto name : {"documents", "updates", "rows"}) {
            auto it = parsed.as_object().find(name);
            if (it != parsed.as_object().end() && it->value().is_array()) {
                return it->value().as_array();
            }
        }
    }
    return {};
}

ostrel::Need grid_need() {
    // Starts from the usual need for editing and replaces only how ids are found, because here
    // they sit inside the rows and not in one field.
    auto need = revision_need(Act::edit, Field{});
    need.read_ids = [](const json::value& body) {
        std::vector<std::string> ids;
        for (const auto& row : grid_rows(body)) {
            const auto* fields = row.if_object();
            auto id = fields ? field_text(*fields, "id") : std::string();
            // Repeated ids are listed once and rows without an id are passed over. Those rows are
            // not lost: grid_save reads the body itself and reports them as failed.
            if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) {
                ids.push_back(std::move(id));
            }
        }
        return ids;
    };
    need.any_record = true;
    return need;
}

http::Response grid_save(App& app, http::Request& request, Scope& scope) {
    // Reads the body anew and not scope.fields, since the grid may send a bare array. It must go
    // through grid_rows, as grid_need does, so that the rows checked are the rows saved.
    auto rows = grid_rows(read_json_body(request));
    if (rows.empty()) {
        return refuse(400, "No documents to save");
    }
    json::array failed_ids;
    json::object errors;
    // Zero until a row is refused; only the first status is kept.
    int first_refusal = 0;
    for (const auto& row : rows) {
        const auto* fields = row.if_object();
        auto id = fields ? field_text(*fields, "id") : std::string();
        // A row that isn't an object never reaches change_one; it fails with 400 under an empty
        // id.
        auto refusal = fields ? change_one(app, scope, id, read_change(*fields, Blank::keeps))
                              : std::optional<http::Response>(refuse(400, "Malformed row"));
        if (refusal) {
            first_refusal = first_refusal ? first_refusal : refusal->status;
            failed_ids.push_back(json::string(id));
            // The reason is taken back out of the refusal's body, so this relies on refusals being
            // JSON objects with an "error" member.
            auto reply = json::parse(refusal->body).as_object();
            errors[id] = reply["error"];
        }
    }
    // Counted before failed_ids is moved into the details below. There is one entry per failed
    // row, so total minus failed is right even when an id repeats.
    auto failed = static_cast<std::int64_t>(failed_ids.size());
    auto total = static_cast<std::int64_t>(rows.size());
    json::object details{{"total", total},
                         {"succeeded", total - failed},
                         {"failed", failed},
                         {"failedIds", std::move(failed_ids)},
                         {"errors", std::move(errors)}};
    if (failed == total) {
        // Nothing saved: the status of the first refusal (404 for a row of another tenant).
        return json_reply(first_refusal, json::object{{"success", false},
                                                      {"type", "error"},
                                                      {"error", "Failed to save documents"},
                                                      {"message", "Failed to save documents"},
                                                      {"details", std::move(details)}});
    }
    // With one of three rows refused the reply is a normal one of type "partial", saying "Saved 2
    // of 3 documents"; the caller has to read the type or the details to notice.
    if (failed > 0) {
        return ok({{"type", "partial"},
                   {"message", "Saved " + std::to_string(total - failed) + " of " +
                                   std::to_string(total) + " documents"},
                   {"details", std::move(details)}});
    }
    return ok({{"type", "success"},
               {"message", std::to_string(total) + (total == 1 ? " document" : " documents") +
                               " saved successfully"},
               {"details", std::move(details)}});
}

// All or nothing, unlike the grid: a single refusal ends the request before any document is
// changed.
http::Response bulk_update(App& app, http::Request&, Scope& scope) {
    const auto& fields = scope.fields;
    const auto& ids = scope.ids;
    if (ids.empty()) {
        return refuse(400, "Please select at least one document");
    }
    auto found = find_revisions(app, scope, Act::edit);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    auto change = read_change(fields, Blank::keeps);
    change.document_number.reset(); // a number is one document's own, never set in bulk
    const auto& items = std::get<std::vector<Found>>(found);
    // One copy per document, so whatever check_change does to a change while checking one document
    // can't reach the next.
    std::vector<MetadataChange> changes(items.size(), change);
    {
        // The inner block ends this lease before the transaction starts, so the request doesn't
        // hold a connection it no longer needs.
        auto connection = app.database->lease();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (auto refusal = check_change(*connection, items[i].revision, changes[i])) {
                return std::move(*refusal);
            }
        }
    }
    // Runs only once each change has passed its check, and writes them together.
    app.database->transaction([&](db::Connection& tx) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            apply_change(tx, items[i].revision.id, changes[i]);
        }
    });
    return ok(
        {{"type", "success"},
         {"message", std::to_string(ids.size()) + (ids.size() == 1 ? " document" : " documents") +
                         " updated successfully"}});
}

} // namespace

void add_edit_routes(http::Router& router, App& app, std::shared_ptr<Thumbnails> thumbnails) {
    Routes routes(router, app);
    // There is no revision to look up yet when an entry is created, so the right to upload is
    // checked against the place of the file itself.
    auto file_at =
        at_records(body("documentId"), [](db::Connection& c, const std::vector<std::string>& ids) {
            std::vector<Location> out;
            if (auto row = c.first("SELECT organisation_id, project_id FROM files WHERE id = $1 "
                                   "AND project_id <> ''",
                                   {ids.front()})) {
                // A file without a project adds no location, and the route then answers as for a
                // file that doesn't exist.
                out.push_back({row->text(0), row->text(1), ""});
            }
            return out;
        });
    routes.add(
        "POST", "/api/documents/register/create",
        file_at.right("documents", {"can_upload_documents"}).missing_as("Document not found"),
        with(app, [thumbnails](App& a, http::Request& r, Scope& s) {
            // The lambda holds its own shared_ptr, which keeps the thumbnails object alive as long
            // as the route.
            return create(a, r, s, thumbnails);
        }));
    routes.add("POST", "/api/documents/register", revision_need(Act::edit, body("id")),
               with(app, edit));
    // Rows of several projects may be saved at once; each is checked against its own.
    routes.add("POST", "/api/documents/register-gridview", grid_need(), with(app, grid_save));
    routes.add("POST", "/api/documents/bulk-update", revision_need(Act::edit, body("documentIds")),
               with(app, bulk_update));
    routes.add("PATCH", "/api/documents/{id}/update-fields", revision_need(Act::edit, path("id")),
               with(app, update_fields));
}

} // namespace ostrel::documents
