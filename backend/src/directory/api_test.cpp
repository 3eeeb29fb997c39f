// The directory against a real server: who may add and remove people, what the lookups
// reveal, accounts and organisations made for others, and what a removal takes with it.
#include "permissions/test_support.hpp"

#include <algorithm>
#include <map>

namespace ostrel::testing {
namespace {

// Adds readers for the directory pages to the shared fixture, so the tests can check the effect of
// a change by listing the people again instead of relying on the reply to the change.
class DirectoryApi : public PeopleApi {
  protected:
    // Does not look at the status: at() throws on a reply without these fields, so a refused
    // request fails the test instead of passing for an empty list.
    static json::array people(Client& client, const std::string& project) {
        return client.get(project_base(project) + "/directory/people")
            .json()
            .at("directory")
            .as_object()
            .at("users")
            .as_array();
    }
    // Compares the address exactly, so it must be given in the lower-case form the server lists.
    // The row is returned as a copy because callers often pass a list that is gone at the end of
    // the statement.
    static std::optional<json::object> person(const json::array& list, std::string_view email) {
        for (const auto& row : list) {
            if (row.as_object().at("email").as_string() == email) {
                return row.as_object();
            }
        }
        return std::nullopt;
    }
    // Finds the id by name on Riverside's page. The tests also use it for Northgate, so a template
    // is not tied to the project it was read from.
    static std::string template_id(Client& admin, const std::string& name) {
        return named(project_page(admin, ids.riverside).at("templates").as_array(), name);
    }
};

// Reads each page first as an administrator, to check what it holds, and then as a member without
// the directory right, to check that it is refused.
TEST_F(DirectoryApi, PageDataNeedsTheDirectoryRightAndListsThePeople) {
    auto admin = as("admin@ostrel.test");
    auto list = people(admin, ids.riverside);
    const auto guest = person(list, "guest@ostrel.test");
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->at("organisation").as_object().at("name").as_string(), "Kestrel Engineering");
    EXPECT_EQ(guest->at("permissionTemplateName").as_string(), "Document Contributor");
    EXPECT_FALSE(guest->at("organisationUserId").as_string().empty());
    auto organisations = admin.get(project_base(ids.riverside) + "/directory/organisations")
                             .json()
                             .at("organisations")
                             .as_object()
                             .at("organisations")
                             .as_array();
    // The size is asserted before the member counts are summed, so a missing organisation is
    // reported as such and not as a wrong total.
    ASSERT_EQ(organisations.size(), 2u);
    std::int64_t members = 0;
    for (const auto& o : organisations) {
        members += o.as_object().at("memberCount").as_int64();
    }
    // The counts of the organisations must add up to the people listed: a person left out, or
    // counted under two organisations, would break the equality.
    EXPECT_EQ(static_cast<std::size_t>(members), list.size());

    // The first people alone, in the list's own order, for a first page painted early.
    auto first = admin.get(project_base(ids.riverside) + "/directory/people?first=2").json();
    const auto& head = first.at("directory").as_object();
    ASSERT_EQ(head.at("users").as_array().size(), 2u);
    // With only two people in the project, a server that ignored first=2 would pass the comparison
    // below.
    ASSERT_GT(list.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(head.at("users").as_array()[i], list[i]) << i;
    }
    // The shortened reply still carries the permission templates, so the early page has more than
    // its rows.
    EXPECT_FALSE(head.at("projectPermissionTemplates").as_array().empty());
    // 0 and 101 lie just outside the accepted range; the others are a word, a negative number and
    // a number too large for 32 bits. Each is refused with 400 rather than cut to the nearest
    // allowed value.
    for (const auto bad : {"0", "101", "two", "-1", "99999999999"}) {
        EXPECT_EQ(admin.get(project_base(ids.riverside) + "/directory/people?first=" + bad).status,
                  400)
            << bad;
    }

