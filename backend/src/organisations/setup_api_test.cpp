// Creating organisations and projects, their settings, administrators, images and join
// applications, against a real server on loopback.
#include "testing/server_process.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace ostrel::testing {
namespace {

namespace json = boost::json;

// The first eight bytes are the PNG signature and the 300 filler bytes make 308 in total. The
// explicit length 8 must match the literal, since a larger number would read past its end.
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'p');
// Four bytes open a JPEG and 300 bytes of a different filler follow, 304 in all. The filler
// differs from the PNG's, so a download compared with the wrong constant cannot match.
const std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + std::string(300, 'j');

// The tests in this suite run against one server and see what earlier ones left in it, so they use
// names of their own or looser counts where data may overlap. A test that needs untouched demo
// data belongs in a derived fixture, as GoogleTest runs the suite setup again for each of those.
class SetupApi : public SharedServerTest {
  protected:
    // The base setup has to come first, because the demo ids are read through the server pointer.
    // Derived fixtures inherit this function, so the ids are read again at the start of their
    // suites too.
    static void SetUpTestSuite() {
        SharedServerTest::SetUpTestSuite();
        ids = server->demo();
    }
    // Logs in anew on each call. The status check is an EXPECT because an ASSERT cannot be used in
    // a function that returns a value; after a failed login the client is still returned, and the
    // calls made with it fail in their turn.
    static Client as(std::string_view email) {
        auto client = server->client();
        EXPECT_EQ(client.login(email).status, 200);
        return client;
    }
    // Collects the messages under form.errors for one field. A reply without a form, or a form
    // that does not mention the field, gives an empty vector, so comparing the result with a
    // one-element vector fails both when the message is missing and when there is a second one.
    // Errors on other fields go unnoticed here.
    static std::vector<std::string> errors_of(const Reply& reply, const std::string& field) {
        std::vector<std::string> out;
        auto body = reply.json();
        if (!body.contains("form")) {
            return out;
        }
        const auto& errors = body.at("form").as_object().at("errors").as_object();
        if (auto it = errors.find(field); it != errors.end()) {
            for (const auto& message : it->value().as_array()) {
                out.emplace_back(message.as_string());
            }
        }
        return out;
    }
    // Registers a fresh card as the person behind the client and returns its id. A host
    // organisation uses up one such id and only accepts its own caller's, so get a new one for
    // each host creation, from the same client that will create it.
    static std::string payment_method(Client& client) {
        auto reply = client.post("/api/billing/payment-methods",
                                 json::object{{"cardNumber", "4242 4242 4242 4242"},
                                              {"expMonth", 12},
                                              {"expYear", 2099},
                                              {"cvc", "123"}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return std::string(reply.json()["paymentMethodId"].as_string());
    }
    // Creates the project in the demo organisation ids.harbour, so the client must have the right
    // to create projects there. Tests that need a project in another organisation post to the
    // route themselves.
    static std::string create_project(Client& client, const std::string& name) {
        auto reply = client.post("/api/add-project",
                                 json::object{{"name", name}, {"organisationId", ids.harbour}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return std::string(reply.json()["projectId"].as_string());
    }
    // The client is taken by value, which lets a caller pass the temporary returned by as()
    // directly. The part is labelled logo.png and image/png whatever the bytes are: the JPEG
    // constant is accepted under that label and the GIF text is refused, so the outcome cannot
    // come from the label.
    static Reply upload(Client client, const std::string& target, const std::string& bytes) {
        std::string boundary = "----setup";
        // With the boundary "----setup" the opening line becomes "------setup" and the closing one
        // "------setup--". The CRLF before the closing line belongs to the delimiter and not to
        // the file, which is why the image can later be compared byte for byte with what was sent.
        auto body = "--" + boundary +
                    "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.png\"\r\n"
                    "Content-Type: image/png\r\n\r\n" +
                    bytes + "\r\n--" + boundary + "--\r\n";
        return client.request("POST", target, body,
                              {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    }
    // The route answers with a bare array, so the body is parsed directly instead of through
    // Reply::json(), whose result the other helpers use as an object. The id in an entry is what
    // the administrator routes take as organisationUserId.
    static json::array users(Client& client) {
        auto reply = client.get("/api/organisations/users?organisationId=" + ids.harbour);
        return json::parse(reply.body).as_array();
    }
    // One static copy shared with the derived fixtures. It is filled in SetUpTestSuite, so it must
    // not be used before that, for instance in a namespace-level constant that joins a path.
    static inline ServerProcess::Demo ids;
};

// Sends bodies that break one rule at a time and expects status 400 with exactly one message on
// the field concerned, then shows that a name of exactly 50 characters is accepted.
TEST_F(SetupApi, OrganisationCreationChecksEachFieldOnTheServer) {
    auto admin = as("admin@ostrel.test");
    struct Case {
        json::object body;
        std::string field;
        std::string message;
    };
    // The other required fields of a row are valid, so the refusal can be traced to the named
    // field. Values sit just beyond a limit where there is one: 51 characters against 50, and the
    // 11 letters of ABCDEFGHIJK against 10. " A " has three characters but counts as one after
    // trimming, and AB-1 is short enough, which leaves the hyphen as the reason.
    std::vector<Case> cases = {
        {{{"name", " A "}, {"accountType", "guest"}},
         "name",
         "Organisation name must be at least 2 characters."},
        {{{"name", std::string(51, 'n')}, {"accountType", "guest"}},
         "name",
         "Organisation name must be less than 50 characters."},
        {{{"name", "Fine Name"},
          {"accountType", "guest"},
          {"businessNumber", std::string(51, '1')}},
         "businessNumber",
         "Business number must be less than 50 characters."},
        {{{"name", "Fine Name"}, {"accountType", "owner"}},
         "accountType",
         "Choose a host or a guest plan"},
        {{{"name", "Fine Name"}, {"accountType", "guest"}, {"mailPrefix", "ABCDEFGHIJK"}},
         "mailPrefix",
         "Mail prefix must be at most 10 characters"},
        {{{"name", "Fine Name"}, {"accountType", "guest"}, {"mailPrefix", "AB-1"}},
         "mailPrefix",
         "Mail prefix may hold only letters and digits"},
        {{{"name", "Fine Name"}, {"accountType", "guest"}, {"discipline", "DROP TABLE"}},
         "discipline",
         "Choose a discipline from the list"},
    };
    for (const auto& c : cases) {
        auto reply = admin.post("/api/organisations", c.body);
        EXPECT_EQ(reply.status, 400) << json::serialize(c.body);
        // The body is part of the failure text because the rows share this line, and without it a
        // failing row could not be told from its neighbours.
        EXPECT_EQ(errors_of(reply, c.field), std::vector<std::string>{c.message})
            << json::serialize(c.body) << " → " << reply.body;
    }
    // Fifty accented letters are fifty characters, not a hundred bytes.
    std::string accented;
    for (int i = 0; i < 50; ++i) {
        accented += "é";
    }
    // Each of these letters takes two bytes in UTF-8, so a check on std::string::size() would see
    // 100 and refuse the name. The success creates a real organisation on the shared server, which
    // counts towards the administrator's daily limit.
    auto made = admin.post("/api/organisations",
                           json::object{{"name", accented}, {"accountType", "guest"}});
    EXPECT_EQ(made.status, 200) << made.body;
}

// Name and business number conflict only as a pair. The name is compared without regard to case or
// outer spaces and the number by its digits, while the same name with another number is a separate
// organisation.
TEST_F(SetupApi, AnIdenticalNameAndBusinessNumberIsAConflictHoweverTheNumberIsTyped) {
    auto guest = as("guest@ostrel.test");
    auto made = guest.post("/api/organisations", json::object{{"name", "Plover Surveying"},
                                                              {"businessNumber", "51 824-753.556"},
                                                              {"accountType", "guest"},
                                                              {"description", ""}});
    ASSERT_EQ(made.status, 200) << made.body;
    auto id = std::string(made.json()["data"].as_object()["id"].as_string());

    // Differs from the first request in every way that should not matter: lower case, a trailing
    // space, and the number without separators. "51 824-753.556" and "51824753556" hold the same
    // eleven digits, hence the 409.
    auto again = guest.post("/api/organisations", json::object{{"name", "plover surveying "},
                                                               {"businessNumber", "51824753556"},
                                                               {"accountType", "guest"}});
    EXPECT_EQ(again.status, 409) << again.body;
    // Only the last digit changes, from 6 to 7, which is enough to make the pair new. This second
    // organisation is also why the creator's own search further down expects two results.
    auto other_number =
        guest.post("/api/organisations", json::object{{"name", "Plover Surveying"},
                                                      {"businessNumber", "51824753557"},
                                                      {"accountType", "guest"}});
    EXPECT_EQ(other_number.status, 200) << other_number.body;

    // Found by the number however it is typed; the creator's own only when asked for.
    auto admin = as("admin@ostrel.test");
    // The name is left blank, so the number alone has to find the entry. %20 decodes to a space,
    // giving "51.824.753 556", a third way of typing the number, and the reply shows it in its
    // stored form, digits only. The administrator is not a member, so no includeUserOrgs is
    // needed.
    auto found = admin.get("/api/organisations/search?name=&businessNumber=51.824.753%20556")
                     .json()["organisations"]
                     .as_array();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].as_object().at("id").as_string(), id);
    EXPECT_EQ(found[0].as_object().at("businessNumber").as_string(), "51824753556");
    EXPECT_FALSE(found[0].as_object().at("userIsMember").as_bool());
    auto own = guest.get("/api/organisations/search?name=plover&includeUserOrgs=true")
                   .json()["organisations"]
                   .as_array();
    // The two are the Plover organisations made above, matched although the query is in lower
    // case. Another test in this suite that created an organisation with "plover" in its name as
    // this guest would change the count.
    EXPECT_EQ(own.size(), 2u);
    for (const auto& entry : own) {
        EXPECT_TRUE(entry.as_object().at("userIsMember").as_bool());
    }
    EXPECT_TRUE(guest.get("/api/organisations/search?name=plover")
                    .json()["organisations"]
                    .as_array()
                    .empty());
    // Wildcards in the name are matched literally.
    EXPECT_TRUE(admin.get("/api/organisations/search?name=%25%25")
                    .json()["organisations"]
                    .as_array()
                    .empty());
}

// Walks through the ways a host creation can be refused before one succeeds: a card that never
// registers, no usable payment method, another person's card, and a bad promotion code. One card
// is then followed from a refused attempt through its single use to a refused second use.
TEST_F(SetupApi, HostCreationNeedsTheCallersOwnUnusedCardAndAValidCode) {
    auto admin = as("admin@ostrel.test");
    auto guest = as("guest@ostrel.test");
    struct Card {
        std::string number;
        int status;
        std::string error;
    };
    // A complete number that the payment step declines gives 402, while an incomplete one gives
    // 400. These errors arrive in a plain "error" member and not in the per-field form, so
    // errors_of is of no use here.
    for (const auto& card :
         std::vector<Card>{{"4000 0000 0000 0002", 402, "Your card was declined."},
                           {"4242 4242", 400, "Your card number is incomplete."},
                           {"", 400, "Your card number is incomplete."}}) {
        auto reply = admin.post(
            "/api/billing/payment-methods",
            json::object{
                {"cardNumber", card.number}, {"expMonth", 12}, {"expYear", 2099}, {"cvc", "123"}});
        EXPECT_EQ(reply.status, card.status) << card.number << ": " << reply.body;
        EXPECT_EQ(reply.json()["error"].as_string(), card.error) << card.number;
    }
    // Builds a host creation that differs between calls only in name, payment method and code. The
    // promoCode member is left out when no code is passed, so those calls test a request without a
    // code and not one with a blank code.
    auto host = [&](Client& client, const std::string& name, const std::string& method,
                    const std::string& code = {}) {
        json::object body{{"name", name}, {"accountType", "host"}, {"paymentMethodId", method}};
        if (!code.empty()) {
            body["promoCode"] = code;
        }
        return client.post("/api/organisations", body);
    };
    EXPECT_EQ(host(admin, "Heron Builders", "").status, 400);
    EXPECT_EQ(host(admin, "Heron Builders", "pm_made_up").status, 400);
    // This card is valid and unused, so its owner is the only thing wrong with it when the
    // administrator presents it.
    auto guests_card = payment_method(guest);
    EXPECT_EQ(host(admin, "Heron Builders", guests_card).status, 400) << "another person's card";

    // The same card id goes into the next three host calls, and their order matters: the bad code
    // must come before the success, because a card that has been used would be refused whatever
    // the code was.
    auto card = payment_method(admin);
    auto bad_code = host(admin, "Heron Builders", card, "NOTACODE");
    EXPECT_EQ(bad_code.status, 400) << bad_code.body;
    // The refused creation left the card unused and made no organisation.
    EXPECT_TRUE(admin.get("/api/organisations/search?name=heron&includeUserOrgs=true")
                    .json()["organisations"]
                    .as_array()
                    .empty());
    // Success here also proves that the refused attempt did not use up the card. The code is sent
    // with a space on each side, so outer spaces must be ignored.
    auto made = host(admin, "Heron Builders", card, " welcome20 ");
    ASSERT_EQ(made.status, 200) << made.body;
    EXPECT_EQ(host(admin, "Heron Builders Two", card).status, 400) << "a card is used once";

    auto valid = admin.post("/api/billing/validate-promo", json::object{{"code", "welcome20"}});
    EXPECT_TRUE(valid.json()["valid"].as_bool()) << valid.body;
    EXPECT_EQ(valid.json()["description"].as_string(), "20% off your first three months");
    auto invalid = admin.post("/api/billing/validate-promo", json::object{{"code", "NOPE"}});
    // An unknown code is a normal answer with status 200, and the verdict is in the "valid"
    // member. A caller that looked only at the status would take NOPE for a good code.
    EXPECT_EQ(invalid.status, 200);
    EXPECT_FALSE(invalid.json()["valid"].as_bool());
    EXPECT_FALSE(invalid.json()["error"].as_string().empty());
}

// Makes ten organisations and expects the eleventh to be refused. It uses norights because a
// person who has reached the limit cannot create more on this server, and the administrator and
// the guest need to create organisations in other tests.
TEST_F(SetupApi, OrganisationCreationIsLimitedPerPersonPerDay) {
    auto norights = as("norights@ostrel.test");
    int created = 0;
    Reply last;
    // Twelve rounds leave room beyond the limit, so a limit that is too high shows up as a wrong
    // count instead of an endless loop. As it should run, i from 0 to 9 succeeds, i = 10 gets the
    // 429 and breaks out, and "last" keeps that reply for the checks below.
    for (int i = 0; i < 12; ++i) {
        last = norights.post(
            "/api/organisations",
            json::object{{"name", "Limit Test " + std::to_string(i)}, {"accountType", "guest"}});
        if (last.status != 200) {
            break;
        }
        ++created;
    }
    EXPECT_EQ(created, 10);
    EXPECT_EQ(last.status, 429) << last.body;
    EXPECT_NE(last.json()["error"].as_string().find("a day"), std::string::npos) << last.body;
}

// Follows the guest's demo application to Harbour through wrong attempts to an approval, then a
// second application, to Kestrel, through its withdrawal. Afterwards the guest is a member of
// Harbour for the rest of the suite.
TEST_F(SetupApi, ApplicationsAreReviewedWithTheOrganisationsOwnTemplatesOnly) {
    auto admin = as("admin@ostrel.test");
    auto guest = as("guest@ostrel.test");
    auto page = admin.get("/api/organisation/" + ids.harbour + "/user-applications").json();
    // This is a reference into "page", so the parsed reply has to be kept in a variable. Binding
    // it to a member of the temporary that json() returns would leave it dangling.
    const auto& applications = page["applications"].as_array();
    ASSERT_EQ(applications.size(), 1u) << json::serialize(page);
    auto application = std::string(applications[0].as_object().at("id").as_string());
    EXPECT_EQ(applications[0].as_object().at("userEmail").as_string(), "guest@ostrel.test");
    // The template is picked by its name in the list, and the assertion after the loop stops the
    // test if there is none. Otherwise the approval below would be sent with a blank template id
    // and fail for an unrelated reason.
    std::string harbour_template;
    for (const auto& entry : page["permissionTemplates"].as_array()) {
        if (entry.as_object().at("name").as_string() == "Member") {
            harbour_template = std::string(entry.as_object().at("id").as_string());
        }
    }
    ASSERT_FALSE(harbour_template.empty());
    // Kestrel's own template, as its administrator sees it.
    auto kestrel_page = guest.get("/api/organisation/" + ids.kestrel + "/layout").json();
    auto kestrel_template = std::string(kestrel_page["organisationPermissionTemplates"]
                                            .as_array()[0]
                                            .as_object()
                                            .at("id")
                                            .as_string());

    const auto approve = "/api/organisations/" + ids.harbour + "/user-applications/approve";
    // Both ids exist, but the template belongs to Kestrel, so it is answered like a missing one.
    // The refusal must leave the application pending, because the proper approval further down
    // works on the same id.
    auto foreign = admin.post(approve, json::object{{"applicationId", application},
                                                    {"permissionTemplateId", kestrel_template}});
    EXPECT_EQ(foreign.status, 404) << foreign.body;
    EXPECT_EQ(admin.post(approve, json::object{{"applicationId", "missing"}}).status, 404);
    // The applicant cannot review their own application.
    EXPECT_EQ(guest.post(approve, json::object{{"applicationId", application}}).status, 404);

    // The response text is sent along so that the applicant's own list can be checked for it, not
    // only for the new status.
    auto approved = admin.post(approve, json::object{{"applicationId", application},
                                                     {"permissionTemplateId", harbour_template},
                                                     {"adminResponse", "Welcome aboard"}});
    EXPECT_EQ(approved.status, 200) << approved.body;
    // An application can be decided once. The repeat names an existing application in the right
    // organisation, so it gets 409 and not the 404 used for unknown ids.
    EXPECT_EQ(admin.post(approve, json::object{{"applicationId", application}}).status, 409);
    auto mine = guest.get("/api/user/applications").json()["applications"].as_array();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].as_object().at("status").as_string(), "approved");
    EXPECT_EQ(mine[0].as_object().at("adminResponse").as_string(), "Welcome aboard");
    bool member = false;
    auto memberships = as("guest@ostrel.test").get("/api/organisations/user").json();
    for (const auto& m : memberships["organisations"].as_array()) {
        member = member || m.as_object().at("organisationId").as_string() == ids.harbour;
    }
    EXPECT_TRUE(member);

    // Join, revoke, and what cannot be revoked.
    auto norights = as("norights@ostrel.test");
    // Norights has a Harbour membership but none in Kestrel, so one account covers four outcomes:
    // accepted, already applied (409), already a member (409) and no such organisation (404). The
    // second request must come while the first is still pending.
    auto joined = norights.post("/api/organisations/join",
                                json::object{{"organisationId", ids.kestrel}, {"message", "Hi"}});
    ASSERT_EQ(joined.status, 200) << joined.body;
    EXPECT_EQ(
        norights.post("/api/organisations/join", json::object{{"organisationId", ids.kestrel}})
            .status,
        409);
    EXPECT_EQ(
        norights.post("/api/organisations/join", json::object{{"organisationId", ids.harbour}})
            .status,
        409)
        << "already a member";
    EXPECT_EQ(norights.post("/api/organisations/join", json::object{{"organisationId", "nowhere"}})
                  .status,
              404);
    auto pending = std::string(joined.json()["applicationId"].as_string());
    // The guest administers Kestrel, where this application was sent, and could decide it there.
    // Revoking is for the applicant alone, so the guest gets the same answer as for an unknown id.
    EXPECT_EQ(guest.post("/api/user/applications/revoke", json::object{{"applicationId", pending}})
                  .status,
              404)
        << "someone else's application";
    auto revoked =
        norights.post("/api/user/applications/revoke", json::object{{"applicationId", pending}});
    EXPECT_EQ(revoked.status, 200) << revoked.body;
    EXPECT_EQ(
        norights.post("/api/user/applications/revoke", json::object{{"applicationId", pending}})
            .status,
        409);
    // Here the guest is the right administrator and the id is right as well, so the 409 can only
    // come from the state of the application.
    auto reject = guest.post("/api/organisations/" + ids.kestrel + "/user-applications/reject",
                             json::object{{"applicationId", pending}});
    EXPECT_EQ(reject.status, 409) << "a revoked application is no longer pending";
}

// A project administrator places two people from an organisation he does not belong to, which
// leaves two pending decisions. Kestrel's administrator approves one and rejects the other, and
// the test then checks the application list, the membership list and the project's own people.
TEST_F(SetupApi, PeoplePlacedByAProjectAdministratorAwaitTheOrganisationsDecision) {
    auto admin = as("admin@ostrel.test");
    auto guest = as("guest@ostrel.test");
    auto people =
        admin.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/directory/people").json();
    std::string project_template;
    for (const auto& entry : people["directory"].at("projectPermissionTemplates").as_array()) {
        if (entry.as_object().at("name").as_string() == "Document Contributor") {
            project_template = std::string(entry.as_object().at("id").as_string());
        }
    }
    ASSERT_FALSE(project_template.empty()) << json::serialize(people);
    // Alex administers Riverside but is no member of Kestrel: Kestrel's administrators decide.
    auto place = [&](const std::string& email) {
        auto reply = admin.post("/api/directory/" + ids.riverside + "/users/create-and-add",
                                json::object{{"email", email},
                                             {"firstName", "Pat"},
                                             {"lastName", "Placed"},
                                             {"organisationId", ids.kestrel},
                                             {"projectPermissionTemplateId", project_template}});
        // ASSERT returns only from this lambda and not from the test. If placing someone fails,
        // the test carries on until the check that two applications are waiting stops it.
        ASSERT_EQ(reply.status, 200) << reply.body;
    };
    place("placed-one@ostrel.test");
    place("placed-two@ostrel.test");

    const auto list = "/api/organisation/" + ids.kestrel + "/user-applications";
    // Fetches the list anew on each call and keys the entries by email. The prefix filter leaves
    // out applications that other tests sent to Kestrel. Despite its name it returns decided
    // entries too, which is how the approved and rejected ones are found again later.
    auto waiting = [&] {
        std::map<std::string, json::object> out;
        auto page = guest.get(list).json();
        for (const auto& entry : page["applications"].as_array()) {
            const auto& a = entry.as_object();
            if (std::string_view(a.at("userEmail").as_string()).starts_with("placed-")) {
                out[std::string(a.at("userEmail").as_string())] = a;
            }
        }
        return out;
    };
    auto before = waiting();
    ASSERT_EQ(before.size(), 2u) << guest.get(list).body;
    // Refers to an entry in "before", a snapshot that must outlive it. Its status stays "pending"
    // after the decision, so the later calls take only the id from it and the new state is read
    // from a fresh fetch.
    const auto& one = before["placed-one@ostrel.test"];
    EXPECT_EQ(one.at("status").as_string(), "pending");
    EXPECT_EQ(one.at("projectName").as_string(), "Riverside Tower");
    EXPECT_EQ(one.at("initiatorFirstName").as_string(), "Alex");
    EXPECT_FALSE(one.at("initiatedByUserId").as_string().empty());
    // A lower bound and not an exact count, because the total covers the whole organisation and
    // other tests on this server may have left applications pending there.
    EXPECT_GE(guest.get("/api/organisation/" + ids.kestrel + "/layout")
                  .json()["pendingApplicationsCount"]
                  .as_int64(),
              2);
    // Harbour's administrator sees none of Kestrel's decisions.
    EXPECT_EQ(admin
                  .post("/api/organisations/" + ids.harbour + "/user-applications/approve",
                        json::object{{"applicationId", one.at("id")}})
                  .status,
              404);

    auto kestrel_template = std::string(guest.get(list)
                                            .json()["permissionTemplates"]
                                            .as_array()[0]
                                            .as_object()
                                            .at("id")
                                            .as_string());
    auto approved = guest.post(
        "/api/organisations/" + ids.kestrel + "/user-applications/approve",
        json::object{{"applicationId", one.at("id")}, {"permissionTemplateId", kestrel_template}});
    ASSERT_EQ(approved.status, 200) << approved.body;
    auto rejected =
        guest.post("/api/organisations/" + ids.kestrel + "/user-applications/reject",
                   json::object{{"applicationId", before["placed-two@ostrel.test"].at("id")},
                                {"adminResponse", "Not one of ours"}});
    ASSERT_EQ(rejected.status, 200) << rejected.body;

    auto after = waiting();
    // Decided applications stay in the list, so the size is still two. A list cut down to pending
    // entries would fail here.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after["placed-one@ostrel.test"].at("status").as_string(), "approved");
    EXPECT_EQ(after["placed-one@ostrel.test"].at("projectName").as_string(), "Riverside Tower");
    EXPECT_EQ(after["placed-two@ostrel.test"].at("status").as_string(), "rejected");
    EXPECT_EQ(after["placed-two@ostrel.test"].at("adminResponse").as_string(), "Not one of ours");
    EXPECT_EQ(guest
                  .post("/api/organisations/" + ids.kestrel + "/user-applications/approve",
                        json::object{{"applicationId", one.at("id")}})
                  .status,
              409)
        << "decided once";
    // The directory decides the same memberships, and sees these as decided.
    EXPECT_EQ(guest
                  .post("/api/directory/organisations/" + ids.kestrel + "/pending/" +
                            std::string(before["placed-two@ostrel.test"].at("id").as_string()) +
                            "/approve",
                        json::object{})
                  .status,
              409);
    // The approved person is a member with the template; the rejected one is gone, and with
    // them the project place their membership carried.
    std::set<std::string> members;
    auto kestrel_users =
        json::parse(guest.get("/api/organisations/users?organisationId=" + ids.kestrel).body);
    for (const auto& user : kestrel_users.as_array()) {
        members.insert(std::string(user.as_object().at("email").as_string()));
    }
    EXPECT_TRUE(members.contains("placed-one@ostrel.test"));
    EXPECT_FALSE(members.contains("placed-two@ostrel.test"));
    // Read as Harbour's administrator, because the project is Harbour's even though the placed
    // people belong to Kestrel. The decision was made in one organisation and its effect is
    // checked in the other.
    auto project_people =
        admin.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/directory/people").json();
    std::set<std::string> in_project;
    for (const auto& user : project_people["directory"].at("users").as_array()) {
        in_project.insert(std::string(user.as_object().at("email").as_string()));
    }
    EXPECT_TRUE(in_project.contains("placed-one@ostrel.test"));
    EXPECT_FALSE(in_project.contains("placed-two@ostrel.test"));
}

// Checks two separate conditions for creating a project, then what a new project starts with. The
// name is refused below two characters, and the currency reads AUD although the request names
// none.
TEST_F(SetupApi, OnlyAHostMemberWithTheRightCreatesProjects) {
    auto guest = as("guest@ostrel.test");
    // The guest administers Kestrel, so rights inside the organisation are not what is missing
    // here. The answer is 403 and not 404, as the caller can see the organisation.
    auto refused = guest.post("/api/add-project", json::object{{"name", "Guest Project"},
                                                               {"organisationId", ids.kestrel}});
    EXPECT_EQ(refused.status, 403) << refused.body;
    auto contracts = as("contracts@ostrel.test");
    EXPECT_EQ(contracts
                  .post("/api/add-project",
                        json::object{{"name", "No Right"}, {"organisationId", ids.harbour}})
                  .status,
              403);
    auto admin = as("admin@ostrel.test");
    // Creating an organisation made it the active one; the wizard offers the active one.
    admin.post("/api/settings/profile/organisation/set-active",
               json::object{{"organisationId", ids.harbour}});
    // The wizard's data follows the caller's active organisation. Without the call just above, the
    // result would depend on which organisations earlier tests had created as this administrator.
    EXPECT_EQ(admin.get("/api/add-project/data").json()["organisationId"].as_string(), ids.harbour);
    auto short_name = admin.post("/api/add-project",
                                 json::object{{"name", "X"}, {"organisationId", ids.harbour}});
    EXPECT_EQ(errors_of(short_name, "name"),
              std::vector<std::string>{"Project name must be at least 2 characters."});
    auto project = create_project(admin, "Quay Street");
    auto settings = admin.get("/api/project/" + ids.harbour + "/" + project + "/settings").json();
    EXPECT_EQ(settings["name"].as_string(), "Quay Street");
    EXPECT_EQ(settings["projectCurrency"].as_string(), "AUD");
    auto admins = admin.get("/api/projects/admins?projectId=" + project);
    // Searches the raw body for the address, so the check does not depend on the layout of the
    // administrator entries.
    EXPECT_NE(admins.body.find("admin@ostrel.test"), std::string::npos) << admins.body;
}

// Activates the templates in a project of an organisation without lists, then repeats the seeding
// and the activation to show that neither adds anything. It relies on no earlier test in this
// suite having set up Harbour's lists.
TEST_F(SetupApi, ToolDefaultsSeedTheOrganisationAndActivationCopiesThemIntoAProject) {
    auto admin = as("admin@ostrel.test");
    auto project = create_project(admin, "Tools Project");
    const auto activate = "/api/projects/" + project + "/activate-templates";
    auto contracts = as("contracts@ostrel.test");
    EXPECT_EQ(
        contracts.post("/api/tool-defaults", json::object{{"organisationId", ids.harbour}}).status,
        403);
    // The organisation has no lists yet: activating seeds its defaults first instead of
    // leaving the new project's wizard at a dead end.
    auto before =
        admin
            .get("/api/documents/templates?organisationId=" + ids.harbour + "&projectId=" + project)
            .json();
    ASSERT_TRUE(before["documentTypes"].is_array()) << json::serialize(before);
    // Besides setting the starting point, this shows that the refused call above seeded no
    // document types. The array check before it matters because as_array on another kind of value
    // would not give a readable failure.
    ASSERT_TRUE(before["documentTypes"].as_array().empty()) << json::serialize(before);
    auto activated = admin.post(activate, json::object{{"organisationId", ids.harbour}});
    ASSERT_EQ(activated.status, 200) << activated.body;
    // The number reports the entries the project has from the activation and not just the newly
    // added ones. That is why the repeat at the end must return the same value and not zero.
    auto first = activated.json()["activated"].as_int64();
    EXPECT_GT(first, 0);
    auto lists =
        admin
            .get("/api/documents/templates?organisationId=" + ids.harbour + "&projectId=" + project)
            .json();
    ASSERT_TRUE(lists["documentTypes"].is_array()) << json::serialize(lists);
    EXPECT_FALSE(lists["documentTypes"].as_array().empty());
    // Seeding again adds nothing: activation finds the same entries.
    admin.post("/api/tool-defaults", json::object{{"organisationId", ids.harbour}});
    EXPECT_EQ(admin.post(activate, json::object{{"organisationId", ids.harbour}})
                  .json()["activated"]
                  .as_int64(),
              first);
}

// A server of its own: the fixture edits an organisation's lists in the database.
class ToolListsApi : public SetupApi {
  protected:
    // Reads the names straight from the table, so the result does not depend on what the API
    // chooses to offer. They are sorted by name, which lets two snapshots be compared as vectors
    // without regard to insertion order.
    static std::vector<std::string> organisation_list(db::Connection& database,
                                                      const std::string& organisation,
                                                      const std::string& kind) {
        std::vector<std::string> names;
        for (const auto& row :
             database.query("SELECT name FROM option_entries WHERE organisation_id = $1 AND "
                            "project_id = '' AND kind = $2 ORDER BY name",
                            {organisation, kind})) {
            names.push_back(row.text(0));
        }
        return names;
    }
};

// Each list the organisation never set up gets its defaults when a project activates the
// templates; a list it did set up is copied as it is, never topped up with defaults.
TEST_F(ToolListsApi, ActivationSeedsEachMissingListAndLeavesTheOthersAsTheyAre) {
    auto admin = as("admin@ostrel.test");
    // A new organisation gives the test lists that nothing else has touched. It has to be a host,
    // since a guest organisation cannot create the project needed below, and a host needs a
    // payment method of its own.
    auto made =
        admin.post("/api/organisations", json::object{{"name", "Tern Civil"},
                                                      {"accountType", "host"},
                                                      {"paymentMethodId", payment_method(admin)}});
    ASSERT_EQ(made.status, 200) << made.body;
    auto organisation = std::string(made.json()["data"].as_object()["id"].as_string());
    auto project_reply = admin.post(
        "/api/add-project", json::object{{"name", "Tern Yard"}, {"organisationId", organisation}});
    ASSERT_EQ(project_reply.status, 200) << project_reply.body;
    auto project = std::string(project_reply.json()["projectId"].as_string());

    // The organisation set up its mail lists, with statuses of its own, and no document lists.
    ASSERT_EQ(
        admin.post("/api/tool-defaults", json::object{{"organisationId", organisation}}).status,
        200);
    auto database = server->open_database();
    // All the defaults were seeded first, and the lists are now cut down to the wanted state: no
    // rows for the three document kinds, and the mail types and responses left whole.
    database->query("DELETE FROM option_entries WHERE organisation_id = $1 AND kind IN "
                    "('document_type', 'document_status', 'document_discipline')",
                    {organisation});
    // Must run before the rename. The mail statuses shrink to "Open" alone, and the next statement
    // turns that single row into "Awaiting Site"; renaming first would give every status the same
    // name.
    database->query("DELETE FROM option_entries WHERE organisation_id = $1 AND "
                    "kind = 'mail_status' AND name <> 'Open'",
                    {organisation});
    database->query("UPDATE option_entries SET name = 'Awaiting Site' WHERE organisation_id = $1 "
                    "AND kind = 'mail_status'",
                    {organisation});
    // Taken after the edits and before the activation, so a later difference can only come from
    // the activation or the calls after it.
    auto mail_types = organisation_list(*database, organisation, "mail_type");
    auto mail_responses = organisation_list(*database, organisation, "mail_response");
    ASSERT_FALSE(mail_types.empty());
    ASSERT_TRUE(organisation_list(*database, organisation, "document_type").empty());

    const auto activate = "/api/projects/" + project + "/activate-templates";
    const json::object body{{"organisationId", organisation}};
    auto activated = admin.post(activate, body);
    ASSERT_EQ(activated.status, 200) << activated.body;

    // Keeps the document lists as the first activation left them. The loop near the end compares
    // against this, so a second seeding that added or renamed an entry would be caught for each
    // kind.
    std::map<std::string, std::vector<std::string>> seeded;
    for (const char* kind : {"document_type", "document_status", "document_discipline"}) {
        seeded[kind] = organisation_list(*database, organisation, kind);
        EXPECT_FALSE(seeded[kind].empty()) << kind;
    }
    EXPECT_NE(std::find(seeded["document_type"].begin(), seeded["document_type"].end(), "Drawing"),
              seeded["document_type"].end());
    // If the defaults were merged into an existing list, "Open" and the other deleted statuses
    // would be back beside "Awaiting Site". An exact match with one name rules that out.
    EXPECT_EQ(organisation_list(*database, organisation, "mail_status"),
              std::vector<std::string>{"Awaiting Site"});
    EXPECT_EQ(organisation_list(*database, organisation, "mail_type"), mail_types);
    EXPECT_EQ(organisation_list(*database, organisation, "mail_response"), mail_responses);

    // The project offers the seeded document lists and the organisation's own mail statuses.
    auto lists = admin
                     .get("/api/documents/templates?organisationId=" + organisation +
                          "&projectId=" + project)
                     .json();
    EXPECT_EQ(lists["documentTypes"].as_array().size(), seeded["document_type"].size())
        << json::serialize(lists);
    EXPECT_EQ(lists["documentStatuses"].as_array().size(), seeded["document_status"].size());
    // Counts the project's active entries of this kind through the join from activation to entry.
    // The organisation has one mail status left, so the project must have exactly one.
    EXPECT_EQ(database->scalar("SELECT COUNT(*) FROM option_activations a JOIN option_entries e "
                               "ON e.id = a.entry_id WHERE a.project_id = $1 AND "
                               "a.is_active = 1 AND e.kind = 'mail_status'",
                               {project}),
              1);

    // Activating again, and the defaults hook, add nothing anywhere.
    auto again = admin.post(activate, body);
    ASSERT_EQ(again.status, 200) << again.body;
    // Compares the two replies' totals, which should not change because the second run finds the
    // same entries already there.
    EXPECT_EQ(again.json()["activated"].as_int64(), activated.json()["activated"].as_int64());
    ASSERT_EQ(
        admin.post("/api/tool-defaults", json::object{{"organisationId", organisation}}).status,
        200);
    for (const auto& [kind, names] : seeded) {
        EXPECT_EQ(organisation_list(*database, organisation, kind), names) << kind;
    }
    EXPECT_EQ(organisation_list(*database, organisation, "mail_status"),
              std::vector<std::string>{"Awaiting Site"});
    EXPECT_EQ(organisation_list(*database, organisation, "mail_type"), mail_types);
}

// Covers the project form in three steps: a table of single mistakes, a save that shows how
// accepted values are stored, and a partial update whose date has to be checked against what is
// already saved.
TEST_F(SetupApi, ProjectInformationIsCheckedFieldByField) {
    auto admin = as("admin@ostrel.test");
    auto project = create_project(admin, "Form Checks");
    const auto info = "/api/projects/" + project + "/settings/info";
    struct Case {
        json::object body;
        std::string field;
        std::string message; // "" when accepted
    };
    // Lengths are one over the limit: 501 against 500 and 101 against 100. 2026-02-30 and
    // 2026-13-01 have the right shape but name no real day, so a check of the pattern alone would
    // pass them. The end date 2026-03-09 is one day before its start. The last row is accepted:
    // 2028 is a leap year, and a project may end on the day it starts.
    std::vector<Case> cases = {
        {{{"name", "A"}}, "name", "Project name must be at least 2 characters."},
        {{{"name", "Fine"}, {"description", std::string(501, 'd')}},
         "description",
         "Must be at most 500 characters"},
        {{{"name", "Fine"}, {"projectValue", "12.5.3"}},
         "projectValue",
         "Project value must be a number"},
        {{{"name", "Fine"}, {"projectValue", "-4"}},
         "projectValue",
         "Project value must be a number"},
        {{{"name", "Fine"}, {"projectStartDate", "2026-02-30"}},
         "projectStartDate",
         "Please select a valid date."},
        {{{"name", "Fine"}, {"projectStartDate", "2026-13-01"}},
         "projectStartDate",
         "Please select a valid date."},
        {{{"name", "Fine"}, {"projectStartDate", "2026-03-10"}, {"projectEndDate", "2026-03-09"}},
         "projectEndDate",
         "End date cannot be before start date"},
        {{{"name", "Fine"}, {"projectOwner", std::string(101, 'o')}},
         "projectOwner",
         "Must be at most 100 characters"},
        {{{"name", "Fine"}, {"projectStartDate", "2028-02-29"}, {"projectEndDate", "2028-02-29"}},
         "",
         ""},
    };
    for (const auto& c : cases) {
        auto reply = admin.post(info, c.body);
        // An accepted row has no field to look up, so its status is the whole check. It does
        // change the project, and the save after the loop then sets the name again.
        if (c.message.empty()) {
            EXPECT_EQ(reply.status, 200) << json::serialize(c.body) << ": " << reply.body;
            continue;
        }
        EXPECT_EQ(reply.status, 400) << json::serialize(c.body);
        EXPECT_EQ(errors_of(reply, c.field), std::vector<std::string>{c.message})
            << json::serialize(c.body) << " → " << reply.body;
    }
    // The value is kept exactly as the decimal it was given; blanks become null.
    auto saved = admin.post(info, json::object{{"name", "  Form Checks  "},
                                               {"projectValue", "1250000.05"},
                                               {"projectType", "   "}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    auto settings = admin.get("/api/project/" + ids.harbour + "/" + project + "/settings").json();
    EXPECT_EQ(settings["name"].as_string(), "Form Checks");
    EXPECT_EQ(settings["projectValue"].as_string(), "1250000.05");
    EXPECT_TRUE(settings["projectType"].is_null());

    // 21 digits against a limit of 20. The address form reports its errors in the same shape as
    // the information form, so errors_of works for both.
    auto address = admin.post("/api/projects/" + project + "/settings/address",
                              json::object{{"postalCode", std::string(21, '9')}});
    EXPECT_EQ(errors_of(address, "postalCode"),
              std::vector<std::string>{"Must be at most 20 characters"});

    // The wizard's details: the end date is checked against the stored start date too.
    const auto details = "/api/" + ids.harbour + "/" + project + "/settings";
    EXPECT_EQ(admin
                  .request("PATCH", details, R"({"projectStartDate":"2027-05-01"})",
                           {{"Content-Type", "application/json"}})
                  .status,
              200);
    // The body holds only the end date, so the start date 2027-05-01 must come from the call
    // before, and 2027-04-30 is one day earlier. Comparing only the dates within one request would
    // let this through.
    auto early = admin.request("PATCH", details, R"({"projectEndDate":"2027-04-30"})",
                               {{"Content-Type", "application/json"}});
    EXPECT_EQ(errors_of(early, "projectEndDate"),
              std::vector<std::string>{"End date cannot be before start date"});
}

// Goes through the administrator lists of an organisation and of its projects: who may change
// settings, who can be added or removed, and what being added brings. Norights is removed from
// Harbour's administrators on the way, so that list ends as it began.
TEST_F(SetupApi, OnlyAdministratorsChangeSettingsAndTheLastOneStays) {
    auto admin = as("admin@ostrel.test");
    auto norights = as("norights@ostrel.test");
    const auto info = "/api/organisations/" + ids.harbour + "/settings/info";
    EXPECT_EQ(norights.post(info, json::object{{"name", "Taken Over"}}).status, 403);
    EXPECT_EQ(norights
                  .post("/api/projects/" + ids.riverside + "/settings/info",
                        json::object{{"name", "Taken Over"}})
                  .status,
              403);

    auto list =
        json::parse(admin.get("/api/organisations/admins?organisationId=" + ids.harbour).body)
            .as_array();
    // With exactly one administrator, the removal below is an attempt on the last one. A test that
    // left a second administrator in Harbour would make this fail here.
    ASSERT_EQ(list.size(), 1u);
    auto only = std::string(list[0].as_object().at("id").as_string());
    // The caller has the right to remove administrators, so the refusal is a 409 about the state
    // of the list and not a 403.
    auto last = admin.del("/api/organisations/admins?adminId=" + only);
    EXPECT_EQ(last.status, 409) << last.body;

    // Norights becomes an administrator, then is removed again.
    std::string norights_member;
    for (const auto& user : users(admin)) {
        if (user.as_object().at("email").as_string() == "norights@ostrel.test") {
            norights_member = std::string(user.as_object().at("id").as_string());
        }
    }
    ASSERT_FALSE(norights_member.empty());
    auto added = admin.post(
        "/api/organisations/admins",
        json::object{{"organisationId", ids.harbour}, {"organisationUserId", norights_member}});
    ASSERT_EQ(added.status, 200) << added.body;
    // The same route and person got 403 at the start of the test, so the change comes from the
    // administrator role alone.
    EXPECT_EQ(as("norights@ostrel.test")
                  .post(info, json::object{{"name", "Harbour Constructions"}})
                  .status,
              200);
    // The membership id given when adding is also the adminId for removal. The removal works now
    // because another administrator remains, and the Northgate checks below need it, so that
    // norights' access there comes from the project and not from this role.
    EXPECT_EQ(admin.del("/api/organisations/admins?adminId=" + norights_member).status, 200);

    // A project administrator list: the organisation's administrators are not removable there.
    std::string contracts_member;
    for (const auto& user : users(admin)) {
        if (user.as_object().at("email").as_string() == "contracts@ostrel.test") {
            contracts_member = std::string(user.as_object().at("id").as_string());
        }
    }
    // An organisation's administrator already counts as one for its projects, so adding the same
    // person to a project's list is a conflict.
    EXPECT_EQ(admin
                  .post("/api/projects/admins",
                        json::object{{"projectId", ids.riverside}, {"organisationUserId", only}})
                  .status,
              409);
    auto project_admin =
        admin.post("/api/projects/admins", json::object{{"projectId", ids.riverside},
                                                        {"organisationUserId", contracts_member}});
    ASSERT_EQ(project_admin.status, 200) << project_admin.body;
    auto contracts = as("contracts@ostrel.test");
    EXPECT_EQ(contracts
                  .post("/api/projects/" + ids.riverside + "/settings/address",
                        json::object{{"city", "Hobart"}})
                  .status,
              200)
        << "a project administrator changes its settings";
    // Northgate belongs to the same organisation as Riverside, so this shows that the role is tied
    // to one project and does not spread to its neighbours.
    EXPECT_EQ(contracts
                  .post("/api/projects/" + ids.northgate + "/settings/address",
                        json::object{{"city", "Hobart"}})
                  .status,
              403)
        << "but not another project's";
    auto removed = admin.del("/api/projects/admins?adminId=" +
                             std::string(project_admin.json()["id"].as_string()));
    EXPECT_EQ(removed.status, 200) << removed.body;

    // An administrator added to a project they were not in becomes one of its members.
    auto outsider = as("norights@ostrel.test");
    const auto northgate_layout = "/api/project/" + ids.harbour + "/" + ids.northgate + "/layout";
    // Fixes the starting point with an ASSERT. If norights could already open Northgate, the 200
    // after the change would prove nothing.
    ASSERT_NE(outsider.get(northgate_layout).status, 200) << "norights is not in Northgate yet";
    auto northgate_admin =
        admin.post("/api/projects/admins", json::object{{"projectId", ids.northgate},
                                                        {"organisationUserId", norights_member}});
    ASSERT_EQ(northgate_admin.status, 200) << northgate_admin.body;
    EXPECT_EQ(outsider.get(northgate_layout).status, 200);
    // Opening the layout is one sign of membership and being listed in the header is another. Both
    // are checked, since a person could be let into a project without being offered it.
    auto header = outsider.get("/api/projects/info/header-data").json();
    bool listed = false;
    for (const auto& entry : header["projects"].as_array()) {
        listed = listed || entry.as_object().at("projectId").as_string() == ids.northgate;
    }
    EXPECT_TRUE(listed) << json::serialize(header);
    auto again =
        admin.post("/api/projects/admins", json::object{{"projectId", ids.northgate},
                                                        {"organisationUserId", norights_member}});
    EXPECT_EQ(again.status, 409) << again.body;

    // Prefixes are stored upper-case; null clears them.
    const auto prefix = "/api/organisations/" + ids.harbour + "/mail-prefix";
    EXPECT_EQ(admin
                  .request("PUT", prefix, R"({"mailPrefix":"hbr"})",
                           {{"Content-Type", "application/json"}})
                  .status,
              200);
    auto settings = admin.get("/api/organisation/" + ids.harbour + "/settings").json();
    EXPECT_EQ(settings["organisationMailPrefix"].as_string(), "HBR");
    // The reply is not looked at; the settings are read again afterwards to show whether the
    // prefix was cleared.
    admin.request("PUT", prefix, R"({"mailPrefix":null})", {{"Content-Type", "application/json"}});
    settings = admin.get("/api/organisation/" + ids.harbour + "/settings").json();
    EXPECT_EQ(settings["organisationMailPrefix"].as_string(), "");
}

// Stores a logo and a cover photo for one organisation, then replaces one and deletes the other,
// checking after each step that the remaining image is untouched.
TEST_F(SetupApi, ALogoAndACoverPhotoAreKeptApart) {
    auto admin = as("admin@ostrel.test");
    // Ends without a type, so each call adds its own. The replacement further down leaves the type
    // out, which the server treats as a logo.
    const auto target = "/api/organisations/image?organisationId=" + ids.harbour;
    auto logo = upload(admin, target + "&type=logo", png);
    ASSERT_EQ(logo.status, 200) << logo.body;
    auto photo = upload(admin, target + "&type=photo", jpeg);
    ASSERT_EQ(photo.status, 200) << photo.body;
    auto logo_url = std::string(logo.json()["imageUrl"].as_string());
    auto photo_url = std::string(photo.json()["imageUrl"].as_string());
    EXPECT_NE(logo_url, photo_url);
    // A member sees them (who else may is the image gate's own test).
    auto anyone = as("norights@ostrel.test");
    // Comparing whole bodies shows that the upload's framing was stripped and the bytes were
    // stored unchanged. The two constants differ, so swapped images would be noticed too.
    EXPECT_EQ(anyone.get(logo_url).body, png);
    EXPECT_EQ(anyone.get(photo_url).body, jpeg);

    // Three refusals with different causes: an unknown image type (400), bytes that are no
    // accepted image (415), and a member without the right to change images (403). The 415 comes
    // although the part is declared as image/png.
    EXPECT_EQ(upload(admin, target + "&type=banner", png).status, 400);
    EXPECT_EQ(upload(admin, target + "&type=logo", "GIF89a not an image").status, 415);
    EXPECT_EQ(upload(as("norights@ostrel.test"), target + "&type=logo", png).status, 403);

    // A new logo replaces only the logo; the old address stops working.
    auto second = upload(admin, target, png + "2");
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(anyone.get(logo_url).status, 404);
    EXPECT_EQ(anyone.get(photo_url).body, jpeg);
    EXPECT_EQ(admin.del(target + "&type=photo").status, 200);
    EXPECT_EQ(anyone.get(photo_url).status, 404);
    // The new logo is fetched after the photo was deleted, which shows that a deletion with a type
    // leaves the other image alone.
    EXPECT_EQ(anyone.get(std::string(second.json()["imageUrl"].as_string())).status, 200);
    auto settings = admin.get("/api/organisation/" + ids.harbour + "/settings").json();
    EXPECT_TRUE(settings["organisationPhotoUrl"].is_null());

    auto project_logo =
        upload(admin, "/api/projects/image?projectId=" + ids.riverside + "&type=logo", png);
    EXPECT_EQ(project_logo.status, 200) << project_logo.body;
    EXPECT_EQ(upload(as("guest@ostrel.test"),
                     "/api/projects/image?projectId=" + ids.riverside + "&type=logo", png)
                  .status,
              403)
        << "a guest organisation's member";
}

// A server of its own: the other tests make the guest a member of Harbour.
class TenantIsolationApi : public SetupApi {};

// Every call that takes an id answers another tenant's id like a missing one.
TEST_F(TenantIsolationApi, AnotherTenantsIdsAreAnsweredAsMissing) {
    // The administrator and the guest belong to different organisations, and each tries ids of the
    // other's. The ids exist, so a 404 here means that the server hides them and not that the
    // request was wrong.
    auto admin = as("admin@ostrel.test");
    auto harbour_admins =
        json::parse(admin.get("/api/organisations/admins?organisationId=" + ids.harbour).body)
            .as_array();
    auto harbour_admin = std::string(harbour_admins[0].as_object().at("id").as_string());
    // Creates a pending application to Kestrel from a third person. Harbour's administrator is
    // neither the applicant nor in the organisation it was sent to, and so should be unable to
    // approve, reject or revoke it.
    auto application =
        as("contracts@ostrel.test")
            .post("/api/organisations/join", json::object{{"organisationId", ids.kestrel}});
    auto kestrel_application = std::string(application.json()["applicationId"].as_string());

    auto guest = as("guest@ostrel.test");
    // Sends every row as the guest, with a JSON body whatever the method. Rows without a body of
    // their own send "{}", also on GET and DELETE.
    auto json_call = [&](std::string method, std::string target, json::object body) {
        return guest.request(method, target, json::serialize(body),
                             {{"Content-Type", "application/json"}});
    };
    struct Call {
        std::string method;
        std::string target;
        json::object body;
    };
    const auto& h = ids.harbour;
    const auto& n = ids.northgate;
    // Add a row here for each new route that takes an organisation or project id. The rows run in
    // order against live data: if a deletion were wrongly carried out, later rows would get their
    // 404 because the record was gone, so look at the first failure first.
    std::vector<Call> calls = {
        {"GET", "/api/organisation/" + h + "/settings", {}},
        {"POST", "/api/organisations/" + h + "/settings/info", {{"name", "Mine"}}},
        {"POST", "/api/organisations/" + h + "/settings/address", {{"name", "Mine"}}},
        {"PUT", "/api/organisations/" + h + "/mail-prefix", {{"mailPrefix", "X"}}},
        {"PATCH", "/api/organisations/" + h, {{"mailPrefix", "X"}}},
        {"GET", "/api/organisations/admins?organisationId=" + h, {}},
        {"GET", "/api/organisations/users?organisationId=" + h, {}},
        {"POST", "/api/organisations/admins", {{"organisationId", h}, {"organisationUserId", "x"}}},
        {"DELETE", "/api/organisations/admins?adminId=" + harbour_admin, {}},
        {"DELETE", "/api/organisations/image?organisationId=" + h, {}},
        {"DELETE", "/api/organisations/delete", {{"organisationId", h}}},
        {"GET", "/api/organisation/" + h + "/user-applications", {}},
        {"POST", "/api/add-project", {{"name", "Mine"}, {"organisationId", h}}},
        {"POST", "/api/tool-defaults", {{"organisationId", h}}},
        {"GET", "/api/project/" + h + "/" + n + "/settings", {}},
        {"PATCH", "/api/" + h + "/" + n + "/settings", {{"description", "x"}}},
        {"POST", "/api/projects/" + n + "/settings/info", {{"name", "Mine"}}},
        {"POST", "/api/projects/" + n + "/settings/address", {{"city", "x"}}},
        {"POST", "/api/projects/" + n + "/activate-templates", {{"organisationId", h}}},
        {"GET", "/api/projects/admins?projectId=" + n, {}},
        {"POST", "/api/projects/admins", {{"projectId", n}, {"organisationUserId", "x"}}},
        {"DELETE", "/api/projects/image?projectId=" + n, {}},
        {"DELETE", "/api/projects/delete", {{"projectId", n}}},
    };
    for (const auto& call : calls) {
        auto reply = json_call(call.method, call.target, call.body);
        // A 403 would fail as well, because it would tell the guest that the id belongs to
        // something.
        EXPECT_EQ(reply.status, 404) << call.method << " " << call.target << ": " << reply.body;
    }
    // Ids that name records: another organisation's application and template.
    auto approve = admin.post("/api/organisations/" + h + "/user-applications/approve",
                              json::object{{"applicationId", kestrel_application}});
    EXPECT_EQ(approve.status, 404) << approve.body;
    auto reject = admin.post("/api/organisations/" + h + "/user-applications/reject",
                             json::object{{"applicationId", kestrel_application}});
    EXPECT_EQ(reject.status, 404) << reject.body;
    EXPECT_EQ(admin
                  .post("/api/user/applications/revoke",
                        json::object{{"applicationId", kestrel_application}})
                  .status,
              404);
    auto guest_admins =
        json::parse(guest.get("/api/organisations/admins?organisationId=" + ids.kestrel).body)
            .as_array();
    // This is the id of a real member of Kestrel. The calls below use it for a removal, then as a
    // new administrator of Harbour, then as one of a Harbour project.
    auto kestrel_admin = std::string(guest_admins[0].as_object().at("id").as_string());
    EXPECT_EQ(admin.del("/api/organisations/admins?adminId=" + kestrel_admin).status, 404);
    // The caller may add administrators to this organisation, but the person must be one of its
    // members. The membership is from another organisation and is answered as missing.
    EXPECT_EQ(admin
                  .post("/api/organisations/admins",
                        json::object{{"organisationId", h}, {"organisationUserId", kestrel_admin}})
                  .status,
              404);
    EXPECT_EQ(admin
                  .post("/api/projects/admins", json::object{{"projectId", ids.riverside},
                                                             {"organisationUserId", kestrel_admin}})
                  .status,
              404);
}

} // namespace
} // namespace ostrel::testing
