#pragma once
// Response bodies travel to the page as chunks with one trailing flag byte:
// 0 = the bytes before it are data, 1 = the body has ended (no data).
#include <cstddef>
#include <cstdint>
#include <glib.h>
#include <memory>
#include <mutex>
#include <vector>

namespace ostrel {

inline constexpr std::uint8_t kChunkData = 0;
inline constexpr std::uint8_t kChunkEnd = 1;

// Statuses whose responses never carry a body.
bool status_has_no_body(unsigned status);

// Memory for chunks of one capacity. A chunk's block comes back when the page has been sent
// the chunk, and the next chunk reuses it while its pages are still mapped: at loopback
// speed, faulting fresh pages in costs more than copying the bytes.
class ChunkPool : public std::enable_shared_from_this<ChunkPool> {
  public:
    using Block = std::unique_ptr<std::uint8_t[]>;

    // Keeps at most `keep_blocks` free blocks; more are released as they come back.
    ChunkPool(std::size_t capacity, std::size_t keep_blocks);

    std::size_t capacity() const { return capacity_; }
    // A block of capacity() bytes plus one for the flag.
    Block take();
    // The first `size` bytes of the block as GBytes, which give the block back when freed.
    GBytes* hand_over(Block block, std::size_t size);
    std::size_t free_blocks() const;

  private:
    void give_back(Block block);

    const std::size_t capacity_;
    const std::size_t keep_blocks_;
    mutable std::mutex mutex_; // GBytes may be freed on any thread
    std::vector<Block> free_;
};

// One chunk under construction: data is written straight into the block that is finally
// handed over, so a chunk is never copied on its way out.
class ChunkBuffer {
  public:
    explicit ChunkBuffer(std::shared_ptr<ChunkPool> pool);

    std::uint8_t* free_space() { return block_.get() + used_; }
    std::size_t free_size() const { return pool_->capacity() - used_; }
    std::size_t used() const { return used_; }
    void commit(std::size_t n) { used_ += n; }

    // Appends the flag and hands the bytes over; the ChunkBuffer is empty afterwards.
    GBytes* finish_data();
    static GBytes* end_marker();

  private:
    std::shared_ptr<ChunkPool> pool_;
    ChunkPool::Block block_;
    std::size_t used_ = 0;
};

} // namespace ostrel
