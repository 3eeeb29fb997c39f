// Features that keep their own records on stored files (a document revision, a sent mail's
// attachment) register a guard here. A plain storage delete asks every guard first, so the
// bytes behind such a record can only go the way that feature allows; a read asks the readers.
#pragma once

#include "files/records.hpp"

#include <functional>
#include <mutex>

namespace ostrel::files {

// Runs inside the delete's transaction. Answers a refusal to keep the file; otherwise it may
// remove its own rows for the file in `tx`, which commits together with the file record's removal.
using DeletionGuard = std::function<std::optional<Refusal>(db::Connection& tx, Access& access,
                                                           const FileRecord& record)>;
// Asked before a stored file is sent: false hides it (answered like a missing file).
using ReadGuard =
    std::function<bool(db::Connection& connection, Access& access, const FileRecord& record)>;

class DeletionGuards {
  public:
    void add(DeletionGuard guard);
    void add_reader(ReadGuard guard);
    std::optional<Refusal> check(db::Connection& tx, Access& access,
                                 const FileRecord& record) const;
    bool may_read(db::Connection& connection, Access& access, const FileRecord& record) const;

  private:
    mutable std::mutex mutex_;
    std::vector<DeletionGuard> guards_;
    std::vector<ReadGuard> readers_;
};

} // namespace ostrel::files
