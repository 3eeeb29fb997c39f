// ZIP files of stored documents, and the scratch files that produced downloads live in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::documents {

struct ArchiveEntry {
    std::string name; // file name inside the archive
    std::filesystem::path source;
};

bool write_zip(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& output);

// Names as given, made unique the way a file manager would: "plan.pdf", "plan (2).pdf".
std::vector<std::string> unique_names(const std::vector<std::string>& names);

// A fresh path under `data_dir`/exports. Exports older than an hour are removed on the way:
// a download already being sent keeps its open file.
std::filesystem::path export_path(const std::filesystem::path& data_dir, std::string_view suffix);

} // namespace ostrel::documents
