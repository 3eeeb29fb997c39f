// The register's rule for deleting the bytes of a revision through storage: a registered
// revision is removed through the register, a revision sent by mail is never removed, and an
// unregistered one goes with its file when the caller may remove it.
#include "documents/handlers.hpp"
#include "documents/scope.hpp"

namespace ostrel::documents {

std::optional<files::Refusal> storage_delete_guard(db::Connection& tx, Access& access,
                                                   const files::FileRecord& record) {
    auto revision = load_revision(tx, record.id);
    if (!revision || revision->organisation_id != record.organisation_id) {
        return std::nullopt;
    }
    auto project = access.project(revision->organisation_id, revision->project_id);
    if (!project || !visible(*revision, *project, has_mail(tx, revision->id))) {
        return files::Refusal{404, "File not found"};
    }
    if (has_mail(tx, revision->id)) {
        return files::Refusal{409,
                              "Cannot delete a document that has been issued in mail transmittals"};
    }
    if (revision->state == "registered") {
        return files::Refusal{
            409, "A registered document can only be deleted from the document register"};
    }
    if (!permits(access, *project, *revision, Act::remove)) {
        return files::Refusal{403, "You do not have permission to do this"};
    }
    // The revision must not outlive its bytes.
    delete_revision(tx, *revision);
    return std::nullopt;
}

bool storage_read_guard(db::Connection& connection, Access& access,
                        const files::FileRecord& record) {
    auto revision = load_revision(connection, record.id);
    if (!revision || revision->organisation_id != record.organisation_id) {
        return true;
    }
    auto project = access.project(revision->organisation_id, revision->project_id);
    return project && visible(*revision, *project, has_mail(connection, revision->id));
}

} // namespace ostrel::documents