    // This user belongs to Riverside but lacks the directory right, hence 403 and not the 404 that
    // outsiders to a project get.
    auto norights = as("norights@ostrel.test");
    for (const auto page :
         {"/directory/people", "/directory/people/add", "/directory/organisations"}) {
        EXPECT_EQ(norights.get(project_base(ids.riverside) + page).status, 403) << page;
    }
    // Candidates come from the project's organisations only: Kestrel is not in Northgate.
    auto candidates = admin.get(project_base(ids.northgate) + "/directory/people/add")
                          .json()
                          .at("data")
                          .as_array();
    // Without this an empty candidate list would pass the loop below without checking anything.
    EXPECT_FALSE(candidates.empty());
    for (const auto& c : candidates) {
        EXPECT_NE(c.as_object().at("email").as_string(), "guest@ostrel.test");
    }
}

// Compares the plain user list with the directory page, then asks for it as a person outside the
// project.
TEST_F(DirectoryApi, ProjectUsersAreForAnyoneOfTheProjectOnly) {
    auto admin = as("admin@ostrel.test");
    // Keyed by membership, so the two lists can be compared whole whatever order the server sends
    // them in.
    std::map<std::string, std::string> expected; // membership -> e-mail
    for (const auto& row : people(admin, ids.riverside)) {
        expected[std::string(row.at("organisationUserId").as_string())] =
            std::string(row.at("email").as_string());
    }
    // Membership of the project is enough; the directory right is not needed.
    auto norights = as("norights@ostrel.test");
    auto reply = norights.get("/api/directory/" + ids.riverside + "/users");
    ASSERT_EQ(reply.status, 200) << reply.body;
    std::map<std::string, std::string> listed;
    const auto body = json::parse(reply.body);
    for (const auto& entry : body.as_array()) {
        const auto& row = entry.as_object();
        listed[std::string(row.at("organisationUserId").as_string())] =
            std::string(row.at("email").as_string());
        EXPECT_TRUE(row.contains("firstName"));
        EXPECT_TRUE(row.contains("lastName"));
    }
    // A member without rights sees the same people as the administrator does, no fewer and no
    // more.
    EXPECT_EQ(listed, expected);
    // Makes sure the comparison covered a person from another organisation, not only the caller's
    // own colleagues.
    EXPECT_TRUE(std::ranges::any_of(
        listed, [](const auto& entry) { return entry.second == "guest@ostrel.test"; }));
    // Kestrel's people take no part in Northgate; a made-up project is no different.
    auto guest = as("guest@ostrel.test");
    // Both answers are 404, so an outsider cannot tell an existing project from an invented one.
    EXPECT_EQ(guest.get("/api/directory/" + ids.northgate + "/users").status, 404);
    EXPECT_EQ(guest.get("/api/directory/no-such-project/users").status, 404);
}

// The lookup is made with and without a project, since the right to add people is needed in both
// cases, and then as an administrator to see which memberships are shown.
TEST_F(DirectoryApi, LookupNeedsAddRightsAndRevealsOnlySharedOrganisations) {
    // The address is percent-encoded because one case below holds spaces. An empty project leaves
    // the projectId parameter out instead of sending it blank.
    auto lookup = [](Client& client, const std::string& email, const std::string& project) {
        return client.get("/api/directory/lookup-user?email=" + http::percent_encode(email) +
                          "&organisationId=" + ids.harbour +
                          (project.empty() ? "" : "&projectId=" + project));
    };
    auto norights = as("norights@ostrel.test");
    EXPECT_EQ(lookup(norights, "admin@ostrel.test", ids.riverside).status, 403);
    EXPECT_EQ(lookup(norights, "admin@ostrel.test", "").status, 403);
    auto contracts = as("contracts@ostrel.test");
    // The right is checked for the project named in the query: this account may not add people to
    // Northgate.
    EXPECT_EQ(lookup(contracts, "admin@ostrel.test", ids.northgate).status, 403);

    auto admin = as("admin@ostrel.test");
    auto found = lookup(admin, " Guest@Ostrel.test ", ids.riverside).json();
    EXPECT_TRUE(found.at("exists").as_bool());
    // The two flags answer different questions: the guest already has a place in Riverside, the
    // project asked about, but no membership of Harbour, the organisation asked about.
    EXPECT_TRUE(found.at("alreadyInProject").as_bool());
    EXPECT_FALSE(found.at("alreadyInOrganisation").as_bool());
    EXPECT_EQ(found.at("user").as_object().at("firstName").as_string(), "Gina");
    // The guest belongs to Kestrel only, which the administrator does not belong to.
    EXPECT_TRUE(found.at("organisationMemberships").as_array().empty());
    // The counterpart to the guest: this colleague's Harbour membership is shown because the
    // administrator belongs to Harbour too.
    auto colleague = lookup(admin, "contracts@ostrel.test", ids.northgate).json();
    ASSERT_EQ(colleague.at("organisationMemberships").as_array().size(), 1u);
    EXPECT_EQ(
        colleague.at("organisationMemberships").as_array()[0].as_object().at("organisationId"),
        json::value(ids.harbour));
    auto nobody = lookup(admin, "nobody-here@ostrel.test", ids.riverside).json();
    EXPECT_FALSE(nobody.at("exists").as_bool());
    // The user field is present and null for an unknown address, so a client can read it without
    // first testing for the key.
    EXPECT_TRUE(nobody.at("user").is_null());
}

TEST_F(DirectoryApi, LookupTellsAStrangersExistenceButNotWhoTheyAre) {
    // A Kestrel-only account: Kestrel takes part in Riverside, not in Northgate, and shares
    // nothing else with Harbour's administrator.
    auto guest = as("guest@ostrel.test");
    // The last name and job title are unusual words on purpose of the search below: finding either
    // one in a reply means personal details got out.
    auto made = guest.post("/api/directory/organisations/" + ids.kestrel + "/users/add-or-create",
                           json::object{{"email", "kestrel-only@ostrel.test"},
                                        {"firstName", "Kim"},
                                        {"lastName", "Secret"},
                                        {"jobTitle", "Estimator"}});
    ASSERT_EQ(made.status, 200) << made.body;
    auto admin = as("admin@ostrel.test");
    auto lookup = [&admin](const std::string& project) {
        return admin
            .get("/api/directory/lookup-user?email=kestrel-only%40ostrel.test&organisationId=" +
                 ids.harbour + (project.empty() ? "" : "&projectId=" + project))
            .json();
    };
    // The answer must be the same for a project Kestrel takes no part in and for no project at
    // all.
    for (const auto& project : {ids.northgate, std::string()}) {
        auto stranger = lookup(project);
        EXPECT_TRUE(stranger.at("exists").as_bool()) << project;
        EXPECT_TRUE(stranger.at("user").is_null()) << project;
        EXPECT_TRUE(stranger.at("organisationMemberships").as_array().empty()) << project;
        // Searches the whole reply as text, so a name that appears under an unexpected field is
        // caught as well.
        EXPECT_EQ(json::serialize(stranger).find("Secret"), std::string::npos) << project;
        EXPECT_EQ(json::serialize(stranger).find("Estimator"), std::string::npos) << project;
    }
    // Riverside's add page lists Kestrel's people, so its lookup may name them.
    auto known = lookup(ids.riverside);
    ASSERT_TRUE(known.at("user").is_object()) << json::serialize(known);
    EXPECT_EQ(known.at("user").as_object().at("lastName").as_string(), "Secret");
    // The person may be named because their organisation takes part in Riverside, although they
    // have no place in the project yet.
    EXPECT_FALSE(known.at("alreadyInProject").as_bool());
}

// Walks through the refusals first, checks that none of them added anybody, and then adds and
// removes the same membership twice to see how repeats are answered.
TEST_F(DirectoryApi, AddingToAProjectChecksMembershipsTemplatesAndRights) {
    auto admin = as("admin@ostrel.test");
    // People are added by the id of their organisation membership, not by their user id. Both ids
    // are read from Riverside, where the two people already have places.
    auto guest_membership = std::string(person(people(admin, ids.riverside), "guest@ostrel.test")
                                            ->at("organisationUserId")
                                            .as_string());
    auto norights_membership =
        std::string(person(people(admin, ids.riverside), "norights@ostrel.test")
                        ->at("organisationUserId")
                        .as_string());
    auto documents = template_id(admin, "Document Contributor");
    auto add = [](Client& client, const std::string& project, json::object body) {
        return client.post("/api/directory/" + project + "/users/add", body);
    };
    // No template: the bulk bar's body is refused, nothing is added.
    EXPECT_EQ(
        add(admin, ids.northgate, {{"userOrgUserIds", json::array{norights_membership}}}).status,
        400);
    EXPECT_EQ(add(admin, ids.northgate, {{"userIds", json::array{norights_membership}}}).status,
              400);
    // A membership of an organisation that does not take part in Northgate.
    EXPECT_EQ(add(admin, ids.northgate,
                  {{"userOrgUserIds", json::array{norights_membership, guest_membership}},
                   {"projectPermissionTemplateId", documents}})
                  .status,
              404);
    // The refused request listed this valid membership before the foreign one, so the absence here
    // shows that a request is taken whole or not at all.
    EXPECT_FALSE(person(people(admin, ids.northgate), "norights@ostrel.test"));
    // Without the right to add.
    auto contracts = as("contracts@ostrel.test");
    EXPECT_EQ(add(contracts, ids.northgate,
                  {{"userOrgUserIds", json::array{norights_membership}},
                   {"projectPermissionTemplateId", documents}})
                  .status,
              403);

    auto added = add(admin, ids.northgate,
                     {{"userOrgUserIds", json::array{norights_membership}},
                      {"projectPermissionTemplateId", documents}});
    ASSERT_EQ(added.status, 200) << added.body;
    EXPECT_EQ(added.json().at("type").as_string(), "success");
    // The list is read again, so the success reply is checked against what the project now holds,
    // including the template that was sent.
    const auto now_in = person(people(admin, ids.northgate), "norights@ostrel.test");
    ASSERT_TRUE(now_in);
    EXPECT_EQ(now_in->at("permissionTemplateName").as_string(), "Document Contributor");
    // Adding a person who is already in the project is answered with info, neither a second
    // success nor an error.
    auto again = add(admin, ids.northgate,
                     {{"userOrgUserIds", json::array{norights_membership}},
                      {"projectPermissionTemplateId", documents}});
    EXPECT_EQ(again.json().at("type").as_string(), "info");

    // The account that may not add people may not remove them either; the membership is still
    // there for the administrator's request that follows.
    EXPECT_EQ(
        contracts.del("/api/directory/" + ids.northgate + "/users/" + norights_membership).status,
        403);
    EXPECT_EQ(admin.del("/api/directory/" + ids.northgate + "/users/" + norights_membership).status,
              200);
    EXPECT_FALSE(person(people(admin, ids.northgate), "norights@ostrel.test"));
    // The second removal finds nothing to remove and says so with 404.
    EXPECT_EQ(admin.del("/api/directory/" + ids.northgate + "/users/" + norights_membership).status,
              404);
}

// First sends an existing account's address with other personal details, then an organisation from
// outside the project, and last creates a truly new account and reads its mail.
TEST_F(DirectoryApi, ExistingAccountsKeepTheirNamesAndNewOnesGetASetPasswordLink) {
    auto admin = as("admin@ostrel.test");
    auto documents = template_id(admin, "Document Contributor");
    // The address differs from the existing account's only in its capitals, so it must match that
    // account. The names and job title sent with it must have no effect.
    auto body =
        json::object{{"email", "NORIGHTS@ostrel.test"}, {"firstName", "Mallory"},
                     {"lastName", "Renamed"},           {"jobTitle", "Impostor"},
                     {"organisationId", ids.harbour},   {"projectPermissionTemplateId", documents}};
    auto reply = admin.post("/api/directory/" + ids.northgate + "/users/create-and-add", body);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto kept = person(people(admin, ids.northgate), "norights@ostrel.test");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->at("firstName").as_string(), "Nico");
    EXPECT_EQ(kept->at("lastName").as_string(), "Norights");
    // The account had no job title, and even this empty field is not filled in from the request.
    EXPECT_TRUE(kept->at("jobTitle").is_null());
    // The same request again changes nothing and is marked with info, as with adding by
    // membership.
    auto repeated = admin.post("/api/directory/" + ids.northgate + "/users/create-and-add", body);
    EXPECT_TRUE(repeated.json().at("info").as_bool());
    ASSERT_EQ(admin
                  .del("/api/directory/" + ids.northgate + "/users/" +
                       std::string(kept->at("organisationUserId").as_string()))
                  .status,
              200);

