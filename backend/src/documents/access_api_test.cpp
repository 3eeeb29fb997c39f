// Every call that takes a document id, asked by people who may not reach that document.
#include "documents/test_support.hpp"

namespace ostrel::documents::test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DocumentAccessApi : public DocumentsApi {};

// One request held as data, so that a single list can be replayed by different callers. The body
// is empty where the call sends none.
struct Call {
    const char* method;
    std::string target;
    std::string body;
};

// Both access tests loop over this list, so a new call that takes a document id is covered for
// outsiders and for members without rights once it is added here. The plain GET has to stay first,
// because the anonymous check picks it by index. The project is a separate argument so that a
// document can also be asked for under a project it does not belong to.
std::vector<Call> calls_on(const std::string& id, const std::string& organisation,
                           const std::string& project) {
    // The id is pasted into the JSON without escaping, which holds as long as ids contain no
    // quotes or backslashes.
    auto list = "{\"documentIds\":[\"" + id + "\"]}";
    return {
        {"GET", "/api/documents/" + id, ""},
        {"GET", "/api/project/" + organisation + "/" + project + "/documents/" + id, ""},
        {"POST", "/api/documents/register", "{\"id\":\"" + id + "\",\"title\":\"taken\"}"},
        {"POST", "/api/documents/register-gridview", "[{\"id\":\"" + id + "\",\"title\":\"x\"}]"},
        {"POST", "/api/documents/bulk-update",
         "{\"documentIds\":[\"" + id + "\"],\"title\":\"x\"}"},
        {"PATCH", "/api/documents/" + id + "/update-fields", "{\"typeId\":\"\"}"},
        {"POST", "/api/documents/register-status", list},
        {"POST", "/api/documents/temp-status", list},
        {"POST", "/api/documents/mark-obsolete", list},
        {"DELETE", "/api/documents/" + id, ""},
        {"GET", "/api/documents/" + id + "/pagecount", ""},
        {"GET", "/api/documents/" + id + "/download", ""},
        {"GET", "/api/documents/" + id + "/preview", ""},
        {"GET", "/api/" + organisation + "/" + project + "/documents/" + id + "/thumbnail", ""},
        {"POST", "/api/documents/downloadzip", list},
        {"POST", "/api/documents/combinepdfs", list},
        {"POST", "/api/documents/" + id + "/process", "{}"},
        {"POST", "/api/documents/public-link",
         "{\"documentIds\":[\"" + id + "\"],\"expirationDays\":7,\"projectId\":\"" + project +
             "\",\"organisationId\":\"" + organisation + "\"}"},
    };
}

// Sends the JSON content type with every call, GET and DELETE included, and drops everything but
// the status.
int status_of(testing::Client& client, const Call& call) {
    return client
        .request(call.method, call.target, call.body, {{"Content-Type", "application/json"}})
        .status;
}

TEST_F(DocumentAccessApi, OtherProjectsDocumentsAreNotFound) {
    // The guest takes part in Riverside only; this document is in Northgate.
    auto hidden = create("hidden.pdf", labelled_pdf({"secret"}), {{"registered", 1}},
                         "application/pdf", ids.northgate);
    auto guest = signed_in("guest@ostrel.test");
    // Organisation and project are the document's own here, so a 404 comes from the guest's lack
    // of access and not from a mismatched address. An outsider gets 404 where a member without
    // rights gets 403, so the answer does not confirm that the document exists.
    for (const auto& call : calls_on(hidden, ids.harbour, ids.northgate)) {
        auto status = status_of(guest, call);
        // The share call names the project itself, which the guest cannot see either.
        EXPECT_EQ(status, 404) << call.method << " " << call.target;
    }
    // Through the guest's own project's address the document is still not found.
    for (const auto& call : calls_on(hidden, ids.harbour, ids.riverside)) {
        // Picks the calls that carry the project in their address, which are the project's
        // document page and the thumbnail. The other addresses are the same as in the first loop.
        if (call.target.find("/documents/" + hidden + "/thumbnail") != std::string::npos ||
            call.target.find(ids.riverside + "/documents/" + hidden) != std::string::npos) {
            EXPECT_EQ(status_of(guest, call), 404) << call.target;
        }
    }
    // The loops sent titles such as "taken" and "x", so a write that went through before the
    // refusal would show up here.
    EXPECT_EQ(form(hidden).at("title"), "hidden.pdf") << "nothing was changed";
    EXPECT_EQ(admin->get("/api/documents/" + hidden).status, 200) << "nothing was deleted";
}

TEST_F(DocumentAccessApi, MembersWithoutDocumentRightsAreRefused) {
    auto id = create("plan.pdf", labelled_pdf({"plan"}), {{"registered", 1}});
    // Unlike the guest above, this account is expected to get 403 throughout, the answer for
    // someone who may know of the project but not use its documents.
    auto budget_only = signed_in("contracts@ostrel.test");
    for (const auto& call : calls_on(id, ids.harbour, ids.riverside)) {
        EXPECT_EQ(status_of(budget_only, call), 403) << call.method << " " << call.target;
    }
    // The register takes no document id, so it is not in the list and is asked for separately.
    EXPECT_EQ(
        budget_only.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/documents/register")
            .status,
        403);
    // A client that never signed in gets 401 on the same GET that gave 403 above.
    auto anonymous = server->client();
    EXPECT_EQ(status_of(anonymous, calls_on(id, ids.harbour, ids.riverside)[0]), 401);
}

TEST_F(DocumentAccessApi, AnotherProjectsOptionsAndFilesCannotBeUsed) {
    auto id = create("plan.pdf", "%PDF-");
    // Northgate needs its default document types first, since the lookup below searches them for
    // "Drawing".
    for (auto kind : {"document-types"}) {
        admin->post("/api/projects/" + ids.northgate + "/documents/templates/" + kind + "/defaults",
                    json::object{{"organisationId", ids.harbour}});
    }
    auto northgate_type = option_id(*admin, ids.harbour, ids.northgate, "documentTypes", "Drawing");
    // With an empty id the next request would no longer be about another project's type, so the
    // test stops here.
    ASSERT_FALSE(northgate_type.empty());
    // The admin can open documents in both projects, so the 404 is about the type and not about
    // access to the document.
    EXPECT_EQ(
        admin->post("/api/documents/register", json::object{{"id", id}, {"typeId", northgate_type}})
            .status,
        404);
    // A guest may not register a file stored in a project they do not take part in.
    auto file = store("elsewhere.pdf", "%PDF-", "application/pdf", ids.northgate);
    auto guest = signed_in("guest@ostrel.test");
    EXPECT_EQ(guest
                  .post("/api/documents/register/create",
                        json::object{{"documentId", file}, {"organisationId", ids.harbour}})
                  .status,
              404);
    // The same file twice: a retry by its uploader is answered like the first request, while
    // anyone else finds the entry taken.
    auto again = admin->post("/api/documents/register/create",
                             json::object{{"documentId", id}, {"organisationId", ids.harbour}});
    // Stops before the body is read, because the data field is expected only in a successful
    // answer.
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json()["data"].at("registerId"), json::value(id));
    // The request is the same as the admin's, so the caller alone makes the difference between 200
    // and 409.
    EXPECT_EQ(guest
                  .post("/api/documents/register/create",
                        json::object{{"documentId", id}, {"organisationId", ids.harbour}})
                  .status,
              409);
}

} // namespace
} // namespace ostrel::documents::test
