// The sidebar search over documents, projects and organisations, against a real server.
#include "documents/test_support.hpp"

namespace ostrel::documents::test {
namespace {

// Wraps the search call and its reply so that the test can compare plain lists of titles. Each
// search names the host organisation and the Riverside project, whoever is asking.
class DocumentSearchApi : public DocumentsApi {
  protected:
    json::object search(testing::Client& client, const std::string& text) {
        auto reply = client.get("/api/search?q=" + http::percent_encode(text) +
                                "&organisationId=" + ids.harbour + "&projectId=" + ids.riverside);
        // A caller without rights is also expected to get 200, with empty categories instead of a
        // refusal.
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json()["results"].as_object();
    }

    // Titles of one category of results, in the order given.
    static std::vector<std::string> titles(const json::object& results, const char* category) {
        std::vector<std::string> out;
        // `at` throws when the category is absent, so a misspelt or dropped category cannot pass
        // for an empty one.
        for (const auto& entry : results.at(category).as_array()) {
            out.emplace_back(entry.as_object().at("title").as_string());
        }
        return out;
    }

    // A provisional entry uploaded by `client` (someone outside the host organisation).
    std::string upload_as(testing::Client& client, const std::string& name) {
        // The boundary must be the same in the body and in the Content-Type header below, or the
        // server cannot find the file part.
        std::string boundary = "----search-test";
        std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                           "\"\r\nContent-Type: application/pdf\r\n\r\n" +
                           labelled_pdf({"sketch"}) + "\r\n--" + boundary + "--\r\n";
        auto stored = client.request(
            "POST",
            "/api/files/storage?key=" + http::percent_encode("documents/guest-" + name) +
                "&contentType=application%2Fpdf&projectId=" + ids.riverside +
                "&organisationId=" + ids.harbour,
            body, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
        EXPECT_EQ(stored.status, 200) << stored.body;
        std::string id(stored.json()["documentId"].as_string());
        // Number and title are fixed because the searches are built around them: the title shares
        // "North" with the host's document, while "SK-0" occurs only in the number. Without a
        // `registered` field the entry stays unregistered.
        auto created = client.post("/api/documents/register/create",
                                   json::object{{"documentId", id},
                                                {"documentNumber", "SK-001"},
                                                {"title", "North Stair Sketch"},
                                                {"organisationId", ids.harbour}});
        EXPECT_EQ(created.status, 200) << created.body;
        return id;
    }
};

// One registered document from the host and one unregistered sketch from the guest share a word in
// their titles. The same query from different callers therefore shows the access rules at work,
// not differences in matching.
TEST_F(DocumentSearchApi, FindsDocumentsTheCallerMaySeeAndTheirPlaces) {
    auto registered = create("north.pdf", labelled_pdf({"A-201"}),
                             {{"documentNumber", "A-201"}, {"title", "North Elevation"}});
    // Fatal on failure, because the expectations below rest on this document being registered.
    ASSERT_EQ(admin
                  ->post("/api/documents/register-status",
                         json::object{{"documentIds", json::array{registered.c_str()}}})
                  .status,
              200);
    auto guest = signed_in("guest@ostrel.test");
    auto sketch = upload_as(guest, "sketch.pdf");

    // The guest's unregistered upload stays inside Kestrel; registered documents are everyone's.
    auto admin_found = search(*admin, "north");
    // The sketch matches "north" as well, so its absence here is due to the caller and not to the
    // text.
    EXPECT_EQ(titles(admin_found, "documents"), std::vector<std::string>{"North Elevation"});
    auto entry = admin_found.at("documents").as_array().at(0).as_object();
    EXPECT_EQ(entry.at("url").as_string(), "/documents/" + registered);
    // Upper case finds mixed-case titles. `titles` keeps the server's order, so the order of the
    // two entries is checked as well.
    EXPECT_EQ(titles(search(guest, "NORTH"), "documents"),
              (std::vector<std::string>{"North Elevation", "North Stair Sketch"}));
    // The title "North Stair Sketch" does not contain "sk-0", so this hit can only come from the
    // document number SK-001.
    EXPECT_EQ(titles(search(guest, "sk-0"), "documents"),
              std::vector<std::string>{"North Stair Sketch"});
    EXPECT_EQ(
        search(guest, "sk-0").at("documents").as_array().at(0).as_object().at("url").as_string(),
        "/documents/" + sketch);
    // Wildcards are matched as themselves.
    EXPECT_TRUE(titles(search(*admin, "%_"), "documents").empty());

    // Without a documents right nothing of the register is offered.
    auto norights = signed_in("norights@ostrel.test");
    // The same word found documents for the other two callers, so the empty list is down to the
    // missing right.
    EXPECT_TRUE(titles(search(norights, "north"), "documents").empty());

    // Projects and organisations the caller takes part in, by their own addresses.
    auto places = search(*admin, "harbour");
    // Fatal on failure, since the next line takes the first entry.
    ASSERT_EQ(titles(places, "admin"), std::vector<std::string>{"Harbour Constructions"});
    auto organisation = places.at("admin").as_array().at(0).as_object();
    EXPECT_EQ(organisation.at("url").as_string(), "/" + ids.harbour + "/dashboard");
    EXPECT_TRUE(organisation.at("absolute").as_bool());
    // The request names Riverside as its project, yet Northgate is found: places are not limited
    // to the project being viewed.
    EXPECT_EQ(titles(search(*admin, "depot"), "admin"),
              std::vector<std::string>{"Northgate Depot"});
    EXPECT_EQ(
        search(*admin, "depot").at("admin").as_array().at(0).as_object().at("url").as_string(),
        "/" + ids.harbour + "/" + ids.northgate + "/dashboard");
    // The guest is no member of Harbour and takes no part in Northgate.
    EXPECT_TRUE(titles(search(guest, "harbour"), "admin").empty());
    // The admin found the depot with this very word, so the project exists and matches; only the
    // guest's lack of a part in it hides it.
    EXPECT_TRUE(titles(search(guest, "depot"), "admin").empty());
    // The counterpart to the two empty results: the guest does get places from this category where
    // they take part.
    EXPECT_EQ(titles(search(guest, "riverside"), "admin"),
              std::vector<std::string>{"Riverside Tower"});
}

} // namespace
} // namespace ostrel::documents::test
