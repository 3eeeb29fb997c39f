#pragma once
#include "gobject_ptr.hpp"

#include <cstddef>
#include <glib.h>
#include <span>

namespace ostrel {

// Decompresses a Brotli stream whose decompressed size is known; returns nullptr on
// corrupt input. The result is handed to the web view without another copy.
GBytes* brotli_decompress(std::span<const unsigned char> compressed, std::size_t original_size);

} // namespace ostrel
