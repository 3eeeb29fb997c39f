// The JSON shapes of the document screens: register rows with their derived fields, the
// form data of one revision, and the detail screen.
#pragma once

#include "core/db.hpp"
#include "core/json.hpp"
#include "documents/revisions.hpp"

// Who sees a revision (the rule is written down in backend/README.md; scope.cpp holds the
// same rule for single revisions): the uploader's organisation always, others once a
// registered revision has been sent in a mail. For a query over `document_revisions d` whose
// $3 is the viewer's organisation.
#define OSTREL_VISIBLE_TO_VIEWER                                                                   \
    " AND (d.uploader_organisation_id = $3 OR (d.state = 'registered' AND EXISTS (SELECT 1 "       \
    "FROM document_mail_references vm WHERE vm.document_id = d.id))) "

namespace ostrel::documents {

// The members of the register page data a reader asks for. Every revision is most of the
// bytes and only the history view needs them, so a screen can read them when it shows it.
struct RegisterParts {
    bool all_documents = true;
    bool data = true;
    bool revision_history = true;
    bool document_statuses = true;
};
// From a comma-separated list of member names; empty means all. nullopt names an unknown
// member in `unknown`.
std::optional<RegisterParts> parse_register_parts(std::string_view list, std::string& unknown);

// Appends the register page data object: `data` (current, not obsolete), `allDocuments`,
// `revisionHistory` and `documentStatuses` (those `parts` asks for), over the project's
// registered revisions. Written as text: at tens of thousands of rows a value tree costs more
// than the query.
// Only what `viewer` (the organisation the reader takes part through) may see is written.
void write_register_payload(std::string& out, db::Connection& connection,
                            std::string_view organisation_id, std::string_view project_id,
                            std::string_view viewer, const RegisterParts& parts = {});
// Appends the temporary documents' members `"data":…,"revisionHistory":…,
// "documentStatuses":…` (no braces, so they can sit beside other members).
void write_temporary_payload(std::string& out, db::Connection& connection,
                             std::string_view organisation_id, std::string_view project_id,
                             std::string_view viewer);
// Detail screen: `document`, `revisions`, `mailReferences`.
json::object detail_payload(db::Connection& connection, const Revision& revision,
                            std::string_view viewer);

// What GET /api/documents/{id} answers in `data`.
json::object form_data(const Revision& revision);

} // namespace ostrel::documents
