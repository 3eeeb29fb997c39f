#pragma once
// Response bodies travel to the page as chunks with one trailing flag byte:
// 0 = the bytes before it are data, 1 = the body has ended (no data).
#include <cstddef>
#include <cstdint>
#include <glib.h>

namespace ostrel {

inline constexpr std::uint8_t kChunkData = 0;
inline constexpr std::uint8_t kChunkEnd = 1;

// Statuses whose responses never carry a body.
bool status_has_no_body(unsigned status);

// One chunk under construction: data is written straight into the buffer that is
// finally handed over, so a chunk is never copied on its way out.
class ChunkBuffer {
  public:
    explicit ChunkBuffer(std::size_t capacity);
    ~ChunkBuffer();
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;

    std::uint8_t* free_space() { return data_ + used_; }
    std::size_t free_size() const { return capacity_ - used_; }
    std::size_t used() const { return used_; }
    void commit(std::size_t n) { used_ += n; }

    // Appends the flag and releases the buffer; the ChunkBuffer is empty afterwards.
    GBytes* finish_data();
    static GBytes* end_marker();

  private:
    std::uint8_t* data_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

} // namespace ostrel
