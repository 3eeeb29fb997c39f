/*
 * Keeps the times of each key's counted uses, oldest first, under one mutex that forget_old and
 * prune expect their caller to hold. try_take refuses a full key, while record_failure counts
 * regardless.
 */
#include "accounts/rate_limit.hpp"

namespace ostrel {

void RateLimiter::forget_old(std::deque<std::chrono::steady_clock::time_point>& times) {
    auto cutoff = std::chrono::steady_clock::now() - window_;
    while (!times.empty() && times.front() < cutoff) {
        times.pop_front();
    }
}

bool RateLimiter::blocked(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = failures_.find(key);
    if (found == failures_.end()) {
        return false;
    }
    forget_old(found->second);
    return static_cast<int>(found->second.size()) >= limit_;
}

void RateLimiter::prune() {
    // A sweep visits every key under the lock, so it waits until there are more than 100,000.
    if (failures_.size() <= 100'000) {
        return;
    }
    for (auto it = failures_.begin(); it != failures_.end();) {
        forget_old(it->second);
        it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
}

bool RateLimiter::try_take(const std::string& key) {
    std::lock_guard lock(mutex_);
    prune();
    auto& times = failures_[key];
    forget_old(times);
    // With a limit of 3, the third use in the window finds two times and passes; the fourth finds
    // three and is refused.
    if (static_cast<int>(times.size()) >= limit_) {
        return false;
    }
    times.push_back(std::chrono::steady_clock::now());
    return true;
}

void RateLimiter::record_failure(const std::string& key) {
    std::lock_guard lock(mutex_);
    prune();
    auto& times = failures_[key];
    forget_old(times);
    times.push_back(std::chrono::steady_clock::now());
}

void RateLimiter::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

} // namespace ostrel
