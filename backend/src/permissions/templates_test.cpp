/*
 * Pins down the pure template rules, which need no database or server: which names count as owner
 * names, which edits of an owner template are refused, and which icon is stored.
 */
#include "permissions/templates.hpp"

#include <gtest/gtest.h>

namespace ostrel::permissions {
namespace {

TEST(TemplateRules, OwnerNames) {
    for (const char* name : {"Project Owner", "owner", "SITE OWNER", "Co-Owners"}) {
        EXPECT_TRUE(is_owner_name(name)) << name;
    }
    // The word must appear unbroken: "Co-Owners" above matches in the middle of a name and in any
    // case, while "Ow ner" does not.
    for (const char* name : {"", "Own", "Budget Manager", "Ow ner"}) {
        EXPECT_FALSE(is_owner_name(name)) << name;
    }
}

TEST(TemplateRules, OwnerTemplatesKeepTheirNameAndTheRightToManagePermissions) {
    const auto project_manage = managing_permission_id("project");
    const auto organisation_manage = managing_permission_id("organisation");
    EXPECT_EQ(project_manage, "p.permissions.can_manage_project_permissions");
    struct Case {
        std::string scope, old_name, new_name;
        std::set<std::string> granted;
        bool refused;
    };
    // The old name decides whether the rule applies, so "Viewer" may become "Owner" with nothing
    // granted. An owner template needs the managing key of its own scope; the other scope's key is
    // refused.
    const std::vector<Case> cases = {
        {"project", "Project Owner", "Project Owner", {project_manage}, false},
        {"project", "Project Owner", "Project Owner", {}, true},
        {"project", "Project Owner", "Project Lead", {project_manage}, true},
        {"project", "Project Owner", "Project Owner", {organisation_manage}, true},
        {"organisation", "Organisation Owner", "Owner", {organisation_manage}, false},
        {"organisation", "Organisation Owner", "Owner", {project_manage}, true},
        {"project", "Viewer", "Viewer", {}, false},
        {"project", "Viewer", "Owner", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(owner_edit_problem(c.scope, c.old_name, c.new_name, c.granted).has_value(),
                  c.refused)
            << c.scope << " " << c.old_name << " → " << c.new_name;
    }
}

TEST(TemplateRules, UnknownIconsBecomeTheDefault) {
    EXPECT_EQ(known_icon("HardHat"), "HardHat");
    // Matching is case-sensitive, so "hardhat" falls back just as an empty name does.
    EXPECT_EQ(known_icon("hardhat"), "Users");
    EXPECT_EQ(known_icon(""), "Users");
}

} // namespace
} // namespace ostrel::permissions
