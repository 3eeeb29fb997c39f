// Rights delivery and tenant isolation against a real server on loopback.
#include "testing/server_process.hpp"

#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

namespace json = boost::json;

// Tests run against one server shared by the suite, so whatever a test stores there is visible to
// the tests after it. A test that adds data must either remove it or leave the others unaffected.
class OrganisationsApi : public SharedServerTest {
  protected:
    static void SetUpTestSuite() {
        // The base class goes first, because the next line already uses the server.
        SharedServerTest::SetUpTestSuite();
        ids = server->demo();
    }
    // Returns a new client with its own login, so several users can be active in one test. A
    // failed login is reported but does not stop the test: ASSERT_EQ needs a function returning
    // void.
    static Client as(std::string_view email) {
        auto client = server->client();
        EXPECT_EQ(client.login(email).status, 200);
        return client;
    }
    // Static because the suite's set-up is static and GoogleTest builds a new fixture object for
    // each test.
    static inline ServerProcess::Demo ids;
};

// Takes the organisation apart from the project, so a test can also pair a project with an
// organisation that does not host it.
std::string project_layout(const ServerProcess::Demo&, const std::string& organisation,
                           const std::string& project) {
    return "/api/project/" + organisation + "/" + project + "/layout";
}

// Compares four users, from one with a single right to the administrator, at project level and,
// for two of them, at organisation level too.
TEST_F(OrganisationsApi, DemoUsersReceiveExactlyTheirRights) {
    auto contracts = as("contracts@ostrel.test");
    for (const auto& project : {ids.riverside, ids.northgate}) {
        auto reply = contracts.get(project_layout(ids, ids.harbour, project)).json();
        // Comparing the serialised text makes an extra category or an extra right fail, not just a
        // missing one.
        EXPECT_EQ(json::serialize(reply.at("projectPermissions")),
                  R"({"contracts":["can_manage_budget"]})");
        EXPECT_TRUE(reply.at("isHostOrganisation").as_bool());
    }
    // Rights held in projects must not show up at organisation level: the same user gets an empty
    // object here, though this is the user's primary organisation.
    auto org = contracts.get("/api/organisation/" + ids.harbour + "/layout").json();
    EXPECT_EQ(json::serialize(org.at("orgPermissions")), "{}");
    EXPECT_TRUE(org.at("isUsersPrimaryOrganisation").as_bool());
    EXPECT_TRUE(org.at("isHostAccountType").as_bool());

    // A user without rights can still open the layout and receives an empty object, not an error
    // or a null.
    auto norights = as("norights@ostrel.test");
    EXPECT_EQ(json::serialize(norights.get(project_layout(ids, ids.harbour, ids.riverside))
                                  .json()
                                  .at("projectPermissions")),
              "{}");

    auto guest = as("guest@ostrel.test");
    auto guest_project = guest.get(project_layout(ids, ids.harbour, ids.riverside)).json();
    const auto& guest_rights = guest_project.at("projectPermissions").as_object();
    // The size together with the two names below proves that there is no third category.
    EXPECT_EQ(guest_rights.size(), 2u);
    EXPECT_TRUE(guest_rights.contains("documents"));
    EXPECT_TRUE(guest_rights.contains("mail"));
    EXPECT_FALSE(guest_project.at("isHostOrganisation").as_bool());

    auto admin = as("admin@ostrel.test");
    // Plain auto copies the object. The reply is a temporary, so a reference into it would dangle
    // after this statement.
    auto admin_rights = admin.get(project_layout(ids, ids.harbour, ids.northgate))
                            .json()
                            .at("projectPermissions")
                            .as_object();
    // Checks presence only: a further category would not fail here, but one missing from the
    // administrator's set would, and the message names it.
    for (const char* category :
         {"directory", "mail", "ai_chat", "documents", "procurement", "contracts", "quality_safety",
          "settings", "tools", "permissions"}) {
        EXPECT_TRUE(admin_rights.contains(category)) << category;
    }
    auto admin_org = admin.get("/api/organisation/" + ids.harbour + "/layout")
                         .json()
                         .at("orgPermissions")
                         .as_object();
    // The organisation has its own set of categories: tenders, user_applications and billing are
    // expected here and not in the project list above, while mail and contracts are expected only
    // there.
    for (const char* category : {"directory", "documents", "tenders", "settings", "tools",
                                 "permissions", "user_applications", "billing"}) {
        EXPECT_TRUE(admin_org.contains(category)) << category;
    }
}

