#include "core/json.hpp"

namespace ostrel {

http::Response json_reply(int status, const json::value& body) {
    return json_text_reply(status, json::serialize(body));
}

http::Response json_text_reply(int status, std::string body) {
    http::Response response;
    response.status = status;
    response.body = std::move(body);
    response.set_header("Content-Type", "application/json");
    response.set_header("Cache-Control", "no-store");
    return response;
}

http::Response ok(json::object fields) {
    json::object body;
    body["success"] = true;
    for (auto& [key, value] : fields) {
        body[key] = std::move(value);
    }
    return json_reply(200, body);
}

http::Response fail(int status, std::string_view error) {
    return json_reply(status, json::object{{"success", false}, {"error", error}});
}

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
        by_field[field] = std::move(list);
    }
    return json_reply(400, json::object{{"success", false},
                                        {"error", first},
                                        {"form", json::object{{"errors", std::move(by_field)}}}});
}

json::object read_fields(const http::Request& request) {
    auto type = http::lower(request.header("content-type").value_or(""));
    if (type.starts_with("application/x-www-form-urlencoded")) {
        json::object out;
        for (const auto& [name, value] : http::parse_query(request.body)) {
            out[name] = value;
        }
        return out;
    }
    if (request.body.empty()) {
        return {};
    }
    boost::system::error_code ec;
    auto parsed = json::parse(request.body, ec);
    if (ec || !parsed.is_object()) {
        return {};
    }
    return std::move(parsed.as_object());
}

std::string field_text(const json::object& fields, std::string_view name) {
    return optional_text(fields, name).value_or("");
}

std::optional<std::string> optional_text(const json::object& fields, std::string_view name) {
    auto it = fields.find(name);
    if (it == fields.end()) {
        return std::nullopt;
    }
    if (it->value().is_string()) {
        return std::string(it->value().as_string());
    }
    if (it->value().is_int64()) {
        return std::to_string(it->value().as_int64());
    }
    return std::nullopt;
}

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

std::int64_t field_integer(const json::object& fields, std::string_view name,
                           std::int64_t fallback) {
    auto it = fields.find(name);
    if (it == fields.end()) {
        return fallback;
    }
    const auto& value = it->value();
    if (value.is_int64()) {
        return value.as_int64();
    }
    if (value.is_uint64()) {
        return static_cast<std::int64_t>(value.as_uint64());
    }
    if (value.is_double()) {
        return static_cast<std::int64_t>(value.as_double());
    }
    if (value.is_string()) {
        try {
            return std::stoll(std::string(value.as_string()));
        } catch (const std::exception&) {
            return fallback;
        }
    }
    return fallback;
}

json::value nullable(const std::optional<std::string>& text) {
    if (!text) {
        return nullptr;
    }
    return json::string(*text);
}

} // namespace ostrel