    // The organisation must take part in the project.
    body["email"] = "stranger@ostrel.test";
    // Kestrel takes no part in Northgate, so the request is refused although the address is new
    // and the caller may add people there.
    body["organisationId"] = ids.kestrel;
    EXPECT_EQ(admin.post("/api/directory/" + ids.northgate + "/users/create-and-add", body).status,
              404);

    auto newcomer_client = newcomer(admin, "welcome@ostrel.test", documents);
    auto mail = server->latest_mail("welcome@ostrel.test");
    auto text = std::string(mail.at("text").as_string());
    // The mail must hold a link for choosing a password, and the next check makes sure that no
    // password is written in it.
    EXPECT_NE(text.find("/auth/reset-password?token="), std::string::npos);
    EXPECT_EQ(text.find("Newcomer-pass-1!"), std::string::npos);
    // The template takes effect with the account: the new person has document rights in Riverside
    // without a further step.
    EXPECT_EQ(project_rights(newcomer_client, ids.riverside).find("documents") != std::string::npos,
              true);
}

// Naming a person as director must not make an existing account a member without its consent. The
// test follows the invitation from the mail through preview and acceptance, and compares it with a
// director who has no account yet.
TEST_F(DirectoryApi, AnExistingDirectorIsInvitedAndAdministersOnlyOnceTheyAccept) {
    auto admin = as("admin@ostrel.test");
    auto documents = template_id(admin, "Document Contributor");
    // The business number is sent with spaces, a hyphen and a dot, and must be accepted in that
    // form. The director's address belongs to an existing account, whatever names come with it.
    auto made = admin.post("/api/directory/organisations/create-with-director",
                           json::object{{"organisationName", "Pelican Plumbing"},
                                        {"organisationDescription", ""},
                                        {"businessNumber", "12 345-678.9"},
                                        {"discipline", "plumber"},
                                        {"directorEmail", "contracts@ostrel.test"},
                                        {"directorFirstName", "Someone"},
                                        {"directorLastName", "Else"},
                                        {"directorJobTitle", ""},
                                        {"projectId", ids.riverside},
                                        {"projectPermissionTemplateId", documents}});
    ASSERT_EQ(made.status, 200) << made.body;
    auto organisation = std::string(made.json().at("organisationId").as_string());
    auto contracts = as("contracts@ostrel.test");
    // Not a member, let alone its administrator, before accepting.
    EXPECT_EQ(contracts.get("/api/organisation/" + organisation + "/directory").status, 404);
    auto text = std::string(server->latest_mail("contracts@ostrel.test").at("text").as_string());
    auto at = text.find("token=");
    ASSERT_NE(at, std::string::npos) << text;
    // Takes what follows token= up to the next space or newline: with the match at 40 and the
    // newline at 72, that is 72 - 40 - 6 = 26 characters from position 46. If neither follows, the
    // length is too large and substr stops at the end of the text.
    auto token = text.substr(at + 6, text.find_first_of("\n ", at) - at - 6);
    // Someone else cannot use it, nor learn from it what it asks.
    auto norights = as("norights@ostrel.test");
    const auto preview = "/api/directory/invitations?token=" + http::percent_encode(token);
    // A valid token in the wrong hands gets the same 404 as the altered token below, so the reply
    // does not confirm that the invitation exists.
    EXPECT_EQ(norights.get(preview).status, 404);
    auto asked = contracts.get(preview);
    ASSERT_EQ(asked.status, 200) << asked.body;
    EXPECT_EQ(asked.json().at("organisationName").as_string(), "Pelican Plumbing");
    EXPECT_EQ(asked.json().at("projectName").as_string(), "Riverside Tower");
    EXPECT_EQ(contracts.get("/api/directory/invitations?token=" + token + "x").status, 404);
    // The failed attempt must also leave the invitation usable, since the invited person accepts
    // it next.
    EXPECT_EQ(
        norights.post("/api/directory/invitations/accept", json::object{{"token", token}}).status,
        404);
    auto accepted =
        contracts.post("/api/directory/invitations/accept", json::object{{"token", token}});
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    // This right is what marks the administrator of the new organisation; it arrives with the
    // acceptance.
    EXPECT_NE(
        organisation_rights(contracts, organisation).find("can_manage_organisation_permissions"),
        std::string::npos);
    // A token works once: after the acceptance neither a second accept nor the preview finds it.
    EXPECT_EQ(
        contracts.post("/api/directory/invitations/accept", json::object{{"token", token}}).status,
        404);
    EXPECT_EQ(contracts.get(preview).status, 404);
    auto listed = admin.get(project_base(ids.riverside) + "/directory/organisations").body;
    EXPECT_NE(listed.find("Pelican Plumbing"), std::string::npos);

    // A new director becomes the administrator at once and gets a set-password link.
    auto fresh = admin.post("/api/directory/organisations/create-with-director",
                            json::object{{"organisationName", "Heron Roofing"},
                                         {"directorEmail", "heron@ostrel.test"},
                                         {"directorFirstName", "Hana"},
                                         {"projectId", ids.riverside},
                                         {"projectPermissionTemplateId", documents}});
    ASSERT_EQ(fresh.status, 200) << fresh.body;
    auto welcome = std::string(server->latest_mail("heron@ostrel.test").at("text").as_string());
    EXPECT_NE(welcome.find("/auth/reset-password?token="), std::string::npos);

    // Besides the blank name and the malformed address, the template is missing altogether. Errors
    // are listed by field name, so a field that was never sent must get an entry too.
    auto invalid = admin.post("/api/directory/organisations/create-with-director",
                              json::object{{"organisationName", ""},
                                           {"directorEmail", "x"},
                                           {"projectId", ids.riverside}});
    EXPECT_EQ(invalid.status, 400);
    EXPECT_TRUE(invalid.json().at("form").as_object().at("errors").as_object().contains(
        "projectPermissionTemplateId"));
}

