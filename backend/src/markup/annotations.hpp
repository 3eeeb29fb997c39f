// Markup stored per document revision, and the checks on what a client sends for it.
#pragma once

#include "core/db.hpp"
#include "core/json.hpp"

#include <optional>
#include <string>

namespace ostrel::markup {

// The serialised annotationData a shape may carry: geometry and style are a few hundred
// bytes, so this leaves room for ink paths without letting a client store megabytes per row.
inline constexpr std::size_t annotation_data_limit = 16 * 1024;

struct Annotation {
    std::string id;
    std::string document_id;
    std::string annotation_type;
    std::int64_t page_number = 1;
    std::string annotation_data; // a JSON object, as text
    std::string content;
    std::string color;
    std::int64_t opacity = 100;
    std::string created_by;
    std::string modified_by;
    std::string created_at;
    std::string modified_at;
};

bool known_type(std::string_view type);
// The annotationData member as stored text; throws http::Refusal (400) when it is not a JSON
// object or is larger than the limit. nullopt when the member is absent.
std::optional<std::string> read_annotation_data(const json::object& fields);

json::object to_json(const Annotation& annotation);

std::vector<Annotation> annotations_of(db::Connection& connection, std::string_view document_id);
// The annotation, only when it lies on that document.
std::optional<Annotation> find_annotation(db::Connection& connection, std::string_view document_id,
                                          std::string_view id);

} // namespace ostrel::markup
