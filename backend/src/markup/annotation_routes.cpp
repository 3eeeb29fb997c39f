// Markup on one document revision. Everyone who may read the revision may mark it up: the
// viewer offers its tools to every reader, so drawing needs no right beyond `documents`.
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "documents/scope.hpp"
#include "markup/annotations.hpp"
#include "markup/handlers.hpp"

namespace ostrel::markup {

namespace {

using documents::Act;
using documents::Found;

// Ample for the largest annotationData with a long text and the JSON around them.
constexpr std::uint64_t annotation_body_limit = 64 * 1024;
// Pages count from 1, so create takes pageNumber 1 to 100000 and answers 0 with a 400.
constexpr std::int64_t max_page_number = 100'000;
constexpr std::size_t color_limit = 64;

// Used both for an id that doesn't exist and for one that lies on another document, so the reply
// doesn't tell the two apart.
http::Response annotation_not_found() {
    return documents::refuse(404, "Annotation not found");
}

// The revision of the path's id, when the caller may read it.
std::variant<Found, http::Response> revision_of(App& app, http::Request& request, Scope& scope) {
    // The handlers call this first and return the Response unchanged when there is one, so nothing
    // about the annotations is looked up for a revision the caller can't read.
    return documents::find_revision(app, scope, request.param("id"), Act::read);
}

http::Response list(App& app, http::Request& request, Scope& scope) {
    auto found = revision_of(app, request, scope);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    json::array data;
    for (const auto& a : annotations_of(*app.database->lease(), request.param("id"))) {
        data.push_back(to_json(a));
    }
    return ok({{"data", std::move(data)}});
}

http::Response create(App& app, http::Request& request, Scope& scope) {
    auto found = revision_of(app, request, scope);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    // A reference into found, which therefore has to stay alive and unmoved until the insert has
    // run.
    const auto& revision = std::get<Found>(found).revision;
    const auto& fields = scope.fields;
    Annotation a;
    // Every field is read and checked before the transaction opens, so a refused body leaves no
    // row behind.
    a.annotation_type = field_text(fields, "annotationType", 32);
    if (!known_type(a.annotation_type)) {
        return fail(400, "Unknown annotationType");
    }
    // An empty result means the member is absent, which only create treats as an error. A wrong
    // type or size doesn't return here: it throws its own 400.
    auto data = read_annotation_data(fields);
    if (!data) {
        return fail(400, "annotationData is required");
    }
    a.annotation_data = std::move(*data);
    a.page_number = field_integer(fields, "pageNumber", 1, 1, max_page_number);
    a.content = field_text(fields, "content");
    a.color = field_text(fields, "color", color_limit);
    a.opacity = field_integer(fields, "opacity", 100, 0, 100);
    a.id = crypto::random_id();
    a.document_id = revision.id;
    // Creation counts as the first modification. That is why the insert can bind $11 and $12 twice
    // each, filling 14 columns from 12 values.
    a.created_by = a.modified_by = scope.caller().user().id;
    a.created_at = a.modified_at = now_iso();
    app.database->transaction([&](db::Connection& tx) {
        // The organisation and project come from the revision that was found, not from the
        // request, so a client can't file a row under another project.
        tx.query("INSERT INTO document_annotations (id, organisation_id, project_id, document_id, "
                 "annotation_type, page_number, annotation_data, content, color, opacity, "
                 "created_by, modified_by, created_at, modified_at) VALUES ($1, $2, $3, $4, $5, "
                 "$6, $7, $8, $9, $10, $11, $11, $12, $12)",
                 {a.id, revision.organisation_id, revision.project_id, a.document_id,
                  a.annotation_type, a.page_number, a.annotation_data, a.content, a.color,
                  a.opacity, a.created_by, a.created_at});
    });
    return ok({{"data", to_json(a)}});
}

// A partial change: members missing from the body keep their stored values. The type and the page
// aren't read here, so sending them changes nothing.
http::Response update(App& app, http::Request& request, Scope& scope) {
    auto found = revision_of(app, request, scope);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& fields = scope.fields;
    auto data = read_annotation_data(fields);
    auto content = optional_text(fields, "content");
    auto color = optional_text(fields, "color", color_limit);
    std::optional<std::int64_t> opacity;
    // Kept optional so that an absent opacity differs from 0. The later test asks whether a value
    // is present, so an explicit 0 is stored.
    if (fields.contains("opacity")) {
        opacity = field_integer(fields, "opacity", 100, 0, 100);
    }
    // Reading and writing back share one transaction because the UPDATE sets all four editable
    // columns. When only annotationData was sent, content, color and opacity are rewritten with
    // the values just read.
    auto updated = app.database->transaction([&](db::Connection& tx) -> std::optional<Annotation> {
        auto a = find_annotation(tx, request.param("id"), request.param("annotationId"));
        if (!a) {
            return std::nullopt;
        }
        if (data) {
            a->annotation_data = std::move(*data);
        }
        if (content) {
            a->content = std::move(*content);
        }
        if (color) {
            a->color = std::move(*color);
        }
        if (opacity) {
            a->opacity = *opacity;
        }
        // The editor need not be the creator; created_by and created_at stay as they were.
        a->modified_by = scope.caller().user().id;
        a->modified_at = now_iso();
        tx.query("UPDATE document_annotations SET annotation_data = $1, content = $2, color = $3, "
                 "opacity = $4, modified_by = $5, modified_at = $6 WHERE id = $7",
                 {a->annotation_data, a->content, a->color, a->opacity, a->modified_by,
                  a->modified_at, a->id});
        return a;
    });
    if (!updated) {
        return annotation_not_found();
    }
    return ok({{"data", to_json(*updated)}});
}

http::Response remove(App& app, http::Request& request, Scope& scope) {
    auto found = revision_of(app, request, scope);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    bool removed = app.database->transaction([&](db::Connection& tx) {
        // The look-up decides between 200 and 404, so deleting the same annotation twice answers
        // 404 the second time.
        if (!find_annotation(tx, request.param("id"), request.param("annotationId"))) {
            return false;
        }
        tx.query("DELETE FROM document_annotations WHERE id = $1 AND document_id = $2",
                 {request.param("annotationId"), request.param("id")});
        return true;
    });
    if (!removed) {
        return annotation_not_found();
    }
    return ok();
}

} // namespace

void add_annotation_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    // One requirement serves all four routes, the writing ones included: the right to read the
    // revision in the path.
    const auto need = documents::revision_need(Act::read, path("id"));
    const std::string base = "/api/documents/{id}/annotations";
    routes.add("GET", base, need, with(app, list));
    // The limit is set on the route that add returns, here and for PUT. At 64 KiB it lies well
    // above the 16 KiB allowed for annotationData, so 17 KiB of markup still reaches the handler
    // and gets the more precise 400.
    routes.add("POST", base, need, with(app, create)).body_limit = annotation_body_limit;
    routes.add("PUT", base + "/{annotationId}", need, with(app, update)).body_limit =
        annotation_body_limit;
    routes.add("DELETE", base + "/{annotationId}", need, with(app, remove));
}

} // namespace ostrel::markup