// Places two people in Kestrel from outside, lets the wrong accounts try to decide, and then has
// Kestrel approve one and reject the other. After each decision it looks at Kestrel's directory,
// the project and the record of applications.
TEST_F(DirectoryApi, PendingMembershipsAreDecidedByTheOrganisationOnly) {
    auto admin = as("admin@ostrel.test");
    auto guest = as("guest@ostrel.test");
    auto documents = template_id(admin, "Document Contributor");
    // Harbour's administrator places new people in Kestrel: they enter Riverside at once, and
    // their Kestrel memberships wait for Kestrel.
    auto place = [&](const std::string& email) {
        // Uses EXPECT and a fallback value instead of ASSERT, because ASSERT returns without a
        // value and cannot stand in a lambda that returns a string.
        auto made = admin.post("/api/directory/" + ids.riverside + "/users/create-and-add",
                               json::object{{"email", email},
                                            {"firstName", "Pat"},
                                            {"organisationId", ids.kestrel},
                                            {"projectPermissionTemplateId", documents}});
        EXPECT_EQ(made.status, 200) << made.body;
        auto row = person(people(admin, ids.riverside), email);
        EXPECT_TRUE(row) << email;
        EXPECT_EQ(row ? std::string(row->at("organisationUserStatus").as_string()) : std::string(),
                  "pending");
        return row ? std::string(row->at("organisationUserId").as_string()) : std::string();
    };
    auto approved = place("approve-me@ostrel.test");
    auto rejected = place("reject-me@ostrel.test");
    // Reads the status as Kestrel's own directory shows it. A person missing from the list gives
    // absent, which the rejection below relies on.
    auto kestrel_status = [&](std::string_view email) -> std::string {
        auto list = guest.get("/api/organisation/" + ids.kestrel + "/directory")
                        .json()
                        .at("directory")
                        .as_object()
                        .at("users")
                        .as_array();
        auto row = person(list, email);
        return row ? std::string(row->at("organisationUserStatus").as_string()) : "absent";
    };
    EXPECT_EQ(kestrel_status("approve-me@ostrel.test"), "pending");
    // The organisation in the path is a parameter of its own, so a membership can be tried under
    // an organisation it does not belong to.
    auto decide = [](Client& client, const std::string& organisation, const std::string& membership,
                     std::string_view verb) {
        return client.post("/api/directory/organisations/" + organisation + "/pending/" +
                               membership + "/" + std::string(verb),
                           json::object{});
    };
    // Whoever placed them is not Kestrel; a Kestrel member needs the right to add people.
    auto plain = guest.post("/api/directory/organisations/" + ids.kestrel + "/users/add-or-create",
                            json::object{{"email", "kestrel-plain@ostrel.test"}});
    ASSERT_EQ(plain.status, 200) << plain.body;
    auto text =
        std::string(server->latest_mail("kestrel-plain@ostrel.test").at("text").as_string());
    auto at = text.find("token=");
    ASSERT_NE(at, std::string::npos) << text;
    // A fresh client with no session. Setting the password from the mailed link also signs it in:
    // below it is refused with 403 as a member lacking the right.
    auto member = server->client();
    ASSERT_EQ(member
                  .post("/api/auth/reset-password/confirm",
                        json::object{
                            {"token", text.substr(at + 6, text.find_first_of("\n ", at) - at - 6)},
                            {"password", "Newcomer-pass-1!"},
                            {"confirmPassword", "Newcomer-pass-1!"}})
                  .status,
              200);
    // Both verbs are tried by each wrong caller. An outsider gets 404 and learns nothing, while a
    // member of Kestrel, who may know of the membership, gets 403.
    for (auto verb : {"approve", "reject"}) {
        EXPECT_EQ(decide(admin, ids.kestrel, approved, verb).status, 404) << verb;
        EXPECT_EQ(decide(member, ids.kestrel, approved, verb).status, 403) << verb;
        // Kestrel's own administrator cannot reach it through another organisation.
        EXPECT_EQ(decide(guest, ids.harbour, approved, verb).status, 404) << verb;
    }
    // None of the six refused attempts, three for each verb, may have changed the status.
    EXPECT_EQ(kestrel_status("approve-me@ostrel.test"), "pending");

    auto yes = decide(guest, ids.kestrel, approved, "approve");
    ASSERT_EQ(yes.status, 200) << yes.body;
    EXPECT_EQ(kestrel_status("approve-me@ostrel.test"), "active");
    // The project shows the same status as Kestrel's directory, so an approval needs no separate
    // step in Riverside.
    EXPECT_EQ(person(people(admin, ids.riverside), "approve-me@ostrel.test")
                  ->at("organisationUserStatus")
                  .as_string(),
              "active");
    // Decided once: an approved membership is no longer pending, to approve or to reject,
    // here or among the organisation's applications, where the decision is kept.
    EXPECT_EQ(decide(guest, ids.kestrel, approved, "approve").status, 409);
    EXPECT_EQ(decide(guest, ids.kestrel, approved, "reject").status, 409);
    // The applications route takes the membership's id as its application id, so it reaches the
    // same decision by another way and must refuse it likewise.
    EXPECT_EQ(guest
                  .post("/api/organisations/" + ids.kestrel + "/user-applications/reject",
                        json::object{{"applicationId", approved}})
                  .status,
              409);
    EXPECT_EQ(kestrel_status("approve-me@ostrel.test"), "active");
    // Looks up how a membership was decided on the organisation's applications page, or gives none
    // when it has no entry there.
    auto decision = [&](const std::string& membership) -> std::string {
        auto page = guest.get("/api/organisation/" + ids.kestrel + "/user-applications").json();
        for (const auto& entry : page.at("applications").as_array()) {
            if (entry.as_object().at("id").as_string() == membership) {
                return std::string(entry.as_object().at("status").as_string());
            }
        }
        return "none";
    };
    EXPECT_EQ(decision(approved), "approved");

    ASSERT_EQ(decide(guest, ids.kestrel, rejected, "reject").status, 200);
    // A rejected person leaves the directory, while the application stays on record as rejected.
    EXPECT_EQ(kestrel_status("reject-me@ostrel.test"), "absent");
    EXPECT_EQ(decision(rejected), "rejected");
    // Because that record is kept, a later approval meets 409 and not 404, and cannot bring the
    // person back.
    EXPECT_EQ(decide(guest, ids.kestrel, rejected, "approve").status, 409);
    EXPECT_EQ(kestrel_status("reject-me@ostrel.test"), "absent");
    // Rejection also ends the place in Riverside that the person was given at the start; the
    // approved person's place is untouched.
    EXPECT_FALSE(person(people(admin, ids.riverside), "reject-me@ostrel.test"));
    EXPECT_TRUE(person(people(admin, ids.riverside), "approve-me@ostrel.test"));
}

