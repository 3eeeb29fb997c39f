// Templates as the source of everyone's rights, and the changes to them that must be refused,
// against a real server on loopback.
#include "permissions/test_support.hpp"

namespace ostrel::testing {
namespace {

// The empty subclass gives these tests their own GoogleTest suite name while reusing the PeopleApi
// fixture unchanged.
class PermissionsApi : public PeopleApi {};

// One person is moved through six templates, three sets of permissions in two scopes each, and
// their rights are read back after every move. Because the same person is reused, a right left
// over from the previous template would show up as an extra entry.
TEST_F(PermissionsApi, LayoutsDeliverExactlyWhatTheAssignedTemplateGrants) {
    auto admin = as("admin@ostrel.test");
    struct Case {
        std::string name;
        std::vector<std::string> granted;
        std::string expected;
    };
    // The expected strings are compared whole, so order matters. Mixed grants documents,
    // directory, documents, yet expects directory first and can_upload_documents before
    // can_view_documents: sorted, not in the order granted.
    const std::vector<Case> cases = {
        {"Nothing", {}, "{}"},
        {"Budget only",
         {permission("project", "contracts", "can_manage_budget")},
         R"({"contracts":["can_manage_budget"]})"},
        {"Mixed",
         {permission("project", "documents", "can_view_documents"),
          permission("project", "directory", "can_add_people"),
          permission("project", "documents", "can_upload_documents")},
         R"({"directory":["can_add_people"],"documents":["can_upload_documents","can_view_documents"]})"},
    };
    // The person joins on No Access, so whatever rights appear in the loop come from the templates
    // assigned there.
    auto person =
        newcomer(admin, "derived@ostrel.test",
                 named(project_page(admin, ids.riverside).at("templates").as_array(), "No Access"));
    // The assignment call takes this project membership's id as its userId, so it can be looked up
    // only after the person has joined.
    auto member = project_user(admin, ids.riverside, "derived@ostrel.test");
    for (const auto& c : cases) {
        // Own templates of the project, and the organisation's templates for all projects.
        for (bool base : {false, true}) {
            auto id = new_template(admin, base ? "" : ids.riverside,
                                   c.name + (base ? " (base)" : ""), c.granted);
            // An assertion rather than an expectation: if the assignment failed, the rights read
            // next would still belong to the previous template and the comparison would mislead.
            ASSERT_EQ(put(admin, "/api/permissions/project/user-template",
                          json::object{{"userId", member}, {"templateId", id}})
                          .status,
                      200);
            EXPECT_EQ(project_rights(person, ids.riverside), c.expected) << c.name << base;
        }
    }
    // Taking the template away leaves nothing.
    ASSERT_EQ(put(admin, "/api/permissions/project/user-template",
                  json::object{{"userId", member}, {"templateId", nullptr}})
                  .status,
              200);
    EXPECT_EQ(project_rights(person, ids.riverside), "{}");
}

// After the person joins, each change is made to the template and none to the person. Their rights
// are read through the same client throughout, so an update or a delete has to take effect without
// a new assignment.
TEST_F(PermissionsApi, AnUpdateReplacesTheSetAndShowsAtOnceAndADeleteSaysWhoIsLeftWithout) {
    auto admin = as("admin@ostrel.test");
    auto id = new_template(admin, ids.riverside, "Replaced",
                           {permission("project", "mail", "can_send_mail"),
                            permission("project", "mail", "can_view_mail")});
    auto person = newcomer(admin, "replaced@ostrel.test", id);
    EXPECT_EQ(project_rights(person, ids.riverside),
              R"({"mail":["can_send_mail","can_view_mail"]})");

    // The body names one documents permission and does not mention the two mail ones. Both must
    // disappear, which shows that the list is the complete new set and not a patch on the old one.
    auto updated =
        put(admin, "/api/permissions/template/" + id,
            json::object{{"name", "Replaced"},
                         {"description", "now documents"},
                         {"icon", "Eye"},
                         {"permissions",
                          json::array{json::object{
                              {"id", permission("project", "documents", "can_view_documents")},
                              {"value", true}}}}});
    ASSERT_EQ(updated.status, 200) << updated.body;
    EXPECT_EQ(project_rights(person, ids.riverside), R"({"documents":["can_view_documents"]})");

    auto listed = admin.get("/api/permissions/template/" + id + "/permissions").json();
    // Entries carry a value flag, so the length of the list is not the number of grants. Only true
    // values are counted, and after the update that makes 1, where the template began with two.
    int granted = 0;
    for (const auto& entry : listed.at("templatePermissions").as_array()) {
        const auto& item = entry.as_object();
        EXPECT_EQ(item.at("id"), item.at("permissionId"));
        EXPECT_TRUE(item.at("permission").as_object().contains("category"));
        granted += item.at("value").as_bool() ? 1 : 0;
    }
    EXPECT_EQ(granted, 1);

    auto deleted = admin.del("/api/permissions/template/" + id);
    ASSERT_EQ(deleted.status, 200) << deleted.body;
    // Only the newcomer was given this template, hence a count of 1 and the singular wording in
    // the message.
    EXPECT_EQ(deleted.json().at("unassignedCount").as_int64(), 1);
    EXPECT_NE(deleted.json().at("message").as_string().find("1 person now has no template"),
              std::string::npos);
    EXPECT_EQ(project_rights(person, ids.riverside), "{}");
    auto page = project_page(admin, ids.riverside);
    for (const auto& row : page.at("projectUsers").as_array()) {
        if (row.as_object().at("email").as_string() == "replaced@ostrel.test") {
            EXPECT_TRUE(row.as_object().at("currentTemplateId").is_null());
        }
    }
}

// The refusals follow a pattern. A template that does not belong in the place, or a project the
// caller is not in, answers 404; a caller who can see the place but may not make the change gets
// 403.
TEST_F(PermissionsApi, AssignmentHazardsAreRefused) {
    auto admin = as("admin@ostrel.test");
    auto riverside = project_page(admin, ids.riverside);
    // The template grants nothing, so its refusal in the other project can only be about where it
    // belongs, not about what it would give.
    auto northgate_only = new_template(admin, ids.northgate, "Northgate only", {});
    auto norights_member = project_user(admin, ids.riverside, "norights@ostrel.test");
    auto admin_member = project_user(admin, ids.riverside, "admin@ostrel.test");
    auto northgate_member = project_user(admin, ids.northgate, "contracts@ostrel.test");
    auto organisation_template =
        named(admin.get("/api/organisation/" + ids.harbour + "/permissions")
                  .json()
                  .at("templates")
                  .as_array(),
              "Member");
    auto owner = named(riverside.at("templates").as_array(), "Project Owner");
    auto contracts = as("contracts@ostrel.test");
    auto guest = as("guest@ostrel.test");
    struct Case {
        std::string name;
        // Cases point at the clients declared above instead of owning one, so those clients must
        // outlive the table.
        Client* caller;
        std::string member;
        json::value template_id;
        int status;
    };
    // Each case breaks one thing. The first three keep a permitted caller and a valid member and
    // vary only the template. The next two send a null template, which leaves the caller as the
    // only ground for refusal. The last has the administrator giving themselves an owner template,
    // and is refused although the same caller may assign others.
    const std::vector<Case> cases = {
        {"another project's template", &admin, norights_member, json::value(northgate_only), 404},
        {"an organisation template in a project", &admin, norights_member,
         json::value(organisation_template), 404},
        {"no such template", &admin, norights_member, json::value("nope"), 404},
        {"without the permissions right", &contracts, norights_member, json::value(nullptr), 403},
        {"a project the caller is not in", &guest, northgate_member, json::value(nullptr), 404},
        {"an owner template for oneself", &admin, admin_member, json::value(owner), 403},
    };
    // Taken before the first attempt and compared after the last, so a request that answered with
    // an error but still changed some member's template would be caught.
    auto before = json::serialize(project_page(admin, ids.riverside).at("projectUsers"));
    for (const auto& c : cases) {
        auto reply = put(*c.caller, "/api/permissions/project/user-template",
                         json::object{{"userId", c.member}, {"templateId", c.template_id}});
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    }
    EXPECT_EQ(json::serialize(project_page(admin, ids.riverside).at("projectUsers")), before);

    // In an organisation: the membership decides the place, and it must be the named one's.
    auto kestrel_member = std::string(guest.get("/api/organisation/" + ids.kestrel + "/permissions")
                                          .json()
                                          .at("organisationUsers")
                                          .as_array()
                                          .at(0)
                                          .as_object()
                                          .at("id")
                                          .as_string());
    // The template and the organisationId both belong to harbour; only the membership comes from
    // kestrel. Trusting the organisationId in the body alone would let this through, so the
    // mismatch has to end in 404.
    EXPECT_EQ(put(admin, "/api/permissions/organisation/user-template",
                  json::object{{"organisationUserId", kestrel_member},
                               {"templateId", organisation_template},
                               {"organisationId", ids.harbour}})
                  .status,
              404);
    auto kestrel_owner = named(guest.get("/api/organisation/" + ids.kestrel + "/permissions")
                                   .json()
                                   .at("templates")
                                   .as_array(),
                               "Organisation Owner");
    // Here membership, template and organisation all belong to kestrel, so nothing is missing and
    // the answer is 403 instead of 404.
    EXPECT_EQ(put(guest, "/api/permissions/organisation/user-template",
                  json::object{{"organisationUserId", kestrel_member},
                               {"templateId", kestrel_owner},
                               {"organisationId", ids.kestrel}})
                  .status,
              403);
}

// Three ways of losing the owner template are tried: dropping its permissions right, renaming it
// and deleting it. All answer 409 and not 403, since the state of the template is what stands in
// the way, not the caller's rights. Reading the administrator's rights at the end shows that no
// refused attempt had already been written.
TEST_F(PermissionsApi, OwnerTemplatesCannotBeEditedIntoALockOut) {
    auto admin = as("admin@ostrel.test");
    auto owner =
        named(project_page(admin, ids.riverside).at("templates").as_array(), "Project Owner");
    auto everything_but_permissions = json::array{json::object{
        {"id", permission("project", "documents", "can_view_documents")}, {"value", true}}};
    // The name is left as it was, so the refusal can only come from the permission set.
    auto dropped =
        put(admin, "/api/permissions/template/" + owner,
            json::object{{"name", "Project Owner"}, {"permissions", everything_but_permissions}});
    EXPECT_EQ(dropped.status, 409) << dropped.body;
    // The reverse of the attempt above: the permissions right is kept and the name changes.
    auto renamed = put(
        admin, "/api/permissions/template/" + owner,
        json::object{{"name", "Project Lead"},
                     {"permissions",
                      json::array{json::object{{"id", permission("project", "permissions",
                                                                 "can_manage_project_permissions")},
                                               {"value", true}}}}});
    EXPECT_EQ(renamed.status, 409) << renamed.body;
    EXPECT_EQ(admin.del("/api/permissions/template/" + owner).status, 409);
    // The administrator still holds everything.
    EXPECT_NE(project_rights(admin, ids.riverside).find("can_manage_project_permissions"),
              std::string::npos);
}

// Base templates appear in a project's template list beside its own, but the right to manage
// project permissions does not extend to them. The same person is refused on a base template and
// then allowed on a project one, so the difference lies in the template and not in the person.
TEST_F(PermissionsApi, BaseTemplatesAreReadOnlyFromAProject) {
    auto admin = as("admin@ostrel.test");
    auto templates = project_page(admin, ids.riverside).at("templates").as_array();
    auto base = named(templates, "Budget Manager");
    // The template was picked by name, so the flag confirms that it really is a base template
    // before the refusals below rely on it.
    for (const auto& t : templates) {
        if (t.as_object().at("name").as_string() == "Budget Manager") {
            EXPECT_TRUE(t.as_object().at("isBaseTemplate").as_bool());
        }
    }
    // A project permissions manager without the organisation's permissions right.
    auto manager =
        new_template(admin, ids.riverside, "Project permissions manager",
                     {permission("project", "permissions", "can_manage_project_permissions")});
    // This person's rights come from the manager template alone, which is also the one they edit
    // further down. That edit sends the same permission again, so they do not remove their own
    // right by it.
    auto person = newcomer(admin, "project-manager@ostrel.test", manager);
    auto edit = json::object{{"name", "Budget Manager"}, {"permissions", json::array()}};
    auto refused = put(person, "/api/permissions/template/" + base, edit);
    EXPECT_EQ(refused.status, 403) << refused.body;
    // The status alone would not tell this refusal from an ordinary missing right, so the text
    // must point to the organisation level.
    EXPECT_NE(refused.body.find("organisation level"), std::string::npos);
    EXPECT_EQ(person.del("/api/permissions/template/" + base).status, 403);
    // Their own project's templates are theirs to change.
    EXPECT_EQ(
        put(person, "/api/permissions/template/" + manager,
            json::object{{"name", "Project permissions manager"},
                         {"permissions", json::array{json::object{
                                             {"id", permission("project", "permissions",
                                                               "can_manage_project_permissions")},
                                             {"value", true}}}}})
            .status,
        200);
    // Base templates are created from the organisation only, by a host.
    auto guest = as("guest@ostrel.test");
    // The body has an organisationId but no projectId, which makes this a request for a base
    // template.
    EXPECT_EQ(guest
                  .post("/api/permissions/template/project",
                        json::object{{"name", "Guest base"}, {"organisationId", ids.kestrel}})
                  .status,
              403);
}

// Reading, changing and deleting another tenant's template must all answer 404. A 403 would
// confirm to the guest that the id exists.
TEST_F(PermissionsApi, TemplatesOfOtherTenantsAreMissing) {
    auto admin = as("admin@ostrel.test");
    auto northgate_only = new_template(admin, ids.northgate, "Hidden", {});
    auto guest = as("guest@ostrel.test");
    EXPECT_EQ(guest.get("/api/permissions/template/" + northgate_only + "/permissions").status,
              404);
    EXPECT_EQ(
        put(guest, "/api/permissions/template/" + northgate_only, json::object{{"name", "Taken"}})
            .status,
        404);
    EXPECT_EQ(guest.del("/api/permissions/template/" + northgate_only).status, 404);
    // A base template is visible to anyone taking part in one of the organisation's projects.
    auto base =
        named(project_page(admin, ids.riverside).at("templates").as_array(), "Budget Manager");
    // The same guest on the same route now gets 200, so the 404s above come from where that
    // template belongs and not from the guest being barred from templates altogether.
    EXPECT_EQ(guest.get("/api/permissions/template/" + base + "/permissions").status, 200);
    // Unknown permissions are refused rather than dropped.
    auto bad = admin.post(
        "/api/permissions/template/project",
        json::object{
            {"name", "Bad"},
            {"organisationId", ids.harbour},
            {"projectId", ids.riverside},
            {"permissions",
             json::array{json::object{{"id", "o.billing.can_manage_billing"}, {"value", true}}}}});
    // The name is given and the organisation and project are ones the administrator works in, so
    // the 400 is down to the permission id. Dropping it silently would create a template granting
    // less than was asked for.
    EXPECT_EQ(bad.status, 400) << bad.body;
}

} // namespace
} // namespace ostrel::testing
