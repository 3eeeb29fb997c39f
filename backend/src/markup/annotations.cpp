/*
 * Checks the markup a client sends and converts it between JSON, the Annotation struct and
 * database rows. annotationData comes in as a JSON object, is kept as serialised text and is
 * parsed again for the reply. The list query and the single look-up share one column list and one
 * row reader.
 */
#include "markup/annotations.hpp"

#include <algorithm>
#include <array>

namespace ostrel::markup {

namespace {

// read_row picks these up by position, so a change in their order or number has to be made there
// too; a column added at the end would be index 12.
constexpr const char* columns =
    "id, document_id, annotation_type, page_number, annotation_data, content, color, opacity, "
    "created_by, modified_by, created_at, modified_at";

Annotation read_row(const db::Row& row) {
    Annotation a;
    a.id = row.text(0);
    a.document_id = row.text(1);
    a.annotation_type = row.text(2);
    a.page_number = row.integer(3);
    a.annotation_data = row.text(4);
    a.content = row.text(5);
    a.color = row.text(6);
    a.opacity = row.integer(7);
    a.created_by = row.text(8);
    a.modified_by = row.text(9);
    a.created_at = row.text(10);
    a.modified_at = row.text(11);
    return a;
}

} // namespace

bool known_type(std::string_view type) {
    // The comparison is exact, so "Rectangle" is unknown.
    static constexpr std::array<std::string_view, 6> types{"rectangle", "circle", "arrow",
                                                           "line",      "text",   "note"};
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::optional<std::string> read_annotation_data(const json::object& fields) {
    auto it = fields.find("annotationData");
    if (it == fields.end()) {
        return std::nullopt;
    }
    // A string that merely contains JSON is refused as well, since only the value's own type
    // counts.
    if (!it->value().is_object()) {
        throw http::Refusal(fail(400, "annotationData must be an object"));
    }
    // The limit applies to this compact text, which is also what gets stored, so whitespace in the
    // request doesn't count towards the 16384 bytes.
    auto text = json::serialize(it->value());
    if (text.size() > annotation_data_limit) {
        throw http::Refusal(fail(400, "annotationData is too large (at most " +
                                          std::to_string(annotation_data_limit) + " bytes)"));
    }
    return text;
}

json::object to_json(const Annotation& a) {
    json::value data;
    try {
        data = json::parse(a.annotation_data);
    } catch (const std::exception&) {
        // Text that doesn't parse becomes an empty object, so one bad row can't make the whole
        // list fail.
        data = json::object{};
    }
    return {{"id", a.id},
            {"documentId", a.document_id},
            {"annotationType", a.annotation_type},
            {"pageNumber", a.page_number},
            {"annotationData", std::move(data)},
            {"content", a.content},
            {"color", a.color},
            {"opacity", a.opacity},
            {"createdBy", a.created_by},
            {"modifiedBy", a.modified_by},
            {"createdAt", a.created_at},
            {"modifiedAt", a.modified_at}};
}

std::vector<Annotation> annotations_of(db::Connection& connection, std::string_view document_id) {
    // The id in the ordering settles ties between shapes on one page with the same timestamp, so
    // they don't swap places between reads.
    std::vector<Annotation> out;
    // Drawing order is creation order: the last drawn lies on top.
    for (const auto& row : connection.query(std::string("SELECT ") + columns +
                                                " FROM document_annotations WHERE document_id = $1 "
                                                "ORDER BY page_number, created_at, id",
                                            {document_id})) {
        out.push_back(read_row(row));
    }
    return out;
}

std::optional<Annotation> find_annotation(db::Connection& connection, std::string_view document_id,
                                          std::string_view id) {
    // Matching the document as well as the id keeps an annotation out of reach through a different
    // document's path.
    auto row = connection.first(std::string("SELECT ") + columns +
                                    " FROM document_annotations WHERE id = $1 AND document_id = $2",
                                {id, document_id});
    if (!row) {
        return std::nullopt;
    }
    return read_row(*row);
}

} // namespace ostrel::markup
