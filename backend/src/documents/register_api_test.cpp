// The register's derivations, state moves, metadata edits and deletes, against a real server.
#include "documents/test_support.hpp"

namespace ostrel::documents::test {
namespace {

// Adds nothing to DocumentsApi; it gives these tests a suite name of their own.
class RegisterApi : public DocumentsApi {};

// Keeps the order the server sent, so callers can check the sorting too. A number absent from
// revisionHistory makes at() throw, which fails the test.
std::vector<std::string> history_revisions(const json::object& payload, const std::string& number) {
    std::vector<std::string> out;
    for (const auto& entry : payload.at("revisionHistory").as_object().at(number).as_array()) {
        out.emplace_back(entry.as_object().at("revision").as_string());
    }
    return out;
}

// Sets up five documents: three registered revisions of A-101, an obsolete B-200 and a parked
// C-300. It then checks which of them appear in the current list, the whole register and the
// temporary page.
TEST_F(RegisterApi, CurrentRevisionsOlderRevisionsAndObsoleteDocuments) {
    json::object base{{"documentNumber", "A-101"}, {"registered", 1}};
    std::vector<std::string> revisions;
    for (auto code : {"1", "2", "3"}) {
        // Copied on each round so the revisions share the number A-101 and differ in code and
        // title. The ids land in `revisions` by age: index 0 is revision 1 and index 2 is revision
        // 3.
        auto fields = base;
        fields["revision"] = code;
        fields["title"] = std::string("Ground floor rev ") + code;
        revisions.push_back(create("a101-" + std::string(code) + ".pdf", "%PDF-", fields));
    }
    auto obsolete = create("b200.pdf", "%PDF-", {{"documentNumber", "B-200"}, {"registered", 1}});
    // Created without "registered", so it is still provisional; park_revision leaves a revision in
    // any other state alone.
    auto parked = create("c300.pdf", "%PDF-", {{"documentNumber", "C-300"}});
    ASSERT_EQ(admin
                  ->post("/api/documents/temp-status",
                         json::object{{"documentIds", json::array{json::value(parked)}}})
                  .json()["type"],
              "success");
    auto marked = admin->post("/api/documents/mark-obsolete",
                              json::object{{"documentIds", json::array{json::value(obsolete)}}});
    ASSERT_EQ(marked.status, 200);
    // The count is part of the message, and one document takes the singular form.
    EXPECT_EQ(marked.json()["message"], "1 document marked as obsolete");

    auto payload = register_page(*admin);
    const auto& current = payload.at("data").as_array();
    const auto& all = payload.at("allDocuments").as_array();
    // Of the five documents, C-300 is temporary, B-200 is obsolete and two A-101 revisions are
    // older, which leaves one. The assert also guards the current[0] reads below.
    ASSERT_EQ(current.size(), 1u) << "only A-101's newest revision is current and not obsolete";
    EXPECT_EQ(current[0].as_object().at("id").as_string(), revisions[2]);
    // Three A-101 revisions plus the obsolete B-200. Being older or obsolete removes a row from
    // the current list, not from this one.
    EXPECT_EQ(all.size(), 4u) << "the temporary document stays out of the register";
    for (std::size_t i = 0; i < 3; ++i) {
        // Gives true, true, false for revisions 1, 2 and 3: the newest of a number is not an older
        // one.
        EXPECT_EQ(by_id(all, revisions[i]).at("isOlderRevision").as_bool(), i < 2) << i;
    }
    auto obsolete_row = by_id(all, obsolete);
    EXPECT_EQ(obsolete_row.at("obsolete").as_int64(), 1);
    // Obsolete and older are separate flags. B-200 has a single revision, so it is obsolete
    // without being older.
    EXPECT_FALSE(obsolete_row.at("isOlderRevision").as_bool());
    // The history runs newest first, the reverse of the order in which the revisions were created.
    EXPECT_EQ(history_revisions(payload, "A-101"), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(current[0].as_object().at("author").as_object().at("name"), "Alex Admin");
    EXPECT_EQ(current[0].as_object().at("organisation"), "Harbour Constructions");
    EXPECT_FALSE(payload.at("documentStatuses").as_array().empty());

    // A screen may read the members apart; each is the same as in the whole read.
    const std::string register_path =
        "/api/project/" + ids.harbour + "/" + ids.riverside + "/documents/register";
    // Pairs the query text with the members it should bring back, so the reply can be compared
    // with the full payload read earlier.
    struct Selection {
        std::string fields;
        std::vector<std::string> members;
    };
    for (const auto& selection : std::vector<Selection>{
             {"data,revisionHistory,documentStatuses",
              {"data", "revisionHistory", "documentStatuses"}},
             {"allDocuments", {"allDocuments"}},
         }) {
        auto part = admin->get(register_path + "?fields=" + selection.fields).json();
        const auto& documents = part["documents"].as_object();
        // The loop below would not notice extra members, so the count is checked as well.
        EXPECT_EQ(documents.size(), selection.members.size()) << selection.fields;
        for (const auto& member : selection.members) {
            EXPECT_EQ(documents.at(member), payload.at(member)) << member;
        }
    }
    // "data" is a known field, yet one unknown name beside it refuses the whole request, and the
    // error names the unknown one.
    auto unknown = admin->get(register_path + "?fields=data,secrets");
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.json()["error"], "Unknown register field: secrets");

    auto temp =
        admin->get("/api/project/" + ids.harbour + "/" + ids.riverside + "/documents/temp").json();
    // The parked document was kept out of allDocuments above; this is the page where it does
    // appear.
    ASSERT_EQ(temp["data"].as_array().size(), 1u);
    EXPECT_EQ(temp["data"].as_array()[0].as_object().at("id").as_string(), parked);

    // Registering the parked document makes it a register entry of its own number.
    admin->post("/api/documents/register-status",
                json::object{{"documentIds", json::array{json::value(parked)}}});
    // A-101 revision 3 and now C-300. B-200 remains obsolete and stays out.
    EXPECT_EQ(register_page(*admin).at("data").as_array().size(), 2u);
}

// Follows two revisions of one number, only the first of which has been mailed, through the detail
// page, the register and deletion.
TEST_F(RegisterApi, DetailListsSiblingRevisionsAndMailReferences) {
    auto first = create("d1.pdf", "%PDF-",
                        {{"documentNumber", "D-1"}, {"revision", "A"}, {"registered", 1}});
    // Registered after revision A under the same number, which makes it the newer sibling in the
    // checks below.
    auto second = create("d2.pdf", "%PDF-",
                         {{"documentNumber", "D-1"}, {"revision", "B"}, {"registered", 1}});
    auto connection = database();
    ASSERT_TRUE(connection);
    // The reference is written straight into the table that has_mail queries, so the test needs no
    // mail to be sent. It names only the first revision.
    connection->query(
        "INSERT INTO document_mail_references (document_id, mail_item_id, mail_number, "
        "subject, sent_at) VALUES ($1, 'mail-1', 'TRN-0001', 'Issue', '2026-03-05T04:04:00.000Z')",
        {first});

    auto reply =
        admin->get("/api/project/" + ids.harbour + "/" + ids.riverside + "/documents/" + first);
    ASSERT_EQ(reply.status, 200) << reply.body;
    auto detail = reply.json();
    // The state is reported here as the number 1, the same form that create takes for
    // "registered".
    EXPECT_EQ(detail["document"].as_object()["metadata"].as_object()["registered"], 1);
    auto revisions = detail["revisions"].as_array();
    ASSERT_EQ(revisions.size(), 2u);
    // Newest first: index 0 is revision B without mail, and index 1 is revision A with it.
    EXPECT_EQ(revisions[0].as_object().at("document").as_object().at("id").as_string(), second);
    EXPECT_FALSE(revisions[0].as_object().at("hasMail").as_bool());
    EXPECT_TRUE(revisions[1].as_object().at("hasMail").as_bool());
    auto mail = detail["mailReferences"].as_array();
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0].as_object().at("mailItem").as_object().at("mailNumber"), "TRN-0001");

