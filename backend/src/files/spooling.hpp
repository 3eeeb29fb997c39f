// Bytes that single uploads are receiving right now, per organisation. A body is spooled to
// disk before its handler can count it, so without this many uploads started at once could
// each fit the allowance and together take far more disk than it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ostrel::files {

class SpoolingBytes {
    struct State {
        std::mutex mutex;
        std::map<std::string, std::uint64_t, std::less<>> held;
    };

  public:
    // Bytes set aside for one upload until it is released or dropped.
    class Hold {
      public:
        Hold(std::shared_ptr<State> state, std::string organisation_id, std::uint64_t bytes);
        ~Hold() { release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        void release();
        std::uint64_t bytes() const { return bytes_; }

      private:
        std::shared_ptr<State> state_;
        std::string organisation_id_;
        std::uint64_t bytes_;
        bool held_ = true;
    };

    // Sets `bytes` aside unless, with what is held already, they pass `room`; then nullptr.
    std::shared_ptr<Hold> reserve(const std::string& organisation_id, std::uint64_t bytes,
                                  std::uint64_t room);
    std::uint64_t held(std::string_view organisation_id);

  private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace ostrel::files
