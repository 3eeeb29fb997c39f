// JSON written straight into a text buffer, for replies too large to build as a value tree
// first: a register of tens of thousands of rows spends most of its time allocating and
// hashing tree nodes that are serialised once and thrown away.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::json_text {

// Appends `text` as a quoted JSON string. Bytes are passed through as they are, apart from
// the quote, the backslash and control characters, which are escaped.
void append_string(std::string& out, std::string_view text);

// Writes one object's members in order: `ObjectWriter(out).text("a", x).number("b", 1).close()`.
class ObjectWriter {
  public:
    explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    ObjectWriter& text(std::string_view key, std::string_view value);
    ObjectWriter& nullable_text(std::string_view key, std::optional<std::string_view> value);
    ObjectWriter& number(std::string_view key, std::int64_t value);
    ObjectWriter& boolean(std::string_view key, bool value);
    // `json` must already be valid JSON text.
    ObjectWriter& raw(std::string_view key, std::string_view json);
    void close() { out_ += '}'; }

  private:
    void key(std::string_view name);
    std::string& out_;
    bool first_ = true;
};

} // namespace ostrel::json_text
