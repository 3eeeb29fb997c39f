// Counts attempts per key (a client address, an email address) in a sliding window.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ostrel {

class RateLimiter {
  public:
    RateLimiter(int limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

    bool blocked(const std::string& key);
    // Counts one use of `key`, unless it is over the limit already: then false, nothing counted.
    bool try_take(const std::string& key);
    void record_failure(const std::string& key);
    void clear(const std::string& key);

  private:
    void forget_old(std::deque<std::chrono::steady_clock::time_point>& times);
    void prune(); // drops keys with nothing left in the window, once there are many

    int limit_;
    std::chrono::seconds window_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<std::chrono::steady_clock::time_point>> failures_;
};

} // namespace ostrel