// Removal from an organisation is tried by an outsider, then by the administrator, and last on the
// administrator's own account.
TEST_F(DirectoryApi, RemovingFromAnOrganisationTakesTheirProjectPlacesWithIt) {
    auto admin = as("admin@ostrel.test");
    auto documents = template_id(admin, "Document Contributor");
    auto leaving = newcomer(admin, "leaving@ostrel.test", documents);
    const auto row = person(people(admin, ids.riverside), "leaving@ostrel.test");
    ASSERT_TRUE(row);
    // This route takes the user id, unlike removal from a project, which takes the membership id.
    auto user_id = std::string(row->at("id").as_string());
    auto guest = as("guest@ostrel.test");
    // Another organisation's administrator cannot remove Harbour's people.
    EXPECT_EQ(guest.del("/api/directory/organisations/" + ids.harbour + "/users/" + user_id).status,
              404);
    // Naming the guest's own organisation does not help, as the person is not a member of Kestrel.
    EXPECT_EQ(guest.del("/api/directory/organisations/" + ids.kestrel + "/users/" + user_id).status,
              404);
    ASSERT_EQ(admin.del("/api/directory/organisations/" + ids.harbour + "/users/" + user_id).status,
              200);
    EXPECT_FALSE(person(people(admin, ids.riverside), "leaving@ostrel.test"));
    // The removed person's client is still the one from before, so the loss of access must take
    // effect on their next request.
    EXPECT_EQ(leaving.get(project_base(ids.riverside) + "/layout").status, 404);

    // The last administrator stays.
    auto admin_id = std::string(
        person(people(admin, ids.riverside), "admin@ostrel.test")->at("id").as_string());
    // The caller has the right to remove people, so the refusal is a conflict, 409, and not 403.
    // It holds even though they ask to remove themselves.
    EXPECT_EQ(
        admin.del("/api/directory/organisations/" + ids.harbour + "/users/" + admin_id).status,
        409);
}

} // namespace
} // namespace ostrel::testing
