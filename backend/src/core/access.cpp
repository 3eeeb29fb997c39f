/*
 * Answers what one signed-in user belongs to and may do. Memberships are read when an Access is
 * built, projects are queried on each call, and rights objects are fetched on first use and then
 * kept. Rights come from a source installed for the whole process and guarded by a mutex, so
 * set_rights_source must run before the first request is served. The yes-or-no checks at the end
 * all reduce to looking up a category and key in those rights objects.
 */
#include "core/access.hpp"

#include <mutex>

namespace ostrel {

namespace {

std::mutex source_mutex;
std::shared_ptr<const RightsSource> installed_source;

// Returns a copy of the pointer, so the source stays alive while a caller uses it, even if another
// is installed meanwhile, and the lock is not held during database work.
std::shared_ptr<const RightsSource> current_source() {
    std::lock_guard lock(source_mutex);
    return installed_source;
}

} // namespace

void set_rights_source(std::shared_ptr<const RightsSource> source) {
    std::lock_guard lock(source_mutex);
    installed_source = std::move(source);
}

namespace rights {

// A missing category, a value that is not an array and an empty array all count as holding
// nothing.
bool has_category(const json::object& rights, std::string_view category) {
    auto it = rights.find(category);
    return it != rights.end() && it->value().is_array() && !it->value().as_array().empty();
}

bool has_permission(const json::object& rights, std::string_view category, std::string_view key) {
    auto it = rights.find(category);
    if (it == rights.end() || !it->value().is_array()) {
        return false;
    }
    // Entries that are not strings are passed over; a key must match exactly, case included.
    for (const auto& entry : it->value().as_array()) {
        if (entry.is_string() && entry.as_string() == key) {
            return true;
        }
    }
    return false;
}

} // namespace rights

Access::Access(db::Database& database, SessionUser user)
    : database_(database), user_(std::move(user)) {
    // Read once, so a membership added or removed later is not seen by this object. The column
    // order must match the fields of OrganisationMembership, which is filled by position.
    auto rows = database_.query(
        "SELECT o.id, ou.id, o.name, o.account_type, o.logo, ou.is_admin "
        "FROM organisation_users ou JOIN organisations o ON o.id = ou.organisation_id "
        "WHERE ou.user_id = $1 ORDER BY o.name",
        {user_.id});
    for (const auto& row : rows) {
        memberships_.push_back({row.text(0), row.text(1), row.text(2), row.text(3),
                                row.optional_text(4), row.flag(5)});
    }
}

// The pointer leads into this object's own list, so it must not outlive the Access. Null means the
// user is not a member.
const OrganisationMembership* Access::membership(std::string_view organisation_id) const {
    for (const auto& membership : memberships_) {
        if (membership.organisation_id == organisation_id) {
            return &membership;
        }
    }
    return nullptr;
}

namespace {

// Shared by project() and projects(), which append their own conditions or ordering. It names two
// organisations: the one that owns the project and the one the user takes part through.
// read_project reads the columns by position, so change both together.
constexpr const char* project_access_sql =
    "SELECT p.id, p.organisation_id, p.name, pu.id, ou.organisation_id "
    "FROM project_users pu JOIN projects p ON p.id = pu.project_id "
    "JOIN organisation_users ou ON ou.id = pu.organisation_user_id "
    "WHERE pu.user_id = $1";

ProjectAccess read_project(const db::Row& row) {
    ProjectAccess project{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), false};
    // A user from organisation B in a project owned by A gets false here; one who takes part
    // through A gets true.
    project.host = project.member_organisation_id == project.organisation_id;
    return project;
}

} // namespace

std::optional<ProjectAccess> Access::project(std::string_view organisation_id,
                                             std::string_view project_id) {
    // Both ids must match, so a real project asked for under the wrong organisation looks the same
    // as one that does not exist.
    static const std::string sql =
        std::string(project_access_sql) + " AND p.id = $2 AND p.organisation_id = $3";
    auto row = database_.first(sql, {user_.id, project_id, organisation_id});
    if (!row) {
        return std::nullopt;
    }
    return read_project(*row);
}

std::vector<ProjectAccess> Access::projects() {
    static const std::string sql = std::string(project_access_sql) + " ORDER BY p.name, p.id";
    std::vector<ProjectAccess> out;
    for (const auto& row : database_.query(sql, {user_.id})) {
        out.push_back(read_project(row));
    }
    return out;
}

bool Access::can_see_organisation(std::string_view organisation_id) {
    // Membership is already in memory, so the query runs only for people who are not members.
    if (membership(organisation_id)) {
        return true;
    }
    return database_
        .first("SELECT 1 FROM project_users pu JOIN projects p ON p.id = pu.project_id "
               "WHERE pu.user_id = $1 AND p.organisation_id = $2",
               {user_.id, organisation_id})
        .has_value();
}

// The reference stays valid as further projects are looked up, because a std::map does not move
// its entries. Changes to rights made after the first call are not seen by this object.
const json::object& Access::project_rights(std::string_view project_id) {
    auto found = project_rights_.find(project_id);
    if (found == project_rights_.end()) {
        json::object granted;
        if (auto source = current_source()) {
            auto connection = database_.lease();
            granted = source->project_rights(*connection, user_.id, project_id);
        }
        // An empty answer is kept as well, even when no source was installed, so it is not asked
        // for again.
        found = project_rights_.emplace(std::string(project_id), std::move(granted)).first;
    }
    return found->second;
}

const json::object& Access::organisation_rights(std::string_view organisation_id) {
    auto found = organisation_rights_.find(organisation_id);
    if (found == organisation_rights_.end()) {
        json::object granted;
        if (auto source = current_source()) {
            auto connection = database_.lease();
            granted = source->organisation_rights(*connection, user_.id, organisation_id);
        }
        found =
            organisation_rights_.emplace(std::string(organisation_id), std::move(granted)).first;
    }
    return found->second;
}

// Taking a ProjectAccess rather than an id means the caller has normally been through project()
// first. holds_in_project takes a bare id and leaves that step to its caller.
bool Access::may(const ProjectAccess& project, std::string_view category, std::string_view key) {
    return rights::has_permission(project_rights(project.project_id), category, key);
}

bool Access::may_use_category(const ProjectAccess& project, std::string_view category) {
    return rights::has_category(project_rights(project.project_id), category);
}

namespace {

bool holds(const json::object& rights, std::string_view category,
           const std::vector<std::string_view>& keys) {
    // The rights object was already fetched to make the call, so even a check that asks for
    // nothing costs a lookup the first time.
    if (category.empty()) {
        return true;
    }
    if (keys.empty()) {
        return rights::has_category(rights, category);
    }
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view key) {
        return rights::has_permission(rights, category, key);
    });
}

} // namespace

bool Access::holds_in_project(std::string_view project_id, std::string_view category,
                              const std::vector<std::string_view>& keys) {
    return holds(project_rights(project_id), category, keys);
}

bool Access::holds_in_organisation(std::string_view organisation_id, std::string_view category,
                                   const std::vector<std::string_view>& keys) {
    return holds(organisation_rights(organisation_id), category, keys);
}

} // namespace ostrel
