// libFuzzer target: the media-type grammar. Whatever a client sends as a content type, what is
// kept is a header-safe media type, and keeping it again changes nothing.
#include "core/http.hpp"
#include "core/input_text.hpp"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto kept = ostrel::safe_content_type(input);
    bool fine = ostrel::http::header_value_safe(kept) && kept.size() <= ostrel::max_content_type &&
                kept.find('/') != std::string::npos && ostrel::safe_content_type(kept) == kept &&
                (kept == ostrel::unknown_content_type || input.ends_with(kept));
    for (unsigned char c : kept) {
        fine = fine && c >= 0x09 && c < 0x7f && (c == '\t' || c >= 0x20);
    }
    if (!fine) {
        std::abort();
    }
    return 0;
}
