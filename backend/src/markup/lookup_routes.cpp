// What the viewer screen reads besides markup: its page data, the project's documents for its
// selectors, one number's revisions, and document numbers found in drawings. Every list
// holds only revisions the caller may see, so no call tells another project's (or another
// organisation's unsent) numbers.
#include "documents/scope.hpp"
#include "documents/views.hpp"
#include "markup/handlers.hpp"

#include <map>
#include <set>

namespace ostrel::markup {

namespace {

using documents::Act;

// Caps the work of one view request, since each id costs up to two look-ups in view_page.
constexpr std::size_t max_view_ids = 50;
constexpr std::size_t max_numbers = 500;
// Counts bytes, not characters, so a number with accented letters reaches the limit sooner.
constexpr std::size_t number_limit = 200;

// Splits a comma-separated list, keeping first-seen order and dropping empty parts and repeats:
// "a,,b,a" gives a, b. Once max_view_ids distinct ids are collected, the rest is ignored without
// an error.
std::vector<std::string> split_ids(std::string_view list) {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    while (!list.empty() && out.size() < max_view_ids) {
        auto comma = list.find(',');
        auto id = list.substr(0, comma);
        // The last part has no comma after it. Without the npos case, npos + 1 would wrap to 0,
        // the list would never shrink and a repeated id would keep the loop running for ever.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (!id.empty() && seen.insert(std::string(id)).second) {
            out.emplace_back(id);
        }
    }
    return out;
}

// Answers with the ids that pass the checks, in the order asked. An id that fails is skipped
// without a word, so callers must match entries by id and not by position.
http::Response view_page(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    json::array documents;
    json::array registers;
    auto connection = app.database->lease();
    // One leased connection serves the whole loop. The order of the checks below matters: the
    // revision must be known to exist before its fields are read, and has_mail runs only for a
    // revision of this project and organisation.
    for (const auto& id : split_ids(request.query_or("ids"))) {
        auto revision = documents::load_revision(*connection, id);
        // Another project's id is left out exactly like one that does not exist.
        if (!revision || revision->project_id != project.project_id ||
            revision->organisation_id != request.param("organisationId") ||
            !documents::visible(*revision, project, documents::has_mail(*connection, id))) {
            continue;
        }
        documents.push_back(json::object{{"id", revision->id},
                                         {"documentId", revision->id},
                                         {"fileName", revision->file_name},
                                         {"contentType", revision->content_type},
                                         {"contentLength", revision->size},
                                         {"storageKey", revision->storage_key}});
        // A revision in another state still appears under documents, but gets no register entry.
        if (revision->state == "registered") {
            registers.push_back(json::object{{"documentId", revision->id},
                                             {"documentNumber", revision->document_number},
                                             {"title", revision->title},
                                             {"revision", revision->revision}});
        }
    }
    return ok({{"documents", std::move(documents)}, {"registers", std::move(registers)}});
}

// Reads the list for find_by_number, with repeats removed. Bad input leaves by throwing
// http::Refusal, because the return value has no room for an error answer.
std::vector<std::string> numbers_of(const json::object& fields) {
    auto it = fields.find("documentNumbers");
    if (it == fields.end() || !it->value().is_array()) {
        throw http::Refusal(fail(400, "documentNumbers must be a list"));
    }
    const auto& list = it->value().as_array();
    // The length is checked before repeats are removed, so 501 copies of one number are refused
    // too.
    if (list.size() > max_numbers) {
        throw http::Refusal(
            fail(400, "Too many documentNumbers (at most " + std::to_string(max_numbers) + ")"));
    }
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    for (const auto& value : list) {
        if (!value.is_string() || value.as_string().size() > number_limit) {
            throw http::Refusal(fail(400, "documentNumbers must hold short texts"));
        }
        std::string number(value.as_string());
        // The set takes a copy, which leaves number free to be moved into the result.
        if (seen.insert(number).second) {
            out.push_back(std::move(number));
        }
    }
    return out;
}

// Maps each number found to a revision id. A number with no visible registered revision has no key
// in results, rather than a null value.
http::Response find_by_number(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto numbers = numbers_of(scope.fields);
    json::object results;
    auto connection = app.database->lease();
    // Sorting on obsolete first puts a revision still in force ahead of an obsolete one with a
    // higher register sequence; the later sort keys settle ties, ending with the unique-looking id
    // so that repeated calls agree. The member organisation is passed third in each query here
    // that uses OSTREL_VISIBLE_TO_VIEWER, while the query's own text uses only $1 and $2, so keep
    // that position when adding parameters.
    for (const auto& number : numbers) {
        // The current revision under that number, an obsolete one only when nothing else is.
        auto row = connection->first(
            "SELECT d.id FROM document_revisions d WHERE d.project_id = $1 AND "
            "d.document_number = $2 AND d.state = 'registered'" OSTREL_VISIBLE_TO_VIEWER
            "ORDER BY d.obsolete, d.register_sequence DESC, d.created_at DESC, d.id LIMIT 1",
            {project.project_id, number, project.member_organisation_id});
        if (row) {
            results[number] = json::object{{"id", row->text(0)}};
        }
    }
    return ok({{"results", std::move(results)}});
}

// Lists at most one revision per document number, grouped by discipline name. It relies on the
// query sorting by number, so that all rows of a number arrive together and comparing with the
// previous row is enough.
http::Response project_documents(App& app, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    std::map<std::string, json::array> groups;
    std::string previous_number;
    // Needed because previous_number starts empty: without it, a first row with an empty number
    // would pass for a repeat.
    bool first = true;
    auto connection = app.database->lease();
    // Newest first within each number: the first row of a number is its current revision.
    for (const auto& row : connection->query(
             "SELECT d.id, d.document_number, d.title, d.file_name, d.revision, d.content_type, "
             "d.obsolete, di.name FROM document_revisions d "
             "LEFT JOIN option_entries di ON di.id = d.discipline_id "
             "WHERE d.project_id = $1 AND d.state = $2" OSTREL_VISIBLE_TO_VIEWER
             "ORDER BY d.document_number, d.register_sequence DESC, d.created_at DESC, d.id",
             {project.project_id, "registered", project.member_organisation_id})) {
        auto number = row.text(1);
        bool current = first || number != previous_number;
        // Both are updated before the skip below, so an obsolete newest row still marks its number
        // as seen. With sequence 3 obsolete and sequence 2 not, row 3 is skipped as obsolete and
        // row 2 as not current, and the number is left out.
        first = false;
        previous_number = number;
        if (!current || row.flag(6)) {
            continue;
        }
        // The LEFT JOIN keeps documents without a discipline. Their missing name, like an empty
        // one, falls into the group "Other", which a discipline of that very name would share.
        auto group = row.optional_text(7).value_or("");
        groups[group.empty() ? "Other" : group].push_back(
            json::object{{"id", row.text(0)},
                         {"documentNumber", number},
                         {"documentName", row.text(2)},
                         {"title", row.text(2)},
                         {"fileName", row.text(3)},
                         {"revision", row.text(4)},
                         {"contentType", row.text(5)}});
    }
    json::object data;
    // The map walks its keys in sorted order, so the groups are added by name.
    for (auto& [name, list] : groups) {
        data[name] = std::move(list);
    }
    return ok({{"data", std::move(data)}});
}

// Lists every visible registered revision of one number, obsolete ones included and newest first.
// An unknown number gives an empty list, not an error.
http::Response revisions(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto number = request.query_or("documentNumber");
    if (number.empty()) {
        return fail(400, "documentNumber is required");
    }
    json::array data;
    for (const auto& row : app.database->query(
             "SELECT d.id, d.revision, d.revision_date, d.modified_at, d.obsolete, d.file_name, "
             "d.title FROM document_revisions d WHERE d.project_id = $1 AND "
             "d.document_number = $2 AND d.state = 'registered'" OSTREL_VISIBLE_TO_VIEWER
             "ORDER BY d.register_sequence DESC, d.created_at DESC, d.id",
             {project.project_id, number, project.member_organisation_id})) {
        // The revision date is the one column here that may be null.
        data.push_back(json::object{{"id", row.text(0)},
                                    {"revision", row.text(1)},
                                    {"revisionDate", nullable(row.optional_text(2))},
                                    {"dateModified", row.text(3)},
                                    {"isObsolete", row.flag(4)},
                                    {"fileName", row.text(5)},
                                    {"title", row.text(6)}});
    }
    return ok({{"data", std::move(data)}});
}

} // namespace

// The handlers dereference scope.project unchecked, so each route must be registered with a
// project need. The first route carries the project id in its path, find-by-number in its body and
// the other two in their query string.
void add_lookup_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    routes.add("GET", "/api/project/{organisationId}/{projectId}/documents/view",
               documents::project_need(Act::read), with(app, view_page));
    routes.add("POST", "/api/documents/find-by-number",
               documents::project_need(Act::read, Field{}, body("projectId")),
               with(app, find_by_number));
    routes.add("GET", "/api/documents/project-documents",
               documents::project_need(Act::read, Field{}, query("projectId")),
               with(app, project_documents));
    routes.add("GET", "/api/documents/project-documents/revisions",
               documents::project_need(Act::read, Field{}, query("projectId")),
               with(app, revisions));
}

} // namespace ostrel::markup
