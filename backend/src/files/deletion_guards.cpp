#include "files/deletion_guards.hpp"

namespace ostrel::files {

void DeletionGuards::add(DeletionGuard guard) {
    std::lock_guard lock(mutex_);
    guards_.push_back(std::move(guard));
}

std::optional<Refusal> DeletionGuards::check(db::Connection& tx, Access& access,
                                             const FileRecord& record) const {
    std::vector<DeletionGuard> guards;
    {
        std::lock_guard lock(mutex_);
        guards = guards_;
    }
    for (const auto& guard : guards) {
        if (auto refusal = guard(tx, access, record)) {
            return refusal;
        }
    }
    return std::nullopt;
}

} // namespace ostrel::files