// Covers a user who belongs to Kestrel and takes part in one of Harbour's projects. Three outcomes
// must stay apart: what the guest may see, what is refused with 403 because the guest knows the
// project, and what is answered with 404 as if it did not exist.
TEST_F(OrganisationsApi, GuestSeesOnlyWhatItTakesPartIn) {
    auto guest = as("guest@ostrel.test");
    auto header = guest.get("/api/layout").json().at("header").as_object();
    // ASSERT rather than EXPECT, because the next check reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(header.at("projects").as_array().size(), 1u);
    EXPECT_EQ(header.at("projects").as_array()[0].as_object().at("projectId").as_string(),
              ids.riverside);
    EXPECT_EQ(header.at("userActiveOrganisation").as_object().at("id").as_string(), ids.kestrel);

    // Northgate is Harbour's, and the guest takes no part in it: exactly like a missing project.
    auto northgate = guest.get(project_layout(ids, ids.harbour, ids.northgate));
    // A made-up id gives the answer to compare with. Status and body must both match, since a
    // different wording alone would reveal that Northgate exists.
    auto missing = guest.get(project_layout(ids, ids.harbour, "no-such-project"));
    EXPECT_EQ(northgate.status, 404);
    EXPECT_EQ(northgate.body, missing.body);
    // A real project under the wrong organisation id is missing too.
    EXPECT_EQ(guest.get(project_layout(ids, ids.kestrel, ids.riverside)).status, 404);

    // Harbour's layout shows its name to a project participant, but not its people or rights.
    auto harbour = guest.get("/api/organisation/" + ids.harbour + "/layout").json();
    EXPECT_FALSE(harbour.at("isHostAccountType").as_bool());
    EXPECT_FALSE(harbour.at("isUsersPrimaryOrganisation").as_bool());
    EXPECT_TRUE(harbour.at("users").as_array().empty());
    EXPECT_TRUE(harbour.at("organisationAccess").is_null());
    EXPECT_EQ(json::serialize(harbour.at("orgPermissions")), "{}");

    // The answer is 403 and not 404 because the guest takes part in Riverside, so its existence is
    // no secret to it.
    auto procurement =
        guest.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/procurement");
    EXPECT_EQ(procurement.status, 403);
    EXPECT_EQ(procurement.json().at("error").as_string(),
              "Only the host organisation can access procurement features");
    // The same path opens for the host's administrator, which shows that the refusal above depends
    // on the caller and not on the path.
    EXPECT_EQ(as("admin@ostrel.test")
                  .get("/api/project/" + ids.harbour + "/" + ids.riverside + "/procurement")
                  .status,
              200);

    // Harbour's administrator cannot open Kestrel's organisation.
    EXPECT_EQ(as("admin@ostrel.test").get("/api/organisation/" + ids.kestrel + "/layout").status,
              404);
}

