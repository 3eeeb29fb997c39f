// The document-reading service: reads a PDF's title block and keeps what it read.
#include "core/storage.hpp"
#include "documents/handlers.hpp"
#include "documents/options.hpp"
#include "documents/pdf.hpp"
#include "documents/scope.hpp"
#include "documents/title_block.hpp"
#include "documents/views.hpp"

namespace ostrel::documents {

namespace {

// Learned from one document's title block: short texts, never page-sized.
constexpr std::size_t pattern_limit = 200;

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

std::vector<std::string> names_of(const std::vector<OptionEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) {
        out.push_back(entry.name);
    }
    return out;
}

std::optional<std::string> id_named(const std::vector<OptionEntry>& entries,
                                    const std::optional<std::string>& name) {
    for (const auto& entry : entries) {
        if (name && entry.name == *name) {
            return entry.id;
        }
    }
    return std::nullopt;
}

void put(json::object& out, std::string_view key, const std::optional<std::string>& value) {
    if (value && !value->empty()) {
        out[key] = *value;
    }
}

http::Response process(App& app, http::Request& request, Access& access) {
    auto found = find_revision(app, access, request.param("id"), Need::upload);
    if (auto* refusal = std::get_if<http::Response>(&found)) {
        return std::move(*refusal);
    }
    const auto& revision = std::get<Found>(found).revision;
    if (!revision.is_pdf()) {
        return refuse(400, "Only PDF documents can be processed");
    }
    auto file = app.store->find(revision.organisation_id, revision.id);
    auto text = file ? pdf_page_text(*file, 0) : std::nullopt;
    if (!text) {
        return refuse(422, "The document could not be read as a PDF");
    }
    auto connection = app.database->lease();
    auto lists = [&](OptionKind kind) {
        return available_options(*connection, revision.organisation_id, revision.project_id, kind);
    };
    auto types = lists(OptionKind::type);
    auto disciplines = lists(OptionKind::discipline);
    auto statuses = lists(OptionKind::status);
    auto reading = read_title_block(*text, read_patterns(read_fields(request)),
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

    MetadataChange change;
    change.document_number = reading.document_number;
    change.title = reading.title;
    change.revision = reading.revision;
    change.revision_date = reading.revision_date;
    change.type_id = id_named(types, reading.type);
    change.discipline_id = id_named(disciplines, reading.discipline);
    app.database->transaction([&](db::Connection& tx) { apply_change(tx, revision.id, change); });

    put(data, "typeId", change.type_id);
    put(data, "disciplineId", change.discipline_id);
    return ok({{"data", std::move(data)}, {"nothingFound", false}});
}

} // namespace

void add_process_routes(http::Router& router, App& app) {
    router.add("POST", "/api/documents/{id}/process", with(app, process));
}

} // namespace ostrel::documents
