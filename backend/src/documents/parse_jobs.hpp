// The work on uploaded documents that runs in the helper process (see core/sandbox.hpp):
// page counts, page text, thumbnails, combined PDFs and ZIPs. The server builds a job here
// and reads its answer here; the helper runs the matching handler.
#pragma once

#include "core/sandbox.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::documents {

struct ArchiveEntry;

sandbox::JobHandlers parse_job_handlers();

sandbox::Job page_count_job(const std::filesystem::path& file);
std::optional<int> page_count_answer(const sandbox::Outcome& outcome);

// The helper's reason when a file is not a PDF it can read.
inline constexpr std::string_view not_a_pdf = "the file could not be read as a PDF";

sandbox::Job page_text_job(const std::filesystem::path& file, int index);

sandbox::Job thumbnail_job(const std::filesystem::path& file, std::string_view content_type);

// The produced file is written to `output`; the job's answer is empty.
sandbox::Job merge_job(const std::vector<std::filesystem::path>& inputs,
                       const std::filesystem::path& output);
sandbox::Job zip_job(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& output);

// The most that one ZIP or combined PDF may gather, in bytes of its sources.
inline constexpr std::uint64_t export_source_limit = 2ULL * 1024 * 1024 * 1024;

} // namespace ostrel::documents
