// The rules on single revisions: who sees one before it is sent, and what an uploader without
// the edit or delete right may still do with their own rows.
#include "documents/test_support.hpp"

namespace ostrel::documents::test {
namespace {

// Adds a second signed-in client, from outside the host organisation, to the base fixture. The
// tests pit it against `admin` to show which answers depend on the uploader's organisation and on
// who created the row.
class DocumentRulesApi : public DocumentsApi {
  protected:
    void SetUp() override {
        // The base goes first: `signed_in` needs the server process that it starts.
        DocumentsApi::SetUp();
        guest = std::make_unique<testing::Client>(signed_in("guest@ostrel.test"));
    }

    // Stores and registers a file as the guest; returns its id.
    std::string guest_creates(const std::string& name, json::object fields = {}) {
        std::string boundary = "----rules-test";
        // The multipart body is written by hand. The blank line ends the part's headers, and the
        // closing boundary carries two extra dashes.
        std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                           "\"\r\nContent-Type: application/pdf\r\n\r\n" + labelled_pdf({name}) +
                           "\r\n--" + boundary + "--\r\n";
        auto stored =
            guest->request("POST",
                           "/api/files/storage?key=" + http::percent_encode("documents/g-" + name) +
                               "&projectId=" + ids.riverside + "&organisationId=" + ids.harbour,
                           body, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
        EXPECT_EQ(stored.status, 200) << stored.body;
        auto id = std::string(stored.json()["documentId"].as_string());
        // Both ids are set last, so they replace anything the caller put in `fields` under the
        // same names.
        fields["documentId"] = id;
        fields["organisationId"] = ids.harbour;
        auto made = guest->post("/api/documents/register/create", fields);
        EXPECT_EQ(made.status, 200) << made.body;
        return id;
    }

    // Writes the mail reference straight into the database, which the tests count on to make the
    // revision sent. It changes neither state nor register entry, so a row that should show to
    // other organisations must also be registered.
    void mark_mailed(const std::string& id) {
        database()->query("INSERT INTO document_mail_references (document_id, mail_item_id, "
                          "mail_number, subject, sent_at) VALUES ($1, 'mail-1', 'TRN-1', "
                          "'Issue', '2026-03-05T04:04:00.000Z')",
                          {id});
    }

    // The guest keeps only the right to upload documents.
    void guest_only_uploads() {
        // Takes the two rights from the template, not from the guest alone. The upload right
        // stays, and because the routes accept it for editing and removing too, the guest still
        // reaches the handlers, where the rules on single revisions decide.
        database()->query(
            "DELETE FROM permission_template_items WHERE permission_id IN "
            "('p.documents.can_edit_documents', 'p.documents.can_delete_documents') AND "
            "template_id IN (SELECT id FROM permission_templates WHERE name = "
            "'Document Contributor')",
            {});
    }

    // Returns the document numbers that one list page shows to `client`. The register nests its
    // rows under documents.allDocuments, while the other page used here has them directly under
    // data.
    std::vector<std::string> register_numbers(testing::Client& client, const char* page) {
        auto reply =
            client.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/documents/" + page);
        EXPECT_EQ(reply.status, 200) << reply.body;
        // Kept in a variable because `rows` below is a reference into it.
        auto json = reply.json();
        const auto& rows = std::string(page) == "register"
                               ? json["documents"].as_object()["allDocuments"].as_array()
                               : json["data"].as_array();
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.emplace_back(row.as_object().at("documentNumber").as_string());
        }
        // Sorted so that the expectations do not depend on the order the server lists rows in.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::unique_ptr<testing::Client> guest;
};

// Sets up one revision in each state on the host's side and an unsent one on the guest's, then
// asks for them from both sides. A hidden revision has to answer 404, not 403, so that its
// existence is not given away.
TEST_F(DocumentRulesApi, UnsentRevisionsStayInsideTheUploadersOrganisation) {
    auto provisional = create("p.pdf", "%PDF-p", {{"documentNumber", "H-P"}});
    auto parked = create("t.pdf", "%PDF-t", {{"documentNumber", "H-T"}});
    admin->post("/api/documents/temp-status",
                json::object{{"documentIds", json::array{json::value(parked)}}});
    // Created with `registered` set, this one differs from `sent` only by the missing mail
    // reference, so the pair isolates the effect of sending.
    auto unsent = create("u.pdf", "%PDF-u", {{"documentNumber", "H-U"}, {"registered", 1}});
    auto sent = create("s.pdf", "%PDF-s", {{"documentNumber", "H-S"}, {"registered", 1}});
    mark_mailed(sent);
    auto guests = guest_creates("g.pdf", {{"documentNumber", "K-G"}, {"registered", 1}});

    struct Case {
        std::string name;
        testing::Client* reader;
        std::string id;
        int status;
    } cases[] = {
        {"host's provisional, to the guest", guest.get(), provisional, 404},
        {"host's temporary, to the guest", guest.get(), parked, 404},
        {"host's registered and unsent, to the guest", guest.get(), unsent, 404},
        {"host's sent, to the guest", guest.get(), sent, 200},
        {"guest's own unsent, to the guest", guest.get(), guests, 200},
        {"guest's unsent, to the host", admin.get(), guests, 404},
        {"host's temporary, to the host", admin.get(), parked, 200},
    };
    // The details and the download are checked together, since a rule kept by only one of them
    // would still leak the revision. For the parked one, the guest's organisation is not the
    // uploader's and the state is not registered, so both must give 404.
    for (const auto& c : cases) {
        EXPECT_EQ(c.reader->get("/api/documents/" + c.id).status, c.status) << c.name;
        EXPECT_EQ(c.reader->get("/api/documents/" + c.id + "/download").status, c.status) << c.name;
    }
    // The register leaves out unregistered rows even for their own organisation: H-P and H-T are
    // missing from the host's list below, though the host may open H-T by id.
    EXPECT_EQ(register_numbers(*guest, "register"), (std::vector<std::string>{"H-S", "K-G"}));
    EXPECT_EQ(register_numbers(*admin, "register"), (std::vector<std::string>{"H-S", "H-U"}));
    EXPECT_TRUE(register_numbers(*guest, "temp").empty());
    EXPECT_EQ(register_numbers(*admin, "temp"), (std::vector<std::string>{"H-T"}));
    // Its bytes stay hidden through storage as well.
    EXPECT_EQ(admin->get("/api/files/storage/" + http::percent_encode("documents/g-g.pdf")).status,
              404);
    // The uploader reads the same key, so the 404 above comes from the rule and not from a missing
    // file.
    EXPECT_EQ(guest->get("/api/files/storage/" + http::percent_encode("documents/g-g.pdf")).status,
              200);
    // Once sent, the guest's revision reaches the host too.
    mark_mailed(guests);
    EXPECT_EQ(admin->get("/api/documents/" + guests).status, 200);
}

// Follows one guest through editing, registering and deleting with only the upload right left.
// Ownership alone is not enough: the row must also still be unregistered.
TEST_F(DocumentRulesApi, AnUploaderChangesOnlyTheirOwnUnregisteredRows) {
    auto hosts = create("h.pdf", "%PDF-h", {{"documentNumber", "H-1"}, {"registered", 1}});
    // Sent, so that the guest can see it. Otherwise the refusals below would be 404 for a hidden
    // revision instead of 403 for a forbidden act.
    mark_mailed(hosts);
    auto own = guest_creates("own.pdf", {{"documentNumber", "K-1"}});
    auto discarded = guest_creates("gone.pdf", {{"documentNumber", "K-2"}});
    // The rights go only after both uploads are in place, so the setup does not depend on them
    // being absent.
    guest_only_uploads();

    auto title = [&](const std::string& id) {
        return guest->post("/api/documents/register", json::object{{"id", id}, {"title", "new"}})
            .status;
    };
    auto process = [&](const std::string& id) {
        return guest->post("/api/documents/" + id + "/process", json::object{}).status;
    };
    EXPECT_EQ(title(hosts), 403) << "another's registered row";
    EXPECT_EQ(process(hosts), 403) << "another's registered row";
    EXPECT_EQ(guest->del("/api/documents/" + hosts).status, 403);
    EXPECT_EQ(title(own), 200) << "own unregistered row";
    EXPECT_EQ(process(own), 200) << "own unregistered row";
    // Registering is an edit too, so the owner may do it once. It changes the state that gave them
    // the right, which is why the same two calls are refused right after.
    EXPECT_EQ(guest
                  ->post("/api/documents/register-status",
                         json::object{{"documentIds", json::array{json::value(own)}}})
                  .status,
              200);
    EXPECT_EQ(title(own), 403) << "own row, registered now";
    EXPECT_EQ(process(own), 403) << "own row, registered now";
    // No title was given at creation, so the file name stands there; "new" would mean that a
    // refused call had still written.
    EXPECT_EQ(form(hosts).at("title"), "h.pdf") << "nothing was changed";

    // The upload screen's Remove: the file first (which takes the revision), then the revision.
    EXPECT_EQ(
        guest->del("/api/files/storage?key=" + http::percent_encode("documents/g-gone.pdf")).status,
        200);
    // The revision is already gone, so this answer comes from its record among the deleted ones:
    // the guest created it and it was unregistered when deleted.
    EXPECT_EQ(guest->del("/api/documents/" + discarded).status, 200) << "already deleted";
    EXPECT_EQ(guest->get("/api/documents/" + discarded).status, 404);
    // Without a documents right in its project, deleting it again is refused as before.
    auto norights = signed_in("norights@ostrel.test");
    // The deleted record still places the id in its project, so the caller gets a refusal on
    // rights and not a 404.
    EXPECT_EQ(norights.del("/api/documents/" + discarded).status, 403);
}

} // namespace
} // namespace ostrel::documents::test
