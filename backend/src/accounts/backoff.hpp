// Failed sign-ins slow down the one who fails: each (account, client address) pair has its own
// growing delay, so a stranger guessing at an account delays only themself, never the owner
// signing in from elsewhere.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace ostrel {

class Backoff {
  public:
    using Clock = std::chrono::steady_clock;

    // `free_failures` failures cost nothing; each one after doubles the wait from `first_wait`,
    // up to `longest_wait`. A key with no failure for `memory` is forgotten.
    Backoff(int free_failures, std::chrono::seconds first_wait, std::chrono::seconds longest_wait,
            std::chrono::seconds memory = std::chrono::hours(24))
        : free_failures_(free_failures), first_wait_(first_wait), longest_wait_(longest_wait),
          memory_(memory) {}

    // How long `key` must still wait before its next attempt, if at all.
    std::optional<std::chrono::seconds> wait(const std::string& key);
    void record_failure(const std::string& key);
    void clear(const std::string& key);

  private:
    struct Entry {
        int failures = 0;
        Clock::time_point last_failure;
        Clock::time_point blocked_until;
    };
    void forget_stale(Clock::time_point now);

    int free_failures_;
    std::chrono::seconds first_wait_;
    std::chrono::seconds longest_wait_;
    std::chrono::seconds memory_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace ostrel
