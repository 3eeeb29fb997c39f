// Reading PDFs (page count, page text, a picture of the first page) and joining several
// into one. A file that cannot be read as a PDF answers nullopt or false.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::documents {

std::optional<int> pdf_page_count(const std::filesystem::path& file);

// The text of page `index` (from 0) in reading layout, lines kept apart.
std::optional<std::string> pdf_page_text(const std::filesystem::path& file, int index);

// The first page drawn to fit within the box, as 8-bit RGB rows without padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::string rgb;
};
std::optional<Picture> pdf_first_page(const std::filesystem::path& file, int max_width,
                                      int max_height);

// Writes the pages of `inputs`, file by file and page by page, into `output`.
bool merge_pdfs(const std::vector<std::filesystem::path>& inputs,
                const std::filesystem::path& output);

} // namespace ostrel::documents
