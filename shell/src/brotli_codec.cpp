/*
 * Unpacks a whole Brotli stream in one call into a buffer of the expected size, which the returned
 * GBytes then owns.
 */
#include "brotli_codec.hpp"

#include <brotli/decode.h>

namespace ostrel {

GBytes* brotli_decompress(std::span<const unsigned char> compressed, std::size_t original_size) {
    // At least one byte is requested because g_malloc(0) returns null.
    auto* out = static_cast<uint8_t*>(g_malloc(original_size ? original_size : 1));
    std::size_t decoded = original_size;
    const auto result =
        BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded, out);
    // A stream that decodes to fewer bytes than expected counts as corrupt too.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != original_size) {
        g_free(out);
        return nullptr;
    }
    return g_bytes_new_take(out, decoded);
}

} // namespace ostrel
