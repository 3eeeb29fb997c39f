// Who is asking and what they may reach, resolved once per request from the session.
// Handlers ask it instead of re-deriving rights; a record of another tenant is answered
// exactly like a missing one.
#pragma once

#include "core/db.hpp"
#include "core/http.hpp"
#include "core/json.hpp"
#include "core/session.hpp"

#include <functional>
#include <map>
#include <memory>

namespace ostrel {

struct App;

// Rights objects ({category: [key, …]}, only categories with keys) checks that need no source.
namespace rights {
bool has_category(const json::object& rights, std::string_view category);
bool has_permission(const json::object& rights, std::string_view category, std::string_view key);
} // namespace rights

// Where rights objects come from. The core only asks; the module that owns permission templates
// answers, once registered at start-up. Until then everyone holds nothing.
class RightsSource {
  public:
    virtual ~RightsSource() = default;
    virtual json::object project_rights(db::Connection& connection, std::string_view user_id,
                                        std::string_view project_id) const = 0;
    virtual json::object organisation_rights(db::Connection& connection, std::string_view user_id,
                                             std::string_view organisation_id) const = 0;
};

void set_rights_source(std::shared_ptr<const RightsSource> source);

struct OrganisationMembership {
    std::string organisation_id;
    std::string organisation_user_id;
    std::string name;
    std::string account_type;
    std::optional<std::string> logo;
    bool is_admin = false;
};

struct ProjectAccess {
    std::string project_id;
    std::string organisation_id; // the host organisation
    std::string name;
    std::string project_user_id;
    std::string member_organisation_id; // the organisation the user takes part through
    bool host = false;                  // the user takes part as a member of the host
};

class Access {
  public:
    Access(db::Database& database, SessionUser user);

    const SessionUser& user() const { return user_; }
    const std::vector<OrganisationMembership>& memberships() const { return memberships_; }
    const OrganisationMembership* membership(std::string_view organisation_id) const;

    // The project when the user takes part in it and it belongs to `organisation_id`.
    std::optional<ProjectAccess> project(std::string_view organisation_id,
                                         std::string_view project_id);
    // Projects the user takes part in, in name order.
    std::vector<ProjectAccess> projects();
    // A member, or someone taking part in one of its projects.
    bool can_see_organisation(std::string_view organisation_id);

    const json::object& project_rights(std::string_view project_id);
    const json::object& organisation_rights(std::string_view organisation_id);
    bool may(const ProjectAccess& project, std::string_view category, std::string_view key);
    bool may_use_category(const ProjectAccess& project, std::string_view category);
    // Any right in `category` when `keys` is empty, else one of `keys`; an empty category
    // asks for nothing.
    bool holds_in_project(std::string_view project_id, std::string_view category,
                          const std::vector<std::string_view>& keys);
    bool holds_in_organisation(std::string_view organisation_id, std::string_view category,
                               const std::vector<std::string_view>& keys);

  private:
    db::Database& database_;
    SessionUser user_;
    std::vector<OrganisationMembership> memberships_;
    std::map<std::string, json::object, std::less<>> project_rights_;
    std::map<std::string, json::object, std::less<>> organisation_rights_;
};

} // namespace ostrel
