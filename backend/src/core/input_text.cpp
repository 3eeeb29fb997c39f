/*
 * Checks client text by scanning it once from front to back. valid_utf8 decodes code points itself
 * and stops at the first malformed one. safe_content_type trims leading blanks, then media_type
 * walks the rest with a Reader, whose position moves only past what it accepts. Text that fails
 * anywhere is replaced as a whole, not repaired.
 */
#include "core/input_text.hpp"

#include <cstdint>

namespace ostrel {

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        // A lead byte of 0x80 to 0xBF gives length 0, a continuation byte with nothing before it.
        // The sum with i keeps the loop below from reading past the end.
        int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        if (length == 0 || byte > 0xF4 || i + length > text.size()) {
            return false;
        }
        // The mask keeps the lead byte's payload bits. For C3 A9 the length is 2, so 0xC3 & 0x1F
        // is 3, and 3 << 6 | 0x29 gives 0xE9.
        std::uint32_t code = byte & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length: a code point below the entry would have fitted a shorter form. C0 AF
        // decodes to 0x2F, under 0x80, and is refused.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

namespace {

// RFC 9110 tchar.
bool token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool done() const { return at_ >= text_.size(); }
    bool take(char c) {
        if (!done() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool token() {
        auto start = at_;
        while (!done() && token_char(text_[at_])) {
            ++at_;
        }
        return at_ > start;
    }
    void blanks() {
        while (!done() && (text_[at_] == ' ' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    // A quoted value of visible ASCII and blanks, with backslash escapes.
    bool quoted() {
        if (!take('"')) {
            return false;
        }
        while (!done()) {
            char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            if (c == '\\') {
                if (done()) {
                    return false;
                }
                // The escaped character is taken here, so an escaped quote does not end the value,
                // yet it still has to pass the check below.
                c = text_[at_++];
            }
            // Bytes from 0x80 up fail whether char is signed (below the space) or unsigned (above
            // the tilde).
            if (c != '\t' && (c < ' ' || c > '~')) {
                return false;
            }
        }
        return false;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

bool media_type(std::string_view text) {
    Reader in(text);
    if (!in.token() || !in.take('/') || !in.token()) {
        return false;
    }
    for (;;) {
        in.blanks();
        if (in.done()) {
            return true;
        }
        if (!in.take(';')) {
            return false;
        }
        in.blanks();
        // A semicolon must be followed by a full parameter, so "text/html;" fails. When token()
        // fails it has consumed nothing, so quoted() starts at the same character.
        if (!in.token() || !in.take('=') || !(in.token() || in.quoted())) {
            return false;
        }
    }
}

} // namespace

std::string safe_content_type(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > max_content_type || !media_type(text)) {
        return std::string(unknown_content_type);
    }
    return std::string(text);
}

} // namespace ostrel
