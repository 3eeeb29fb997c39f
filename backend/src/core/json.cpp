/*
 * Builds JSON replies and reads typed values out of request bodies. Every reply made here ends in
 * json_text_reply, which sets the status and headers. On the reading side, read_fields yields the
 * object that the field readers then search by name. Input they refuse leaves through refuse as an
 * http::Refusal carrying a fail reply, so callers need no error path of their own.
 */
#include "core/json.hpp"

#include "core/input_text.hpp"

#include <charconv>
#include <cmath>

namespace ostrel {

http::Response json_reply(int status, const json::value& body) {
    return json_text_reply(status, json::serialize(body));
}

http::Response json_text_reply(int status, std::string body) {
    http::Response response;
    response.status = status;
    response.body = std::move(body);
    response.set_header("Content-Type", "application/json");
    // Keeps browsers and proxies from storing a reply.
    response.set_header("Cache-Control", "no-store");
    return response;
}

http::Response ok(json::object fields) {
    json::object body;
    // Set before the caller's fields are moved in, so it comes first in the text; a caller's field
    // of the same name would replace it.
    body["success"] = true;
    for (auto& [key, value] : fields) {
        body[key] = std::move(value);
    }
    return json_reply(200, body);
}

http::Response fail(int status, std::string_view error) {
    return json_reply(status, json::object{{"success", false}, {"error", error}});
}

// The top-level error is the first non-empty message in the order of `errors`. With title: ["Too
// short", "No digits"] and then date: ["Missing"], it is "Too short". With no messages it is an
// empty string.
http::Response form_failure(const FieldErrors& errors) {
    json::object by_field;
    std::string first;
    for (const auto& [field, messages] : errors) {
        json::array list;
        for (const auto& message : messages) {
            list.emplace_back(message);
            if (first.empty()) {
                first = message;
            }
        }
        // Assigns rather than appends: if a field is listed twice, the later list replaces the
        // earlier.
        by_field[field] = std::move(list);
    }
    return json_reply(400, json::object{{"success", false},
                                        {"error", first},
                                        {"form", json::object{{"errors", std::move(by_field)}}}});
}

namespace {

[[noreturn]] void refuse(std::string_view message) {
    throw http::Refusal(fail(400, message));
}

} // namespace

json::object read_fields(const http::Request& request) {
    auto type = http::lower(request.header("content-type").value_or(""));
    // Matched by prefix because a charset parameter may follow. A request without a content type
    // has an empty string here and is read as JSON.
    if (type.starts_with("application/x-www-form-urlencoded")) {
        json::object out;
        for (const auto& [name, value] : http::parse_query(request.body)) {
            // Checked after decoding, since percent escapes can spell any bytes: %C3%28 is plain
            // ASCII on the wire but malformed once decoded.
            if (!valid_utf8(name) || !valid_utf8(value)) {
                refuse("The request is not valid UTF-8");
            }
            out[name] = value;
        }
        return out;
    }
    // Multipart bodies are not parsed here; they count as having no fields.
    if (request.body.empty() || type.starts_with("multipart/")) {
        return {};
    }
    auto parsed = read_json_body(request);
    if (!parsed.is_object()) {
        refuse("The request body must be a JSON object");
    }
    return std::move(parsed.as_object());
}

json::value read_json_body(const http::Request& request) {
    if (request.body.empty()) {
        return nullptr;
    }
    // Boost.JSON refuses invalid UTF-8 and, with a depth cap, parses without deep recursion.
    json::parse_options options;
    options.max_depth = max_json_depth;
    boost::system::error_code ec;
    // With an error code passed in, a syntax error is reported in ec instead of thrown, and
    // becomes a 400 below.
    auto parsed = json::parse(request.body, ec, {}, options);
    if (ec) {
        refuse("The request body is not valid JSON");
    }
    return parsed;
}

std::string field_text(const json::object& fields, std::string_view name, std::size_t limit) {
    return optional_text(fields, name, limit).value_or("");
}

// A string is returned as it is and a signed integer as decimal text, so 42 reads as "42". Null,
// booleans, fractions, lists and objects give nullopt, just like a missing field.
std::optional<std::string> optional_text(const json::object& fields, std::string_view name,
                                         std::size_t limit) {
    auto it = fields.find(name);
    if (it == fields.end()) {
        return std::nullopt;
    }
    if (it->value().is_string()) {
        const auto& text = it->value().as_string();
        if (text.size() > limit) {
            refuse(std::string(name) + " is too long (at most " + std::to_string(limit) +
                   " bytes)");
        }
        return std::string(text);
    }
    if (it->value().is_int64()) {
        return std::to_string(it->value().as_int64());
    }
    return std::nullopt;
}

// Form fields arrive as strings, hence the "true" case. The match is exact: "True", "1" and the
// number 1 all read as false.
bool field_flag(const json::object& fields, std::string_view name) {
    auto it = fields.find(name);
    if (it == fields.end()) {
        return false;
    }
    if (it->value().is_bool()) {
        return it->value().as_bool();
    }
    if (it->value().is_string()) {
        return it->value().as_string() == "true";
    }
    return false;
}

std::int64_t field_integer(const json::object& fields, std::string_view name, std::int64_t fallback,
                           std::int64_t min, std::int64_t max) {
    auto it = fields.find(name);
    if (it == fields.end()) {
        return fallback;
    }
    const auto& value = it->value();
    // Leaves the function by throwing, so the code after each call runs only for numbers still in
    // play.
    auto out_of_range = [&] {
        refuse(std::string(name) + " must be a whole number from " + std::to_string(min) + " to " +
               std::to_string(max));
    };
    std::int64_t number = fallback;
    if (value.is_int64()) {
        number = value.as_int64();
    } else if (value.is_uint64()) {
        if (value.as_uint64() > static_cast<std::uint64_t>(max)) {
            out_of_range();
        }
        number = static_cast<std::int64_t>(value.as_uint64());
    } else if (value.is_double()) {
        // Checked before the conversion: casting a double outside the range is undefined.
        double d = value.as_double();
        // Written as a negated test so that NaN is refused too. The 9.2e18 bound is needed because
        // the largest int64 rounds up to 2^63 as a double: 2^63 itself would pass the comparison
        // with max, yet does not fit the cast. 7.0 passes as 7, while 2.5 differs from its
        // truncation 2 and is refused.
        if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max)) ||
            d != std::trunc(d) || std::fabs(d) >= 9.2e18) {
            out_of_range();
        }
        number = static_cast<std::int64_t>(d);
    } else if (value.is_string()) {
        const auto& text = value.as_string();
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec == std::errc::result_out_of_range) {
            out_of_range();
        }
        // The whole string must be digits with an optional minus: "12" gives 12, while "12a", "
        // 12" and "+12" give the fallback.
        if (ec != std::errc() || end != text.data() + text.size()) {
            return fallback;
        }
    } else {
        return fallback;
    }
    // The fallback returns above skip this check, so a caller may pass a fallback outside the
    // range, such as -1 for [0, 10], to recognise a missing field.
    if (number < min || number > max) {
        out_of_range();
    }
    return number;
}

// Keeps absent text apart from empty text: nullopt becomes null, "" stays a string.
json::value nullable(const std::optional<std::string>& text) {
    if (!text) {
        return nullptr;
    }
    return json::string(*text);
}

} // namespace ostrel
