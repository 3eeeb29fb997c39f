// The JSON shapes of the document screens: register rows with their derived fields, the
// form data of one revision, and the detail screen.
#pragma once

#include "core/db.hpp"
#include "core/json.hpp"
#include "documents/revisions.hpp"

namespace ostrel::documents {

// Register payload: `data` (current, not obsolete), `allDocuments`, `revisionHistory` and
// `documentStatuses`, over the project's registered revisions. Built in `storage`: tens of
// thousands of rows are made and dropped far faster in one monotonic arena.
json::object register_payload(db::Connection& connection, std::string_view organisation_id,
                              std::string_view project_id, const json::storage_ptr& storage);
// Temporary documents: `data`, `revisionHistory`, `documentStatuses`.
json::object temporary_payload(db::Connection& connection, std::string_view organisation_id,
                               std::string_view project_id, const json::storage_ptr& storage);
// Detail screen: `document`, `revisions`, `mailReferences`.
json::object detail_payload(db::Connection& connection, const Revision& revision);

// What GET /api/documents/{id} answers in `data`.
json::object form_data(const Revision& revision);

} // namespace ostrel::documents