// Checks the status for each pairing of user and path. A caller who takes part in the project or
// belongs to the organisation but lacks the right gets 403; one with no tie to it, or a project
// under the wrong organisation, gets 404.
TEST_F(OrganisationsApi, ToolSettingsOpenOnlyToHostsWithToolsRights) {
    const std::string project_tools =
        "/api/project/" + ids.harbour + "/" + ids.riverside + "/tools";
    const std::string harbour_tools = "/api/organisation/" + ids.harbour + "/tools";
    struct Case {
        const char* email;
        std::string path;
        int status;
    };
    const std::vector<Case> cases{
        {"admin@ostrel.test", project_tools, 200},
        {"admin@ostrel.test", harbour_tools, 200},
        // Rights in other categories only.
        {"contracts@ostrel.test", project_tools, 403},
        {"contracts@ostrel.test", harbour_tools, 403},
        // A guest organisation's member takes part in Riverside but is not its host.
        {"guest@ostrel.test", project_tools, 403},
        // Not a member of Harbour: answered like a missing organisation.
        {"guest@ostrel.test", harbour_tools, 404},
        {"guest@ostrel.test", "/api/organisation/" + ids.kestrel + "/tools", 403},
        {"guest@ostrel.test", "/api/project/" + ids.harbour + "/" + ids.northgate + "/tools", 404},
        {"admin@ostrel.test", "/api/organisation/" + ids.kestrel + "/tools", 404},
        {"admin@ostrel.test", "/api/project/" + ids.kestrel + "/" + ids.riverside + "/tools", 404},
    };
    // Each case logs in afresh, so no session carries over from the case before, and a failure
    // names the user and path.
    for (const auto& c : cases) {
        auto reply = as(c.email).get(c.path);
        EXPECT_EQ(reply.status, c.status) << c.email << " " << c.path;
        // Only a 403 must explain itself with a text.
        if (c.status == 403) {
            EXPECT_FALSE(reply.json().at("error").as_string().empty());
        }
    }
    // Both pairs deduce to the same type, a std::string and a const char*, which the braced list
    // needs for its elements.
    for (const auto& [path, scope] :
         {std::pair{project_tools, "project"}, std::pair{harbour_tools, "organisation"}}) {
        auto reply = as("admin@ostrel.test").get(path).json();
        EXPECT_TRUE(reply.at("success").as_bool());
        EXPECT_EQ(reply.at("scope").as_string(), scope);
        std::vector<std::string> keys;
        for (const auto& tool : reply.at("tools").as_array()) {
            keys.emplace_back(tool.as_object().at("key").as_string());
        }
        // Comparing whole vectors fixes the order as well as the content, and both scopes must
        // offer the same five tools.
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"document-templates", "mail-templates",
                                            "contract-templates", "budget-codes", "procurement"}));
    }
    // A client that never logged in gets 401, before any question of rights.
    EXPECT_EQ(server->client().get(project_tools).status, 401);
}

// Search must follow the same borders as the layouts: results come only from the project named,
// only in categories the caller has rights to, and an organisation or project closed to the caller
// answers 404.
TEST_F(OrganisationsApi, SearchStaysInsideTheCallersTenant) {
    auto admin = as("admin@ostrel.test");
    auto found =
        admin
            .get("/api/search?q=gina&organisationId=" + ids.harbour + "&projectId=" + ids.riverside)
            .json();
    const auto& people = found.at("results").as_object().at("directory").as_array();
    // Exactly one match is required before element 0 is read; its subtitle, the e-mail address,
    // then shows that it is the right person.
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].as_object().at("subtitle").as_string(), "guest@ostrel.test");
    // Gina is not in Northgate.
    auto northgate =
        admin
            .get("/api/search?q=gina&organisationId=" + ids.harbour + "&projectId=" + ids.northgate)
            .json();
    EXPECT_TRUE(northgate.at("results").as_object().at("directory").as_array().empty());

    auto guest = as("guest@ostrel.test");
    EXPECT_EQ(
        guest
            .get("/api/search?q=alex&organisationId=" + ids.harbour + "&projectId=" + ids.northgate)
            .status,
        404);
    // In Riverside the guest has no directory rights, so no directory results.
    auto riverside =
        guest
            .get("/api/search?q=alex&organisationId=" + ids.harbour + "&projectId=" + ids.riverside)
            .json();
    EXPECT_TRUE(riverside.at("results").as_object().at("directory").as_array().empty());
    // With no projectId the request names only the organisation. Kestrel is the guest's own, so
    // the call yields a result with an empty directory, where the administrator below gets 404.
    EXPECT_TRUE(guest.get("/api/search?q=a&organisationId=" + ids.kestrel)
                    .json()
                    .at("results")
                    .as_object()
                    .at("directory")
                    .as_array()
                    .empty());
    EXPECT_EQ(admin.get("/api/search?q=gina&organisationId=" + ids.kestrel).status, 404);
}

