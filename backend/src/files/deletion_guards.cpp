/*
 * Keeps two lists of callbacks behind one mutex and runs them against a file record: check stops
 * at the first refusal, may_read at the first reader that answers false.
 */
#include "files/deletion_guards.hpp"

#include <algorithm>

namespace ostrel::files {

void DeletionGuards::add(DeletionGuard guard) {
    std::lock_guard lock(mutex_);
    guards_.push_back(std::move(guard));
}

void DeletionGuards::add_reader(ReadGuard guard) {
    std::lock_guard lock(mutex_);
    readers_.push_back(std::move(guard));
}

bool DeletionGuards::may_read(db::Connection& connection, Access& access,
                              const FileRecord& record) const {
    // Copied so that the callbacks, which are handed a database connection, run without the mutex
    // held.
    std::vector<ReadGuard> readers;
    {
        std::lock_guard lock(mutex_);
        readers = readers_;
    }
    // With no readers registered this is true, and the file may be read.
    return std::all_of(readers.begin(), readers.end(),
                       [&](const ReadGuard& reader) { return reader(connection, access, record); });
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
