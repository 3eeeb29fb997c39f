/*
 * Keeps a running sum of the bytes set aside per organisation, behind one mutex that the holds
 * share with SpoolingBytes. reserve adds to the sum and hands out a Hold, and releasing that Hold
 * takes the same amount off once.
 */
#include "files/spooling.hpp"

namespace ostrel::files {

SpoolingBytes::Hold::Hold(std::shared_ptr<State> state, std::string organisation_id,
                          std::uint64_t bytes)
    : state_(std::move(state)), organisation_id_(std::move(organisation_id)), bytes_(bytes) {}

void SpoolingBytes::Hold::release() {
    std::lock_guard lock(state_->mutex);
    // upload releases by hand and the destructor calls this again, so a second call must change
    // nothing.
    if (!held_) {
        return;
    }
    held_ = false;
    auto found = state_->held.find(organisation_id_);
    if (found == state_->held.end()) {
        return;
    }
    found->second -= std::min(found->second, bytes_);
    if (found->second == 0) {
        state_->held.erase(found);
    }
}

std::shared_ptr<SpoolingBytes::Hold> SpoolingBytes::reserve(const std::string& organisation_id,
                                                            std::uint64_t bytes,
                                                            std::uint64_t room) {
    std::lock_guard lock(state_->mutex);
    auto& held = state_->held[organisation_id];
    // Compared by subtraction because held + bytes could overflow. With room 100 and 60 held, 50
    // is refused, as only 40 remain.
    if (held > room || bytes > room - held) {
        // The lookup above created an entry if there was none; a refusal should not leave it
        // behind.
        if (held == 0) {
            state_->held.erase(organisation_id);
        }
        return nullptr;
    }
    held += bytes;
    return std::make_shared<Hold>(state_, organisation_id, bytes);
}

std::uint64_t SpoolingBytes::held(std::string_view organisation_id) {
    std::lock_guard lock(state_->mutex);
    auto found = state_->held.find(organisation_id);
    return found == state_->held.end() ? 0 : found->second;
}

} // namespace ostrel::files