// Tries the forbidden switch first and then an allowed one. Kestrel exists, but to a user who is
// not a member it answers 404, like its layout.
TEST_F(OrganisationsApi, SwitchingTheActiveOrganisationNeedsMembership) {
    auto admin = as("admin@ostrel.test");
    EXPECT_EQ(admin
                  .post("/api/settings/profile/organisation/set-active",
                        json::object{{"organisationId", ids.kestrel}})
                  .status,
              404);
    auto reply = admin.post("/api/settings/profile/organisation/set-active",
                            json::object{{"organisationId", ids.harbour}});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json().at("organisationName").as_string(), "Harbour Constructions");
    auto memberships = admin.get("/api/organisations/user").json().at("organisations").as_array();
    // The list must hold Harbour alone, so the refused switch has not added a membership for
    // Kestrel.
    ASSERT_EQ(memberships.size(), 1u);
    EXPECT_EQ(memberships[0].as_object().at("organisation").as_object().at("name").as_string(),
              "Harbour Constructions");
}

// Follows one favourite from creation to removal while a second user tries to reach it. The count
// of one assumes that the administrator starts with none, and the removal at the end restores that
// for the shared server.
TEST_F(OrganisationsApi, FavouritesBelongToTheirOwner) {
    auto admin = as("admin@ostrel.test");
    EXPECT_EQ(admin.post("/api/favorites", json::object{{"name", ""}, {"url", "/dashboard"}})
                  .json()
                  .at("error")
                  .as_string(),
              "Name and URL are required");
    // An empty description is accepted, unlike the empty name above.
    auto added = admin.post("/api/favorites", json::object{{"name", "Register"},
                                                           {"url", "/a/b/documents/register"},
                                                           {"description", ""}});
    ASSERT_EQ(added.status, 200);
    auto id = std::string(added.json().at("data").as_object().at("id").as_string());
    EXPECT_EQ(admin.get("/api/favorites").json().at("data").as_array().size(), 1u);
    auto other = as("norights@ostrel.test");
    EXPECT_TRUE(other.get("/api/favorites").json().at("data").as_array().empty());
    // Another user's favourite answers 404, as if the id did not exist. The owner's delete on the
    // next line then succeeds, which proves that this attempt removed nothing.
    EXPECT_EQ(other.del("/api/favorites?id=" + id).status, 404);
    EXPECT_EQ(admin.del("/api/favorites?id=" + id).status, 200);
    EXPECT_TRUE(admin.get("/api/favorites").json().at("data").as_array().empty());
}

// Covers the three help forms, which accept the same fields, and the login they need.
TEST_F(OrganisationsApi, HelpFormsNeedSubjectAndMessage) {
    auto admin = as("admin@ostrel.test");
    // A subject of one space counts as missing, so a check for an empty string alone would not
    // pass this.
    EXPECT_EQ(admin
                  .post("/api/support",
                        json::object{{"email", "x@y.z"}, {"subject", " "}, {"message", "m"}})
                  .status,
              400);
    for (const char* path : {"/api/support", "/api/feedback", "/api/referandearn"}) {
        EXPECT_EQ(admin
                      .post(path, json::object{{"email", "admin@ostrel.test"},
                                               {"subject", "S"},
                                               {"message", "M"}})
                      .status,
                  200)
            << path;
    }
    // Subject and message are filled in, so the refusal comes from the missing login and not from
    // the 400 rule tested above.
    EXPECT_EQ(server->client()
                  .post("/api/support", json::object{{"subject", "S"}, {"message", "M"}})
                  .status,
              401);
}

} // namespace
} // namespace ostrel::testing
