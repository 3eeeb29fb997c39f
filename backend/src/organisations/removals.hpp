// Removing a project or an organisation with everything under it. Records go in one
// transaction, which also notes the stored objects they named; the objects are removed after
// it commits. A crash in between leaves notes, never a record without its bytes, and the
// clean-up pass removes what the notes name.
#pragma once

#include "core/db.hpp"

#include <string_view>

namespace ostrel {
struct App;
}

namespace ostrel::organisations {

// Inside the removing transaction: notes the objects of the project's stored files and
// uploads, then removes the project and every record under it.
void remove_project_records(db::Connection& tx, std::string_view project_id);
void remove_organisation_records(db::Connection& tx, std::string_view organisation_id);
// Notes the stored object of one file record (and its thumbnail) and removes the record.
void remove_file_record(db::Connection& tx, std::string_view organisation_id,
                        std::string_view file_id);

// Removes the noted objects, then the notes. After the transaction, and in the clean-up pass.
void finish_removals(App& app);

// Test builds only: ends the process at a named point, as a crash there would.
void crash_point(std::string_view name);

} // namespace ostrel::organisations
