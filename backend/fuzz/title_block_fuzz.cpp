// libFuzzer target: the title-block reader on arbitrary page text and learned patterns. It
// must finish (no backtracking, no recursion) and read only text that was on the page.
#include "documents/title_block.hpp"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto split = input.find('\0');
    ostrel::documents::Patterns patterns;
    std::string_view text = input;
    if (split != std::string_view::npos) {
        patterns.document_number_example =
            std::string(input.substr(0, std::min<std::size_t>(split, 64)));
        patterns.revision_format = size % 3 == 0 ? "letter" : size % 3 == 1 ? "number" : "";
        patterns.date_format = size % 2 ? "MM/DD/YYYY" : "";
        text = input.substr(split + 1);
    }
    ostrel::documents::KnownNames names{
        {"Drawing", "Report"}, {"Architecture", "Structural"}, {"For Review"}};
    auto reading = ostrel::documents::read_title_block(text, patterns, names);
    for (const auto* field : {&reading.document_number, &reading.title, &reading.revision}) {
        if (*field && (field->value().empty() || text.find(field->value()) == std::string::npos)) {
            std::abort();
        }
    }
    ostrel::documents::date_format(text.substr(0, 32));
    ostrel::documents::revision_format(text.substr(0, 32));
    ostrel::documents::number_description(text.substr(0, 32));
    return 0;
}
