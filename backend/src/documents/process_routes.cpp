// The document-reading service: reads a PDF's title block and keeps what it read.
#include "core/log.hpp"
#include "core/sandbox.hpp"
#include "core/storage.hpp"
#include "documents/handlers.hpp"
#include "documents/metadata.hpp"
#include "documents/options.hpp"
#include "documents/parse_jobs.hpp"
#include "documents/scope.hpp"
#include "documents/title_block.hpp"
#include "documents/views.hpp"

namespace ostrel::documents {

namespace {

// Learned from one document's title block: short texts, never page-sized.
constexpr std::size_t pattern_limit = 200;

// A missing "patterns" field, or one that isn't an object, gives back the empty Patterns, so a
// request without examples is still processed. The other fields are read from that nested object,
// not from the top of the body.
Patterns read_patterns(const json::object& fields) {
    Patterns patterns;
    auto it = fields.find("patterns");
    if (it == fields.end() || !it->value().is_object()) {
        return patterns;
    }
    const auto& given = it->value().as_object();
    patterns.document_number_example = field_text(given, "documentNumberExample", pattern_limit);
    patterns.document_number_format = field_text(given, "documentNumberFormat", pattern_limit);
    patterns.revision_example = field_text(given, "revisionExample", pattern_limit);
    patterns.revision_format = field_text(given, "revisionFormat", pattern_limit);
    patterns.date_format = field_text(given, "dateFormat", pattern_limit);
    patterns.discipline = field_text(given, "discipline", pattern_limit);
    patterns.document_type = field_text(given, "documentType", pattern_limit);
    return patterns;
}

// Keeps the order of the entries. The title block is matched against these names alone; the ids
// are looked up again by id_named.
std::vector<std::string> names_of(const std::vector<OptionEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) {
        out.push_back(entry.name);
    }
    return out;
}

// The comparison is exact, case included, and the first entry wins if two share a name. An unset
// or unlisted name gives nullopt, which leaves the id unset in the change, so apply_change skips
// that column and the stored value stays.
std::optional<std::string> id_named(const std::vector<OptionEntry>& entries,
                                    const std::optional<std::string>& name) {
    for (const auto& entry : entries) {
        if (name && entry.name == *name) {
            return entry.id;
        }
    }
    return std::nullopt;
}

// Leaving out unset and empty values is what lets keep_reading take an empty object to mean that
// nothing was read.
void put(json::object& out, std::string_view key, const std::optional<std::string>& value) {
    if (value && !value->empty()) {
        out[key] = *value;
    }
}

// Reads the title block out of the first page's text and keeps what it read.
http::Response keep_reading(App& app, const Revision& revision, const std::string& text,
                            const Patterns& patterns) {
    auto connection = app.database->lease();
    // The lists are those of the revision's own organisation and project, taken from the stored
    // row and not from the request.
    auto lists = [&](OptionKind kind) {
        return available_options(*connection, revision.organisation_id, revision.project_id, kind);
    };
    // The whole entries are held, not just their names, because the ids of the type and discipline
    // that were read are needed further down.
    auto types = lists(OptionKind::type);
    auto disciplines = lists(OptionKind::discipline);
    auto statuses = lists(OptionKind::status);
    // The names go in as types, disciplines, statuses. All three are lists of strings, so swapping
    // two would compile and match against the wrong list.
    auto reading = read_title_block(text, patterns,
                                    {names_of(types), names_of(disciplines), names_of(statuses)});

    json::object data;
    put(data, "documentNumber", reading.document_number);
    put(data, "title", reading.title);
    put(data, "revision", reading.revision);
    put(data, "revisionDate", reading.revision_date);
    put(data, "discipline", reading.discipline);
    put(data, "type", reading.type);
    put(data, "status", reading.status);
    // Nothing read is not a success to report: the client says so instead.
    if (data.empty()) {
        return ok({{"data", std::move(data)},
                   {"nothingFound", true},
                   {"message", "No title block details were found in this document"}});
    }

    // The status that was read goes into the reply but not into this change, so the stored status
    // is left as it was.
    MetadataChange change;
    change.document_number = reading.document_number;
    change.title = reading.title;
    change.revision = reading.revision;
    change.revision_date = reading.revision_date;
    change.type_id = id_named(types, reading.type);
    change.discipline_id = id_named(disciplines, reading.discipline);
    // What was read passes the same checks as a change typed in.
    auto refusal =
        app.database->transaction([&](db::Connection& tx) -> std::optional<http::Response> {
            // The revision passed in was copied before the helper process ran, so the row is
            // loaded again here. If it has been registered or deleted since, the answer is 409 and
            // nothing is written.
            auto current = load_revision(tx, revision.id);
            if (!current || current->state == "registered") {
                return refuse(409, "The document was registered meanwhile");
            }
            if (auto refused = check_change(tx, *current, change)) {
                return refused;
            }
            // Comes after both refusals, so a refused reading leaves the row untouched.
            apply_change(tx, revision.id, change);
            return std::nullopt;
        });
    if (refusal) {
        return std::move(*refusal);
    }

    // The ids join the reply after the write has gone through. A type with no entry of that name
    // shows up as "type" without a "typeId".
    put(data, "typeId", change.type_id);
    put(data, "disciplineId", change.discipline_id);
    return ok({{"data", std::move(data)}, {"nothingFound", false}});
}

// Turns the helper's error text into a reply: 503 when the sandbox is busy, since the same request
// may succeed later, and 422 for the rest. The not_a_pdf case gets its own wording instead of the
// raw reason.
http::Response unreadable(const std::string& why) {
    if (why == not_a_pdf) {
        return refuse(422, "The document could not be read as a PDF");
    }
    return refuse(why == sandbox::busy ? 503 : 422, "The document could not be read: " + why);
}

// Checks what can be checked at once (access, file type, stored file) and answers directly if one
// fails. Only then is the page text job submitted, and the reply is sent from its callback.
http::Response process(App& app, http::Request& request, Scope& scope) {
    auto found = find_revision(app, scope, request.param("id"), Act::upload);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    // Refers into the local `found`, which is gone once this function returns; the lambdas below
    // therefore capture the revision by copy.
    const auto& revision = std::get<Found>(found).revision;
    if (!revision.is_pdf()) {
        return refuse(400, "Only PDF documents can be processed");
    }
    auto file = app.store->find(revision.organisation_id, revision.id);
    if (!file) {
        return unreadable(std::string(not_a_pdf));
    }
    // Parsed before deferring, so that the callback holds its own patterns and needs nothing from
    // the request.
    auto patterns = read_patterns(read_fields(request));
    // The page is read by a helper process; the reading of its text happens back here.
    return http::deferred([&app, revision, patterns, file = *file](http::Finish finish) {
        // Page 0 is the first page, the one taken to carry the title block. `app` is captured by
        // reference and must outlive the job.
        app.parsers->submit(
            page_text_job(file, 0), [&app, revision, patterns, finish](sandbox::Outcome outcome) {
                if (!outcome.ok) {
                    return finish(unreadable(outcome.error));
                }
                // This runs after process has returned, so an exception is answered here: it is
                // logged and becomes a 500, and the waiting request still gets its reply through
                // finish.
                try {
                    finish(keep_reading(app, revision, outcome.output, patterns));
                } catch (const std::exception& e) {
                    log::error(std::string("reading a title block failed: ") + e.what());
                    finish(refuse(500, "Internal server error"));
                }
            });
    });
}

} // namespace

void add_process_routes(http::Router& router, App& app) {
    // Only the uploader, on their own rows not yet registered (see scope.cpp).
    Routes(router, app)
        .add("POST", "/api/documents/{id}/process", revision_need(Act::upload, path("id")),
             with(app, process));
}

} // namespace ostrel::documents
