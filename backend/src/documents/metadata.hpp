// Reading the editable metadata of a request and checking it against the revision's project.
#pragma once

#include "core/http.hpp"
#include "core/json.hpp"
#include "documents/revisions.hpp"

namespace ostrel::documents {

// What an empty text (or null) means in a request: clear the field, or keep its value.
enum class Blank { clears, keeps };

MetadataChange read_change(const json::object& fields, Blank blank);

// Trims, normalises the date and checks every id against the project. The refusal, if any.
std::optional<http::Response> check_change(db::Connection& connection, const Revision& target,
                                           MetadataChange& change);

// "YYYY-MM-DD" from a calendar date or the date part of an ISO date-time; nullopt otherwise.
std::optional<std::string> calendar_date(std::string_view text);

} // namespace ostrel::documents
