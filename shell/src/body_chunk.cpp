#include "body_chunk.hpp"

namespace ostrel {

bool status_has_no_body(unsigned status) {
    return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

ChunkBuffer::ChunkBuffer(std::size_t capacity)
    : data_(static_cast<std::uint8_t*>(g_malloc(capacity + 1))), capacity_(capacity) {}

ChunkBuffer::~ChunkBuffer() {
    g_free(data_);
}

GBytes* ChunkBuffer::finish_data() {
    data_[used_] = kChunkData;
    GBytes* bytes = g_bytes_new_take(g_realloc(data_, used_ + 1), used_ + 1);
    data_ = static_cast<std::uint8_t*>(g_malloc(capacity_ + 1));
    used_ = 0;
    return bytes;
}

GBytes* ChunkBuffer::end_marker() {
    static const std::uint8_t flag = kChunkEnd;
    return g_bytes_new_static(&flag, 1);
}

} // namespace ostrel
