// JSON replies in the house style: {"success":true, …fields} or {"success":false,"error":…},
// and reading request fields from JSON or form-encoded bodies.
#pragma once

#include "core/http.hpp"

#include <boost/json.hpp>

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

// The request's fields: a JSON object body, or a form-encoded body. Anything else is empty.
json::object read_fields(const http::Request& request);
std::string field_text(const json::object& fields, std::string_view name);
std::optional<std::string> optional_text(const json::object& fields, std::string_view name);
bool field_flag(const json::object& fields, std::string_view name);
std::int64_t field_integer(const json::object& fields, std::string_view name,
                           std::int64_t fallback = 0);

json::value nullable(const std::optional<std::string>& text);

} // namespace ostrel
