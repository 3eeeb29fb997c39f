// JSON replies in the house style: {"success":true, …fields} or {"success":false,"error":…},
// and reading request fields from JSON or form-encoded bodies.
#pragma once

#include "core/http.hpp"

#include <boost/json.hpp>
#include <limits>

namespace ostrel {

namespace json = boost::json;

using FieldErrors = std::vector<std::pair<std::string, std::vector<std::string>>>;

http::Response json_reply(int status, const json::value& body);
// The same reply for a body already written as JSON text.
http::Response json_text_reply(int status, std::string body);
http::Response ok(json::object fields = {});
http::Response fail(int status, std::string_view error);
// 400 with {"success":false,"error":<first message>,"form":{"errors":{field:[…]}}}
http::Response form_failure(const FieldErrors& errors);

// The request's fields: a JSON object body, or a form-encoded body; an empty body has none.
// A body that is not a JSON object, nests deeper than max_json_depth or holds invalid UTF-8
// is refused (http::Refusal, 400).
inline constexpr std::size_t max_json_depth = 32;
json::object read_fields(const http::Request& request);
// For calls whose body is a list or another JSON value: the same depth and UTF-8 checks
// (http::Refusal, 400); an empty body is null.
json::value read_json_body(const http::Request& request);

// Text fields are capped (bytes); a longer value is refused with a 400 naming the field.
inline constexpr std::size_t default_text_limit = 10'000;
std::string field_text(const json::object& fields, std::string_view name,
                       std::size_t limit = default_text_limit);
std::optional<std::string> optional_text(const json::object& fields, std::string_view name,
                                         std::size_t limit = default_text_limit);
bool field_flag(const json::object& fields, std::string_view name);
// A whole number in [min, max]; a number outside it, or one with a fraction, is refused (400).
// A missing field, or text that is no number, gives `fallback`.
std::int64_t field_integer(const json::object& fields, std::string_view name,
                           std::int64_t fallback = 0,
                           std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                           std::int64_t max = std::numeric_limits<std::int64_t>::max());

json::value nullable(const std::optional<std::string>& text);

} // namespace ostrel
