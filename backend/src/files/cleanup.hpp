// Leftovers of interrupted work. Bytes are written before their record and records removed
// before their bytes, so a crash leaves bytes without a record, never the reverse; a record
// without bytes means the bytes were lost outside the server. Only leftovers older than the
// age given are touched, so work still in flight is never mistaken for one.
#pragma once

#include <chrono>
#include <filesystem>

namespace ostrel {
struct App;
}

namespace ostrel::files {

// Empties the spool and the export folder. Only at start, while nothing can be writing there.
void sweep_scratch(const std::filesystem::path& data_dir);

// Removes file records without bytes, stored bytes and thumbnails without a file record,
// multipart folders without an upload and scratch files, older than `age`.
void remove_orphans(App& app, std::chrono::seconds age);

// The oldest time a leftover may have, as stored in `created_at` columns.
std::string cutoff_time(std::chrono::seconds age);
bool older_than(const std::filesystem::path& path, std::chrono::seconds age);

} // namespace ostrel::files
