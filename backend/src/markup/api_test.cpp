// Markup and the viewer's look-ups against the real server: what is stored, and what a caller
// outside the document's project or document learns.
#include "documents/test_support.hpp"

namespace ostrel::markup {
namespace {

namespace json = boost::json;
using documents::test::labelled_pdf;

// Lets ids be compared as text whether the reply carries them as JSON strings or as numbers, which
// are serialised.
std::string as_text(const json::value& value) {
    return value.is_string() ? std::string(value.as_string()) : json::serialize(value);
}

// Adds short cuts for the annotation routes to the documents fixture. The helpers take the client
// as an argument, so one test can act as the admin and as the guest in turn.
class MarkupApi : public documents::test::DocumentsApi {
  protected:
    // A registered revision that has been sent, so every member of its project sees it.
    std::string sent_document(const std::string& number, const std::string& project = {}) {
        auto id =
            create(number + ".pdf", labelled_pdf({number}),
                   {{"registered", 1}, {"documentNumber", number}}, "application/pdf", project);
        // Writes the mail reference straight into the table, so no mail has to be sent. The mail
        // id is built from the document id and so differs between documents.
        database()->query("INSERT INTO document_mail_references (document_id, mail_item_id, "
                          "mail_number, subject, sent_at) VALUES ($1, $2, 'TRN-1', 'Issue', "
                          "'2026-03-05T04:04:00.000Z')",
                          {id, "mail-" + id});
        return id;
    }

    // A complete, valid body that tests use as it is or break in one place. The height is negative
    // on purpose, to show that geometry comes back as sent and isn't normalised.
    static json::object rectangle(double x, double width) {
        return {{"annotationType", "rectangle"},
                {"pageNumber", 1},
                {"color", "#4ECDC4"},
                {"opacity", 100},
                {"content", ""},
                {"annotationData", json::object{{"x", x},
                                                {"y", 0.25},
                                                {"width", width},
                                                {"height", -0.1},
                                                {"borderColor", "#4ECDC4"},
                                                {"borderWidth", 2},
                                                {"fillColor", "#4ECDC4"},
                                                {"fillOpacity", 0}}}};
    }

    json::array listed(testing::Client& client, const std::string& document) {
        auto reply = client.get("/api/documents/" + document + "/annotations");
        // EXPECT rather than ASSERT, because a helper that returns a value can't use ASSERT; the
        // test carries on after a wrong status.
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json()["data"].as_array();
    }

    testing::Reply put(testing::Client& client, const std::string& document,
                       const std::string& annotation, const json::object& body) {
        return client.request("PUT", "/api/documents/" + document + "/annotations/" + annotation,
                              json::serialize(body), {{"Content-Type", "application/json"}});
    }

