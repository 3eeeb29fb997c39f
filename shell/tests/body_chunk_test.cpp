/*
 * Checks how body bytes are packed into chunks for a reader that must tell data from the end. A
 * ChunkBuffer is filled through free_space and commit, then finish_data hands its block out as
 * GBytes with a 0 flag byte after the data, while the end marker is a lone 1. Dropping the last
 * reference to a chunk gives its block back to the ChunkPool, so the tests follow blocks by
 * address and by free count.
 */
#include "body_chunk.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace ostrel {
namespace {

// Takes over the caller's reference: the bytes are copied out and the chunk is unreffed, so it
// must not be used afterwards.
std::string as_string(GBytes* bytes) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string out(data ? data : "", size);
    g_bytes_unref(bytes);
    return out;
}

void write(ChunkBuffer& buf, const std::string& s) {
    ASSERT_LE(s.size(), buf.free_size());
    std::memcpy(buf.free_space(), s.data(), s.size());
    buf.commit(s.size());
}

TEST(BodyChunk, DataChunksEndWithFlagZeroAndTheEndIsOneFlagByte) {
    ChunkBuffer buf(std::make_shared<ChunkPool>(8, 1));
    write(buf, "abc");
    write(buf, "de");
    EXPECT_EQ(as_string(buf.finish_data()), std::string("abcde\0", 6));
    EXPECT_EQ(buf.used(), 0u);
    EXPECT_EQ(buf.free_size(), 8u);
    write(buf, "12345678");
    EXPECT_EQ(buf.free_size(), 0u);
    EXPECT_EQ(as_string(buf.finish_data()), std::string("12345678\0", 9));
    EXPECT_EQ(as_string(ChunkBuffer::end_marker()), std::string("\1", 1));
}

TEST(BodyChunk, BinaryDataKeepsEveryByteIncludingFlagValues) {
    ChunkBuffer buf(std::make_shared<ChunkPool>(256, 1));
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    write(buf, all);
    const std::string chunk = as_string(buf.finish_data());
    ASSERT_EQ(chunk.size(), 257u);
    EXPECT_EQ(chunk.substr(0, 256), all);
    EXPECT_EQ(chunk.back(), '\0');
}

TEST(BodyChunk, AChunksMemoryIsReusedOnceThePageHasItAndThePoolKeepsItsLimit) {
    auto pool = std::make_shared<ChunkPool>(4, 2);
    ChunkBuffer buf(pool);
    write(buf, "abcd");
    GBytes* first = buf.finish_data();
    const void* first_memory = g_bytes_get_data(first, nullptr);
    EXPECT_EQ(as_string(first), std::string("abcd\0", 5));
    EXPECT_EQ(pool->free_blocks(), 1u);
    // The buffer already holds its next block; the one after that is the first one again.
    GBytes* second = buf.finish_data();
    write(buf, "wxyz");
    GBytes* third = buf.finish_data();
    EXPECT_EQ(g_bytes_get_data(third, nullptr), first_memory);
    EXPECT_EQ(as_string(third), std::string("wxyz\0", 5));
    // The third chunk's block is back in the pool by now. This call hands out the block the buffer
    // holds and the buffer takes the returned one, which leaves none free.
    GBytes* fourth = buf.finish_data();
    GBytes* fifth = buf.finish_data();
    EXPECT_EQ(pool->free_blocks(), 0u);
    for (GBytes* chunk : {second, fourth, fifth})
        g_bytes_unref(chunk);
    // Three blocks come back, from second, fourth and fifth, but the pool was made with a limit of
    // 2, so it keeps two.
    EXPECT_EQ(pool->free_blocks(), 2u);
}

TEST(BodyChunk, AChunkOutlivesEveryOtherOwnerOfItsPool) {
    GBytes* chunk = nullptr;
    {
        ChunkBuffer buf(std::make_shared<ChunkPool>(3, 1));
        write(buf, "xyz");
        chunk = buf.finish_data();
    }
    // The buffer held the only outside reference to the pool, so the chunk has to keep its memory
    // valid by itself.
    EXPECT_EQ(as_string(chunk), std::string("xyz\0", 4));
}

TEST(BodyChunk, StatusesWithoutBody) {
    for (unsigned s : {101u, 103u, 204u, 205u, 304u})
        EXPECT_TRUE(status_has_no_body(s)) << s;
    for (unsigned s : {100u, 200u, 201u, 206u, 301u, 302u, 400u, 404u, 500u})
        EXPECT_FALSE(status_has_no_body(s)) << s;
}

} // namespace
} // namespace ostrel
