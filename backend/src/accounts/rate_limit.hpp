// Counts failed attempts per key (an address, an account) in a sliding window.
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
    void record_failure(const std::string& key);
    void clear(const std::string& key);

  private:
    void forget_old(std::deque<std::chrono::steady_clock::time_point>& times);

    int limit_;
    std::chrono::seconds window_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<std::chrono::steady_clock::time_point>> failures_;
};

} // namespace ostrel
