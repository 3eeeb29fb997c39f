// The JSON shapes of the document screens: register rows with their derived fields, the
// form data of one revision, and the detail screen.
#pragma once

#include "core/db.hpp"
#include "core/json.hpp"
#include "documents/revisions.hpp"

namespace ostrel::documents {

// Appends the register page data object: `data` (current, not obsolete), `allDocuments`,
// `revisionHistory` and `documentStatuses`, over the project's registered revisions. Written
// as text: at tens of thousands of rows a value tree costs more than the query.
void write_register_payload(std::string& out, db::Connection& connection,
                            std::string_view organisation_id, std::string_view project_id);
// Appends the temporary documents' members `"data":…,"revisionHistory":…,
// "documentStatuses":…` (no braces, so they can sit beside other members).
void write_temporary_payload(std::string& out, db::Connection& connection,
                             std::string_view organisation_id, std::string_view project_id);
// Detail screen: `document`, `revisions`, `mailReferences`.
json::object detail_payload(db::Connection& connection, const Revision& revision);

// What GET /api/documents/{id} answers in `data`.
json::object form_data(const Revision& revision);

} // namespace ostrel::documents
