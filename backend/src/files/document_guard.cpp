// The document register's rule for deleting the bytes of a revision through storage. It reads
// the revision with plain queries, so storage depends on no code of the documents feature.
#include "files/deletion_guards.hpp"

namespace ostrel::files {

namespace {

constexpr std::string_view category = "documents";

bool may_discard(Access& access, const FileRecord& record, const std::string& created_by) {
    auto project = access.project(record.organisation_id, record.project_id);
    if (!project) {
        return false;
    }
    if (access.may(*project, category, "can_delete_documents")) {
        return true;
    }
    // Whoever uploaded a revision may discard it while it is not in the register.
    return created_by == access.user().id && access.may(*project, category, "can_upload_documents");
}

} // namespace

std::optional<Refusal> document_revision_guard(db::Connection& tx, Access& access,
                                               const FileRecord& record) {
    auto revision = tx.first("SELECT state, created_by FROM document_revisions "
                             "WHERE id = $1 AND organisation_id = $2",
                             {record.id, record.organisation_id});
    if (!revision) {
        return std::nullopt;
    }
    if (tx.first("SELECT 1 FROM document_mail_references WHERE document_id = $1", {record.id})) {
        return Refusal{409, "Cannot delete a document that has been issued in mail transmittals"};
    }
    if (revision->text(0) == "registered") {
        return Refusal{409, "A registered document can only be deleted from the document register"};
    }
    if (!may_discard(access, record, revision->text(1))) {
        return Refusal{403, "You do not have permission to do this"};
    }
    // The revision must not outlive its bytes.
    tx.query("DELETE FROM document_revisions WHERE id = $1", {record.id});
    return std::nullopt;
}

} // namespace ostrel::files
