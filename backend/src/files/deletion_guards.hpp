// Features that keep their own records on stored files (a document revision, a sent mail's
// attachment) register a guard here. A plain storage delete asks every guard first, so the
// bytes behind such a record can only go the way that feature allows.
#pragma once

#include "files/records.hpp"

#include <functional>
#include <mutex>

namespace ostrel::files {

// Runs inside the delete's transaction. Answers a refusal to keep the file; otherwise it may
// remove its own rows for the file in `tx`, which commits together with the file record's removal.
using DeletionGuard = std::function<std::optional<Refusal>(db::Connection& tx, Access& access,
                                                           const FileRecord& record)>;

class DeletionGuards {
  public:
    void add(DeletionGuard guard);
    std::optional<Refusal> check(db::Connection& tx, Access& access,
                                 const FileRecord& record) const;

  private:
    mutable std::mutex mutex_;
    std::vector<DeletionGuard> guards_;
};

// The rule for document revisions: a registered revision is removed through the register, and a
// revision sent by mail is never removed; an unregistered one goes with its file.
std::optional<Refusal> document_revision_guard(db::Connection& tx, Access& access,
                                               const FileRecord& record);

} // namespace ostrel::files
