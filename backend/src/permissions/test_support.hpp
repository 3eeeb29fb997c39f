// A shared server with the demo data, and the steps the directory and permission tests repeat:
// signing in, finding memberships and templates, bringing in fresh people.
#pragma once

#include "testing/server_process.hpp"

#include <gtest/gtest.h>

namespace ostrel::testing {

namespace json = boost::json;

// Fixture whose static helpers all talk to the one shared server through the clients they are
// given. They record problems with EXPECT or ADD_FAILURE, since gtest's fatal ASSERT macros can't
// be used in functions that return a value; a test therefore runs on after a failed step.
class PeopleApi : public SharedServerTest {
  protected:
    // The base goes first because `server` is used right after it. A derived fixture with its own
    // SetUpTestSuite hides this one and must call it, or `ids` stays unfilled.
    static void SetUpTestSuite() {
        SharedServerTest::SetUpTestSuite();
        ids = server->demo();
    }
    // Each call makes a separate client, so a test can keep several people signed in side by side.
    static Client as(std::string_view email) {
        auto client = server->client();
        EXPECT_EQ(client.login(email).status, 200) << email;
        return client;
    }
    static Reply put(Client& client, const std::string& target, const json::value& body) {
        return client.request("PUT", target, json::serialize(body),
                              {{"Content-Type", "application/json"}});
    }
    // The organisation is fixed to Harbour, so `project` has to be one of its projects.
    static std::string project_base(const std::string& project) {
        return "/api/project/" + ids.harbour + "/" + project;
    }
    // The rights object the project layout delivers, as JSON text.
    static std::string project_rights(Client& client, const std::string& project) {
        // Text lets a test compare two sets of rights with a plain ==, but the comparison then
        // also depends on the order of the keys. A reply without the key throws here.
        return json::serialize(
            client.get(project_base(project) + "/layout").json().at("projectPermissions"));
    }
    static std::string organisation_rights(Client& client, const std::string& organisation) {
        return json::serialize(client.get("/api/organisation/" + organisation + "/layout")
                                   .json()
                                   .at("orgPermissions"));
    }
    // A template's id by name from a list of templates.
    static std::string named(const json::array& templates, std::string_view name) {
        // The name must match exactly, and the first match wins when two templates share it.
        for (const auto& t : templates) {
            if (t.as_object().at("name").as_string() == name) {
                return std::string(t.as_object().at("id").as_string());
            }
        }
        ADD_FAILURE() << "no template " << name;
        // The empty id lets the test continue, so later calls that use it may fail as well; the
        // failure recorded above is the one to read first.
        return {};
    }
    static json::object project_page(Client& client, const std::string& project) {
        auto reply = client.get(project_base(project) + "/permissions");
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json();
    }
    // The project membership id (`projectUsers[].id`) of the person with that e-mail.
    static std::string project_user(Client& admin, const std::string& project,
                                    std::string_view email) {
        // The page is kept in a variable because the loop walks a reference into it; looping
        // straight over the returned temporary would leave that reference dangling.
        auto page = project_page(admin, project);
        for (const auto& person : page.at("projectUsers").as_array()) {
            if (person.as_object().at("email").as_string() == email) {
                return std::string(person.as_object().at("id").as_string());
            }
        }
        ADD_FAILURE() << email << " not in project";
        return {};
    }
    static std::string new_template(Client& client, const std::string& project,
                                    const std::string& name,
                                    const std::vector<std::string>& permission_ids) {
        json::array permissions;
        for (const auto& id : permission_ids) {
            // Only granted permissions are listed, each with value true; an empty `permission_ids`
            // sends an empty array.
            permissions.push_back(json::object{{"id", id}, {"value", true}});
        }
        json::object body{{"name", name},       {"description", ""},
                          {"icon", "Shield"},   {"organisationId", ids.harbour},
                          {"scope", "project"}, {"permissions", std::move(permissions)}};
        // An empty `project` leaves the field out altogether, asking for a base template of the
        // organisation instead of one project's own.
        if (!project.empty()) {
            body["projectId"] = project;
        }
        auto reply = client.post("/api/permissions/template/project", body);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return std::string(reply.json()["templateId"].as_string());
    }
    // A new Harbour account added to Riverside with `template_id`, signed in through the
    // set-password link of its welcome mail.
    static Client newcomer(Client& admin, const std::string& email,
                           const std::string& template_id) {
        // The account has to be created before the mail is read, as the token comes from the
        // latest mail to that address.
        auto made = admin.post("/api/directory/" + ids.riverside + "/users/create-and-add",
                               json::object{{"email", email},
                                            {"firstName", "New"},
                                            {"lastName", "Person"},
                                            {"jobTitle", ""},
                                            {"organisationId", ids.harbour},
                                            {"projectPermissionTemplateId", template_id}});
        EXPECT_EQ(made.status, 200) << made.body;
        auto text = std::string(server->latest_mail(email).at("text").as_string());
        auto at = text.find("token=");
        EXPECT_NE(at, std::string::npos) << text;
        // Skips the 6 characters of "token=" and stops at the next newline or space. With
        // "token=abc" at 10 and a newline at 19, it takes 19 - 10 - 6 = 3 characters from 16. If
        // the token ends the text, the huge length is cut to what remains.
        auto token = text.substr(at + 6, text.find_first_of("\n ", at) - at - 6);
        // A fresh client keeps the newcomer's session apart from the one `admin` holds.
        auto client = server->client();
        auto confirmed = client.post("/api/auth/reset-password/confirm",
                                     json::object{{"token", token},
                                                  {"password", "Newcomer-pass-1!"},
                                                  {"confirmPassword", "Newcomer-pass-1!"}});
        EXPECT_EQ(confirmed.status, 200) << confirmed.body;
        return client;
    }
    // Builds an id from the scope's first letter: "project", "permissions" and
    // "can_manage_project_permissions" give "p.permissions.can_manage_project_permissions".
    static std::string permission(std::string_view scope, std::string_view category,
                                  std::string_view key) {
        return std::string(scope.substr(0, 1)) + "." + std::string(category) + "." +
               std::string(key);
    }
    // Shared by every suite built on this fixture and filled again as each one starts; inline lets
    // several test files include the header without duplicate definitions.
    static inline ServerProcess::Demo ids;
};

} // namespace ostrel::testing
