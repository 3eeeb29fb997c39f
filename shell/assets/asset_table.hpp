#pragma once
// The embedded UI file table: Brotli-compressed files keyed by their absolute path
// ("/index.html"). Generated at build time; read-only at run time.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace ostrel::assets {

struct Entry {
    std::string_view key;
    std::size_t offset;
    std::size_t size;
    std::size_t original_size;
};

struct CompressedFile {
    std::span<const unsigned char> bytes;
    std::size_t original_size;
};

// Entries sorted by key (generated).
std::span<const Entry> entries();
// The concatenated compressed contents (generated).
const unsigned char* blob();

// Exact-key lookup; nothing else is ever matched.
std::optional<CompressedFile> find(std::string_view key);

} // namespace ostrel::assets
