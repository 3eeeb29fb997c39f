/*
 * Lends memory blocks out as GBytes without copying and collects them for reuse once the last
 * reference is dropped. A ChunkBuffer hands its filled block over and takes another at once, so it
 * has one to write to. The pool must be owned by a shared_ptr, as each lent block keeps it alive.
 */
#include "body_chunk.hpp"

#include <utility>

namespace ostrel {

bool status_has_no_body(unsigned status) {
    return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

namespace {

// What a chunk's GBytes owns: its block, and the pool it returns to.
struct LentBlock {
    std::shared_ptr<ChunkPool> pool;
    ChunkPool::Block block;
};

} // namespace

ChunkPool::ChunkPool(std::size_t capacity, std::size_t keep_blocks)
    : capacity_(capacity), keep_blocks_(keep_blocks) {}

ChunkPool::Block ChunkPool::take() {
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            Block block = std::move(free_.back());
            free_.pop_back();
            return block;
        }
    }
    // The extra byte is room for the flag finish_data puts after a full block's data.
    return std::make_unique_for_overwrite<std::uint8_t[]>(capacity_ + 1);
}

GBytes* ChunkPool::hand_over(Block block, std::size_t size) {
    auto lent = std::make_unique<LentBlock>(LentBlock{shared_from_this(), std::move(block)});
    const std::uint8_t* data = lent->block.get();
    return g_bytes_new_with_free_func(
        data, size,
        [](gpointer p) {
            // Runs on whichever thread drops the last reference, hence the pool's mutex.
            std::unique_ptr<LentBlock> back(static_cast<LentBlock*>(p));
            back->pool->give_back(std::move(back->block));
        },
        lent.release());
}

void ChunkPool::give_back(Block block) {
    std::lock_guard lock(mutex_);
    // Past the limit the block is freed instead of kept.
    if (free_.size() < keep_blocks_)
        free_.push_back(std::move(block));
}

std::size_t ChunkPool::free_blocks() const {
    std::lock_guard lock(mutex_);
    return free_.size();
}

ChunkBuffer::ChunkBuffer(std::shared_ptr<ChunkPool> pool)
    : pool_(std::move(pool)), block_(pool_->take()) {}

GBytes* ChunkBuffer::finish_data() {
    // With 10 bytes used, the flag lands at index 10 and the chunk is 11 bytes long.
    block_[used_] = kChunkData;
    GBytes* bytes = pool_->hand_over(std::exchange(block_, pool_->take()), used_ + 1);
    used_ = 0;
    return bytes;
}

GBytes* ChunkBuffer::end_marker() {
    static const std::uint8_t flag = kChunkEnd;
    return g_bytes_new_static(&flag, 1);
}

} // namespace ostrel