    // Returns the new annotation's id for use in later paths.
    std::string add(testing::Client& client, const std::string& document, json::object body) {
        auto reply = client.post("/api/documents/" + document + "/annotations", body);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return std::string(reply.json()["data"].as_object().at("id").as_string());
    }
};

// Follows two annotations by two users through creation, change and deletion, with each user
// changing the other's shape.
TEST_F(MarkupApi, AnnotationsAreCreatedChangedAndDeleted) {
    auto document = sent_document("A-101");
    auto first = add(*admin, document, rectangle(0.1, 0.3));
    // Carries no opacity, so it also shows that create accepts a body without one. Page 2 puts it
    // after the rectangle on page 1 in every listing below.
    json::object text{{"annotationType", "text"},
                      {"pageNumber", 2},
                      {"color", "#000000"},
                      {"content", "See S.200.1"},
                      {"annotationData", json::object{{"x", 0.5},
                                                      {"y", 0.5},
                                                      {"width", 0.2},
                                                      {"height", 0.05},
                                                      {"fontSize", 14},
                                                      {"fontFamily", "Arial, sans-serif"}}}};
    // The guest takes part through another organisation and holds only documents and mail
    // rights: marking up needs nothing more.
    auto guest = signed_in("guest@ostrel.test");
    auto second = add(guest, document, text);

    auto list = listed(*admin, document);
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(list.size(), 2u);
    const auto& stored = list[0].as_object();
    EXPECT_EQ(as_text(stored.at("id")), first);
    EXPECT_EQ(as_text(stored.at("documentId")), document);
    EXPECT_EQ(stored.at("annotationType"), "rectangle");
    EXPECT_EQ(stored.at("annotationData"), rectangle(0.1, 0.3).at("annotationData"))
        << "kept as sent, negative height included";
    EXPECT_EQ(stored.at("opacity"), 100);
    EXPECT_FALSE(stored.at("createdBy").as_string().empty());
    EXPECT_FALSE(stored.at("createdAt").as_string().empty());
    EXPECT_EQ(list[1].as_object().at("content"), "See S.200.1");
    EXPECT_EQ(list[1].as_object().at("pageNumber"), 2);
    // Confirms that the two shapes belong to different users, which the modifiedBy check further
    // down relies on.
    EXPECT_NE(list[1].as_object().at("createdBy"), stored.at("createdBy"));

    // A move sends only the geometry: the rest stays.
    auto moved = rectangle(0.4, 0.2).at("annotationData");
    // The guest moves the admin's rectangle: being able to read the document is enough to change
    // someone else's shape.
    auto reply = put(guest, document, first, {{"annotationData", moved}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    reply = put(*admin, document, second,
                {{"annotationData", text.at("annotationData")}, {"content", "Now A-101"}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    list = listed(*admin, document);
    EXPECT_EQ(list[0].as_object().at("annotationData"), moved);
    EXPECT_EQ(list[0].as_object().at("color"), "#4ECDC4");
    // The second entry was created by the guest, so equality shows that the guest is recorded as
    // the last editor of the admin's rectangle.
    EXPECT_EQ(list[0].as_object().at("modifiedBy"), list[1].as_object().at("createdBy"));
    EXPECT_EQ(list[1].as_object().at("content"), "Now A-101");

    EXPECT_EQ(admin->del("/api/documents/" + document + "/annotations/" + first).status, 200);
    list = listed(guest, document);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(as_text(list[0].as_object().at("id")), second);
    // The row is gone, so the same request now finds nothing to delete.
    EXPECT_EQ(admin->del("/api/documents/" + document + "/annotations/" + first).status, 404);
}

// Both documents are readable by the admin, so the 404s here come from the annotation look-up and
// not from a missing right to the document.
TEST_F(MarkupApi, AnAnnotationIsReachedOnlyThroughItsOwnDocument) {
    auto drawn_on = sent_document("A-101");
    auto other = sent_document("A-102");
    auto annotation = add(*admin, drawn_on, rectangle(0.1, 0.3));
    auto reply = put(*admin, other, annotation, {{"annotationData", json::object{{"x", 0.9}}}});
    EXPECT_EQ(reply.status, 404) << reply.body;
    EXPECT_EQ(admin->del("/api/documents/" + other + "/annotations/" + annotation).status, 404);
    // The right document with an unknown id gets the same status as a known id under the wrong
    // document.
    EXPECT_EQ(
        put(*admin, drawn_on, "no-such-annotation", {{"annotationData", json::object{}}}).status,
        404);
    // Neither refused request may have changed the shape, deleted it or attached it to the other
    // document.
    auto list = listed(*admin, drawn_on);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].as_object().at("annotationData"), rectangle(0.1, 0.3).at("annotationData"));
    EXPECT_TRUE(listed(*admin, other).empty());
}

// Goes through the annotation routes, the search by number, the project listings and the viewer's
// page data as a guest who belongs to one project, with a second project holding the document to
// be hidden.
TEST_F(MarkupApi, AnotherProjectsDocumentsAndNumbersStayHidden) {
    auto own = sent_document("A-101");
    auto hidden = sent_document("S-900", ids.northgate);
    auto hidden_annotation = add(*admin, hidden, rectangle(0.1, 0.3));
    auto guest = signed_in("guest@ostrel.test"); // Riverside only

    // All four methods answer 404 rather than 403, so the guest can't learn that the document
    // exists. The revision check refuses before the annotation id is looked at, even though the id
    // used here is a real one.
    EXPECT_EQ(guest.get("/api/documents/" + hidden + "/annotations").status, 404);
    EXPECT_EQ(guest.post("/api/documents/" + hidden + "/annotations", rectangle(0.1, 0.1)).status,
              404);
    EXPECT_EQ(put(guest, hidden, hidden_annotation, {{"annotationData", json::object{}}}).status,
              404);
    EXPECT_EQ(guest.del("/api/documents/" + hidden + "/annotations/" + hidden_annotation).status,
              404);
    // Through a document the guest does see, the other project's annotation is not found either.
    EXPECT_EQ(guest.del("/api/documents/" + own + "/annotations/" + hidden_annotation).status, 404);
    // Read as the admin, who can see the document, because the guest's own 404s wouldn't reveal
    // whether a row had been lost.
    ASSERT_EQ(listed(*admin, hidden).size(), 1u) << "nothing was deleted";

    // Asks for a visible and a hidden number together: the request succeeds and the hidden one is
    // simply left out, just as an unknown number would be.
    auto found = guest.post("/api/documents/find-by-number",
                            json::object{{"projectId", ids.riverside},
                                         {"documentNumbers", json::array{"A-101", "S-900"}}});
    ASSERT_EQ(found.status, 200) << found.body;
    auto results = found.json()["results"].as_object();
    EXPECT_EQ(as_text(results.at("A-101").as_object().at("id")), own);
    EXPECT_FALSE(results.contains("S-900"));
    // Naming the hidden project itself is refused as a whole, unlike a hidden number asked for
    // within the guest's own project.
    EXPECT_EQ(guest
                  .post("/api/documents/find-by-number",
                        json::object{{"projectId", ids.northgate},
                                     {"documentNumbers", json::array{"S-900"}}})
                  .status,
              404);

    auto listing = guest.get("/api/documents/project-documents?projectId=" + ids.riverside);
    ASSERT_EQ(listing.status, 200) << listing.body;
    // Finding the guest's own document first shows that the listing has content, so the missing
    // S-900 on the next line means something. Searching the raw body catches the number in
    // whatever field it might appear.
    EXPECT_NE(listing.body.find(own), std::string::npos);
    EXPECT_EQ(listing.body.find("S-900"), std::string::npos);
    EXPECT_EQ(guest.get("/api/documents/project-documents?projectId=" + ids.northgate).status, 404);
    // Here the project is the guest's own, so the hidden number gives an empty list rather than a
    // refusal.
    EXPECT_EQ(guest
                  .get("/api/documents/project-documents/revisions?projectId=" + ids.riverside +
                       "&documentNumber=S-900")
                  .json()["data"]
                  .as_array()
                  .size(),
              0u);

    // The viewer's page data leaves the other project's id out and keeps the order asked for.
    auto second = sent_document("A-102");
    // A-102 was created after A-101 but is asked for first, with the hidden id between them. The
    // expected result is A-102 then A-101: the gap closes and creation order plays no part.
    auto page = guest.get("/api/project/" + ids.harbour + "/" + ids.riverside +
                          "/documents/view?ids=" + second + "," + hidden + "," + own);
    ASSERT_EQ(page.status, 200) << page.body;
    auto documents = page.json()["documents"].as_array();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(as_text(documents[0].as_object().at("id")), second);
    EXPECT_EQ(as_text(documents[1].as_object().at("id")), own);
    // The registers follow the same order as the documents, so index 1 is A-101 in both arrays.
    auto registers = page.json()["registers"].as_array();
    ASSERT_EQ(registers.size(), 2u);
    EXPECT_EQ(registers[1].as_object().at("documentNumber"), "A-101");
}

// Project membership alone isn't enough: the guest belongs to the project but not to the
// organisation that uploaded the revision.
TEST_F(MarkupApi, UnsentRevisionsOfAnotherOrganisationAreNotFoundByNumber) {
    // Registered but never sent: only the uploader's organisation sees it.
    create("unsent.pdf", labelled_pdf({"x"}), {{"registered", 1}, {"documentNumber", "M-300"}});
    auto guest = signed_in("guest@ostrel.test");
    auto found = guest.post(
        "/api/documents/find-by-number",
        json::object{{"projectId", ids.riverside}, {"documentNumbers", json::array{"M-300"}}});
    // The status is still 200, so the reply is the same as for a number that doesn't exist.
    ASSERT_EQ(found.status, 200) << found.body;
    EXPECT_TRUE(found.json()["results"].as_object().empty());
    // The control: the admin finds the number with the same request, so the guest's empty result
    // comes from visibility and not from a failed upload.
    auto own = admin->post(
        "/api/documents/find-by-number",
        json::object{{"projectId", ids.riverside}, {"documentNumbers", json::array{"M-300"}}});
    EXPECT_TRUE(own.json()["results"].as_object().contains("M-300"));
}

// Covers each refusal of create, two refusals of update, and the size limit from both sides.
TEST_F(MarkupApi, BadOrOversizedMarkupIsRefusedAndNothingIsStored) {
    auto document = sent_document("A-101");
    // Stays in place as a witness: at the end it must be the only annotation, with its geometry
    // unchanged.
    auto existing = add(*admin, document, rectangle(0.1, 0.3));
    auto too_large = rectangle(0.1, 0.3);
    // 17 * 1024 = 17408 characters exceed the 16384 bytes allowed for annotationData, yet the body
    // stays far below the route's 64 KiB, so it is the annotationData check that answers.
    too_large["annotationData"].as_object()["points"] = std::string(17 * 1024, '1');
    auto not_object = rectangle(0.1, 0.3);
    // An array is valid JSON but not an object.
    not_object["annotationData"] = json::array{1, 2};
    auto unknown_type = rectangle(0.1, 0.3);
    unknown_type["annotationType"] = "script";
    auto bad_page = rectangle(0.1, 0.3);
    // Zero is just below the first page, as 101 below is just above the highest opacity.
    bad_page["pageNumber"] = 0;
    auto bad_opacity = rectangle(0.1, 0.3);
    bad_opacity["opacity"] = 101;
    auto no_data = rectangle(0.1, 0.3);
    no_data.erase("annotationData");
    // Each body is the valid rectangle with a single thing wrong, so a 400 can be put down to that
    // one change.
    for (const auto& body : {too_large, not_object, unknown_type, bad_page, bad_opacity, no_data}) {
        auto reply = admin->post("/api/documents/" + document + "/annotations", body);
        // The failure message shows only the first 200 characters, as the oversized body would
        // otherwise flood it.
        EXPECT_EQ(reply.status, 400) << json::serialize(body).substr(0, 200) << ": " << reply.body;
    }
    // Changing an annotation goes through the same size check as creating one, so a small shape
    // can't grow past the limit later.
    EXPECT_EQ(
        put(*admin, document, existing, {{"annotationData", too_large["annotationData"]}}).status,
        400);
    // This value is a string holding JSON text. It is refused although its content would parse to
    // an object.
    EXPECT_EQ(put(*admin, document, existing, {{"annotationData", "{\"x\":1}"}}).status, 400);
    auto list = listed(*admin, document);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].as_object().at("annotationData"), rectangle(0.1, 0.3).at("annotationData"));

    // Just under the limit is kept.
    auto large = rectangle(0.1, 0.3);
    // 15360 characters leave 1024 bytes for the key, the quotes and the other members, which is
    // more than they take, so the whole object stays under 16384.
    large["annotationData"].as_object()["points"] = std::string(15 * 1024, '1');
    EXPECT_EQ(admin->post("/api/documents/" + document + "/annotations", large).status, 200);
}

// Two uploads under one number form a chain of revisions: the project listing shows the current
// one, the revisions route shows both, and the search by number gives the current one.
TEST_F(MarkupApi, ProjectDocumentsListCurrentRevisionsAndRevisionsListEveryOne) {
    auto first = sent_document("A-101");
    auto newer = sent_document("A-101");
    auto listing = admin->get("/api/documents/project-documents?projectId=" + ids.riverside);
    ASSERT_EQ(listing.status, 200) << listing.body;
    // The ids are searched for rather than the number, since both revisions carry A-101 and only
    // the id tells them apart.
    EXPECT_NE(listing.body.find(newer), std::string::npos);
    EXPECT_EQ(listing.body.find(first), std::string::npos) << "only the current revision";
    auto revisions =
        admin->get("/api/documents/project-documents/revisions?projectId=" + ids.riverside +
                   "&documentNumber=A-101");
    ASSERT_EQ(revisions.status, 200) << revisions.body;
    auto data = revisions.json()["data"].as_array();
    ASSERT_EQ(data.size(), 2u);
    // The newest revision comes first, the reverse of the order in which they were created.
    EXPECT_EQ(as_text(data[0].as_object().at("id")), newer);
    EXPECT_EQ(as_text(data[1].as_object().at("id")), first);
    auto found = admin->post("/api/documents/find-by-number",
                             json::object{{"projectId", ids.riverside},
                                          {"documentNumbers", json::array{"A-101", "Z-999"}}});
    auto results = found.json()["results"].as_object();
    EXPECT_EQ(as_text(results.at("A-101").as_object().at("id")), newer);
    // An unknown number is left out of the results and doesn't spoil the answer for A-101, which
    // was asked for in the same request.
    EXPECT_FALSE(results.contains("Z-999"));
}

} // namespace
} // namespace ostrel::markup
