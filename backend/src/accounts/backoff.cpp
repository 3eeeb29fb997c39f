/*
 * Keeps a failure count and a block time for each key, in one map behind one mutex. A failure
 * raises the count and may set a block; asking for the wait only reads it. Nothing here sleeps or
 * refuses, so the caller has to ask before an attempt and report the outcome after it.
 */
#include "accounts/backoff.hpp"

#include <algorithm>

namespace ostrel {

std::optional<std::chrono::seconds> Backoff::wait(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    auto now = Clock::now();
    if (found == entries_.end() || found->second.blocked_until <= now) {
        return std::nullopt;
    }
    auto left = std::chrono::ceil<std::chrono::seconds>(found->second.blocked_until - now);
    return std::max(left, std::chrono::seconds(1));
}

void Backoff::record_failure(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto now = Clock::now();
    if (entries_.size() > 100'000) {
        forget_stale(now);
    }
    Entry& entry = entries_[key];
    if (entry.failures > 0 && now - entry.last_failure > memory_) {
        entry = Entry{};
    }
    ++entry.failures;
    entry.last_failure = now;
    if (entry.failures >= free_failures_) {
        // The cap of 20 keeps the shift in range however many failures pile up. With settings 3,
        // 10 s and 60 s, failure 3 waits 10 s, failure 5 waits 40 s, and failure 6 gets 80 s cut
        // to 60 s.
        auto doublings = std::min(entry.failures - free_failures_, 20);
        auto wait = std::min<std::chrono::seconds>(first_wait_ * (1LL << doublings), longest_wait_);
        entry.blocked_until = now + wait;
    }
}

void Backoff::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

// Needs `mutex_` already held; entries still blocked are kept whatever their age.
void Backoff::forget_stale(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& item) {
        return item.second.blocked_until <= now && now - item.second.last_failure > memory_;
    });
}

} // namespace ostrel
