/*
 * Checks the asset table together with the decompressor its entries need. A lookup yields
 * compressed bytes plus their original size, and both go to brotli_decompress, whose result a
 * BytesPtr holds. The tests go from one known page to a list of required keys, then walk the whole
 * table, and end with input the decompressor must refuse.
 */
#include "asset_table.hpp"
#include "brotli_codec.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string_view>

namespace ostrel {
namespace {

TEST(AssetTable, HoldsTheEntryPageAndMatchesOnlyExactKeys) {
    const auto index = assets::find("/index.html");
    ASSERT_TRUE(index.has_value());
    BytesPtr html(brotli_decompress(index->bytes, index->original_size));
    ASSERT_NE(html, nullptr);
    const std::string_view text(static_cast<const char*>(g_bytes_get_data(html.get(), nullptr)),
                                g_bytes_get_size(html.get()));
    EXPECT_NE(text.find("<html"), std::string_view::npos);
    for (const char* near : {"index.html", "/index.htm", "/index.html/", "/INDEX.HTML", ""})
        EXPECT_FALSE(assets::find(near).has_value()) << near;
}

// Served beside the app's own files: page icons, product logos and the link association files
// that phones fetch from the service's origin.
TEST(AssetTable, HoldsTheIconsLogosAndWellKnownFiles) {
    for (const char* key : {"/favicon.ico", "/favicon.svg", "/logo/ostrel_logo_full.svg",
                            "/logo/ostrel_logo_full_white.svg", "/.well-known/assetlinks.json",
                            "/.well-known/apple-app-site-association"})
        EXPECT_TRUE(assets::find(key).has_value()) << key;
}

TEST(AssetTable, KeysAreSortedUniqueAndEveryFileDecompresses) {
    const auto entries = assets::entries();
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key.front(), '/');
        if (i > 0) {
            // Strictly less covers two rules at once: a key out of order fails, and so does a
            // repeated one.
            EXPECT_LT(entries[i - 1].key, entries[i].key);
        }
        const auto file = assets::find(entries[i].key);
        ASSERT_TRUE(file.has_value()) << entries[i].key;
        BytesPtr bytes(brotli_decompress(file->bytes, file->original_size));
        EXPECT_NE(bytes, nullptr) << entries[i].key;
    }
}

TEST(BrotliCodec, RejectsCorruptInputAndWrongSizes) {
    const unsigned char garbage[] = {0xff, 0x00, 0x12, 0x34};
    EXPECT_EQ(brotli_decompress(garbage, 10), nullptr);
    const auto index = assets::find("/index.html");
    ASSERT_TRUE(index.has_value());
    // The size is part of the contract: good data with a size one byte too large gives null, not a
    // shorter result.
    EXPECT_EQ(brotli_decompress(index->bytes, index->original_size + 1), nullptr);
}

} // namespace
} // namespace ostrel
