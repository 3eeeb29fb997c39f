// The permission catalogue and how templates and personal grants combine into the rights
// objects of the layout replies: {category: [key, …]}, only categories with keys.
#pragma once

#include "core/access.hpp"
#include "core/db.hpp"
#include "core/json.hpp"

#include <memory>

namespace ostrel::rights {

struct PermissionDefinition {
    const char* scope; // "organisation" or "project"
    const char* category;
    const char* name;
    const char* description;
};

const std::vector<PermissionDefinition>& catalogue();
std::string permission_id(std::string_view scope, std::string_view category, std::string_view name);
void install_catalogue(db::Connection& connection);

json::object project_rights(db::Connection& connection, std::string_view user_id,
                            std::string_view project_id);
json::object organisation_rights(db::Connection& connection, std::string_view user_id,
                                 std::string_view organisation_id);

// The source the core asks (core/access.hpp), registered from app.cpp.
std::shared_ptr<const RightsSource> template_rights();

} // namespace ostrel::rights