    // A mailed revision cannot be deleted; the register's hasMail says so too.
    auto refused = admin->del("/api/documents/" + first);
    // The conflict comes from the mail reference alone: the same user can delete the unmailed
    // sibling a few lines down.
    EXPECT_EQ(refused.status, 409);
    EXPECT_FALSE(refused.json()["message"].as_string().empty());
    EXPECT_TRUE(
        by_id(register_page(*admin).at("allDocuments").as_array(), first).at("hasMail").as_bool());
    EXPECT_EQ(admin->del("/api/documents/" + second).status, 200);
    // The delete above answered 200 and not merely 404, so this shows that the record was there
    // and has now gone.
    EXPECT_EQ(admin->get("/api/documents/" + second).status, 404);
    EXPECT_EQ(admin->get("/api/documents/" + second + "/download").status, 404)
        << "the stored file goes with its record";
}

// Goes through one document's edits in turn: a value taken by name at upload, a full save, four
// refused saves and a bulk update. The later checks rely on the values saved by the earlier steps.
TEST_F(RegisterApi, EditsCheckTheirIdsAndKeepOrClearFields) {
    // The discipline is given by name and no document number is given; the two checks below cover
    // how each is filled in.
    auto id = create("e.pdf", "%PDF-", {{"discipline", "Structural"}, {"revision", "1"}});
    auto structural =
        option_id(*admin, ids.harbour, ids.riverside, "documentDisciplines", "Structural");
    EXPECT_EQ(form(id).at("disciplineId").as_string(), structural)
        << "the discipline is taken by name";
    // Without a number at upload, the document gets "DOC-" followed by its own id.
    EXPECT_EQ(form(id).at("documentNumber").as_string(), "DOC-" + id);

    auto approved = option_id(*admin, ids.harbour, ids.riverside, "documentStatuses", "Approved");
    // Mixes values that must be tidied with ones that clear: spaces around the number, a full
    // timestamp for a date, an empty text and a null id.
    auto saved = admin->post("/api/documents/register",
                             json::object{{"id", id},
                                          {"documentNumber", " S-001 "},
                                          {"title", "Slab"},
                                          {"statusId", approved},
                                          {"revisionDate", "2024-02-13T00:00:00.000Z"},
                                          {"notes", ""},
                                          {"disciplineId", nullptr}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.json()["type"], "success");
    auto data = form(id);
    // " S-001 " was saved without its outer spaces, and the timestamp was cut to its day.
    EXPECT_EQ(data.at("documentNumber"), "S-001");
    EXPECT_EQ(data.at("revisionDate"), "2024-02-13");
    // The null cleared the discipline set at upload. A field left out of the request would be a
    // different case.
    EXPECT_TRUE(data.at("disciplineId").is_null());

    // Ids that are not found answer 404, while values that are malformed answer 400. 2024 is a
    // leap year, but February still ends on the 29th, so the 30th is refused although it has the
    // right shape.
    struct Refused {
        json::object fields;
        int status;
    } refused[] = {
        {{{"id", id}, {"statusId", "not-an-entry"}}, 404},
        {{{"id", id}, {"authorOrganisationId", "elsewhere"}}, 404},
        {{{"id", id}, {"documentNumber", ""}}, 400},
        {{{"id", id}, {"revisionDate", "2024-02-30"}}, 400},
    };
    for (const auto& c : refused) {
        // The request is added to the failure message, since the status codes alone would not tell
        // which case failed.
        EXPECT_EQ(admin->post("/api/documents/register", c.fields).status, c.status)
            << json::serialize(c.fields);
    }
    // The first refused case tried to replace this very status, so a write made before the check
    // would show here.
    EXPECT_EQ(form(id).at("statusId").as_string(), approved) << "a refused edit changes nothing";

    // Bulk update: an empty string keeps the value, and numbers are never bulk-set.
    auto other = create("f.pdf", "%PDF-");
    // At this point `id` holds the title "Slab", revision "1" and status Approved, while `other`
    // is as uploaded. Revision is the one field expected to change.
    auto bulk =
        admin->post("/api/documents/bulk-update",
                    json::object{{"documentIds", json::array{json::value(id), json::value(other)}},
                                 {"title", ""},
                                 {"revision", "C"},
                                 {"statusId", ""},
                                 {"documentNumber", "X"}});
    ASSERT_EQ(bulk.json()["type"], "success") << bulk.body;
    // The single-document save treats an empty number as an error, whereas the bulk form takes
    // empty as "leave alone". Here the empty title keeps "Slab" and the empty status keeps
    // Approved.
    EXPECT_EQ(form(id).at("title"), "Slab");
    EXPECT_EQ(form(id).at("revision"), "C");
    EXPECT_EQ(form(id).at("statusId").as_string(), approved);
    // "X" was sent for both documents, yet the number made at upload is still there; setting it in
    // bulk would give different documents the same number.
    EXPECT_EQ(form(other).at("documentNumber").as_string(), "DOC-" + other);
}

// Rows of a grid save stand alone: a failing row is reported by id and does not undo the ones that
// succeed.
TEST_F(RegisterApi, GridSaveReportsPartialFailures) {
    auto good = create("g1.pdf", "%PDF-");
    auto bad = create("g2.pdf", "%PDF-");
    // One row that can be saved, one with an unknown type and one whose document does not exist.
    json::array rows{json::object{{"id", good}, {"title", "Good"}},
                     json::object{{"id", bad}, {"typeId", "missing"}},
                     json::object{{"id", "no-such-document"}, {"title", "x"}}};
    // Sent as a bare JSON array; the second save below wraps its rows in "documents", so both body
    // shapes are covered.
    auto reply = admin->request("POST", "/api/documents/register-gridview", json::serialize(rows),
                                {{"Content-Type", "application/json"}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    auto body = reply.json();
    EXPECT_EQ(body["type"], "partial");
    auto details = body["details"].as_object();
    EXPECT_EQ(details["failed"], 2);
    // Two of the three rows fail, and their ids come back in the order the rows were sent.
    EXPECT_EQ(json::serialize(details["failedIds"]), "[\"" + bad + "\",\"no-such-document\"]");
    // The good row was kept even though the reply is "partial".
    EXPECT_EQ(form(good).at("title"), "Good");

    // The same document that failed above now goes through, because the row no longer carries the
    // unknown type.
    auto all_good = admin->post(
        "/api/documents/register-gridview",
        json::object{{"documents", json::array{json::object{{"id", bad}, {"title", "Fixed"}}}}});
    EXPECT_EQ(all_good.json()["type"], "success");
}

// Takes Northgate from having no settings, through organisation templates that exist but are not
// in use, to activation. Riverside serves as the project that has settings from the start.
TEST_F(RegisterApi, UploadPageReportsSettingsAndActivatesOrganisationTemplates) {
    // Fetches the page anew on each call, so every check sees the state left by the step before
    // it.
    auto page = [&](const std::string& project) {
        return admin->get("/api/project/" + ids.harbour + "/" + project + "/documents/upload")
            .json();
    };
    EXPECT_TRUE(page(ids.riverside)["hasDocumentSettings"].as_bool());
    EXPECT_FALSE(page(ids.northgate)["hasDocumentSettings"].as_bool());
    EXPECT_FALSE(page(ids.northgate)["hasOrgTemplates"].as_bool());
    // With no organisation templates yet, there is nothing to activate and the answer is 404. The
    // same request succeeds further down once the defaults exist.
    EXPECT_EQ(admin
                  ->post("/api/projects/" + ids.northgate + "/activate-templates/documents",
                         json::object{{"organisationId", ids.harbour}})
                  .status,
              404);

    // Makes the organisation's default types and statuses; disciplines are not needed for the
    // activation that follows.
    for (auto kind : {"document-types", "document-statuses"}) {
        auto made = admin->post(std::string("/api/documents/templates/") + kind + "/defaults",
                                json::object{{"organisationId", ids.harbour}});
        ASSERT_EQ(made.status, 200) << made.body;
    }
    // The templates belong to the organisation, so Northgate sees them at once, but its own
    // settings flag stays false until the activation.
    EXPECT_TRUE(page(ids.northgate)["hasOrgTemplates"].as_bool());
    EXPECT_FALSE(page(ids.northgate)["hasDocumentSettings"].as_bool())
        << "not active until activated";
    auto activated = admin->post("/api/projects/" + ids.northgate + "/activate-templates/documents",
                                 json::object{{"organisationId", ids.harbour}});
    ASSERT_EQ(activated.status, 200) << activated.body;
    EXPECT_TRUE(page(ids.northgate)["hasDocumentSettings"].as_bool());
    auto lists =
        admin
            ->get("/api/documents/templates/load-for-upload?organisationId=" + ids.harbour +
                  "&projectId=" + ids.northgate)
            .json()["data"]
            .as_object();
    // The first type offered for an upload to Northgate comes from the organisation's templates,
    // not from entries of the project itself.
    EXPECT_EQ(lists["documentTypes"].as_array()[0].as_object().at("level"), "organisation");

    // Defaults twice create nothing the second time.
    auto again = admin->post("/api/projects/" + ids.riverside +
                                 "/documents/templates/document-types/defaults",
                             json::object{{"organisationId", ids.harbour}});
    // Riverside already has its types, so the reply's list of created ones is empty.
    EXPECT_TRUE(again.json()["documentTypes"].as_array().empty());
    auto organisations =
        admin->get("/api/documents/project-user-organisations?projectId=" + ids.riverside)
            .json()["data"]
            .as_array();
    EXPECT_EQ(organisations.size(), 2u) << "the host and the guest organisation";
}

} // namespace
} // namespace ostrel::documents::test
