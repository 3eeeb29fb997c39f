/*
 * Writes JSON text straight into a string, without building a value tree first. Each ObjectWriter
 * call appends one member: key adds the separating comma and the escaped name, then the value
 * follows. The calls return the writer so that they can be chained. Members appear in call order,
 * and a repeated name is written twice.
 */
#include "core/json_text.hpp"

#include <array>

namespace ostrel::json_text {

namespace {

constexpr std::array<bool, 256> escape_table() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[static_cast<std::size_t>(c)] = true;
    }
    table['"'] = true;
    table['\\'] = true;
    return table;
}

// Computed at compile time, so the loop in append_string needs one lookup per byte.
constexpr auto needs_escape = escape_table();

} // namespace

void append_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t clean_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned so that bytes from 0x80 up index the table correctly. They need no escape, so
        // UTF-8 sequences are copied through unchecked.
        auto c = static_cast<unsigned char>(text[i]);
        if (!needs_escape[c]) {
            continue;
        }
        // Copies the run of plain bytes before this one in a single append; the last run is added
        // after the loop.
        out.append(text, clean_from, i - clean_from);
        clean_from = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default: {
            const std::array<char, 6> escaped{'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            out.append(escaped.data(), escaped.size());
        }
        }
    }
    out.append(text, clean_from, text.size() - clean_from);
    out += '"';
}

void ObjectWriter::key(std::string_view name) {
    if (!first_) {
        out_ += ',';
    }
    first_ = false;
    append_string(out_, name);
    out_ += ':';
}

ObjectWriter& ObjectWriter::text(std::string_view name, std::string_view value) {
    key(name);
    append_string(out_, value);
    return *this;
}

ObjectWriter& ObjectWriter::nullable_text(std::string_view name,
                                          std::optional<std::string_view> value) {
    if (!value) {
        return raw(name, "null");
    }
    return text(name, *value);
}

ObjectWriter& ObjectWriter::number(std::string_view name, std::int64_t value) {
    key(name);
    out_ += std::to_string(value);
    return *this;
}

ObjectWriter& ObjectWriter::boolean(std::string_view name, bool value) {
    return raw(name, value ? "true" : "false");
}

// The value is appended as it stands, so it must already be valid JSON.
ObjectWriter& ObjectWriter::raw(std::string_view name, std::string_view json) {
    key(name);
    out_ += json;
    return *this;
}

} // namespace ostrel::json_text
