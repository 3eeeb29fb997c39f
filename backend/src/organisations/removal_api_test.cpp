// Deleting a project or an organisation removes every record and stored file under it, and
// a crash between the records and the files leaves nothing behind once the server is back.
#include "documents/test_support.hpp"

#include <filesystem>

namespace ostrel::organisations::test {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// The 8-byte PNG signature and 300 filler bytes, 308 in all; there is no image data behind the
// signature.
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'p');

// Fixture that lets a test compare both sides of a removal. It fills a project through the API,
// then reads the database and the server's object directory directly, so the checks do not depend
// on what the server reports about itself.
class RemovalApi : public documents::test::DocumentsApi {
  protected:
    // Objects lie under the organisation's id and then their own, with no project in the path.
    // Files of two projects in one organisation therefore share a directory.
    fs::path object(const std::string& organisation, const std::string& id) const {
        return server->data_dir() / "objects" / organisation / id;
    }

    // A project with a bit of everything: registered and unregistered documents with a
    // thumbnail, a public link, a logo, its own option lists and an extra administrator.
    struct Filled {
        // Ids of the objects stored for the project: the registered document, the unregistered one
        // and the logo.
        std::vector<std::string> files;
        std::string kept; // a document of the other project
    };
    // The create and store calls for this project do not name it, so `project` has to be the one
    // those helpers use by default; the tests pass riverside. Checks here are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    Filled fill(const std::string& project) {
        Filled out;
        auto registered =
            create("a.pdf", documents::test::labelled_pdf({"a"}), {{"registered", 1}});
        // Fetching the thumbnail gives the document a second stored object, which the delete test
        // looks for under the document's id plus ".thumbnail.png".
        auto drawn = admin->get("/api/" + ids.harbour + "/" + project + "/documents/" + registered +
                                "/thumbnail");
        EXPECT_EQ(drawn.status, 200) << drawn.body;
        out.files = {registered, store("b.pdf", documents::test::labelled_pdf({"b"}))};
        // Without a link, the document_public_links check in expect_project_gone could pass on an
        // empty table.
        auto link = admin->post("/api/documents/public-link",
                                json::object{{"documentIds", json::array{json::value(registered)}},
                                             {"organisationId", ids.harbour},
                                             {"projectId", project},
                                             {"expirationDays", 7}});
        EXPECT_EQ(link.status, 200) << link.body;
        // Delimiters in the body put two more dashes before the boundary, so the parts open with
        // "------logo" and end with "------logo--".
        std::string boundary = "----logo";
        auto logo = admin->request(
            "POST", "/api/projects/image?projectId=" + project + "&type=logo",
            "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.png\"\r\n\r\n" +
                png + "\r\n--" + boundary + "--\r\n",
            {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
        EXPECT_EQ(logo.status, 200) << logo.body;
        auto url = std::string(logo.json()["imageUrl"].as_string());
        // Cuts out the path segment between the organisation's id and the last slash. With
        // organisation "h1" and "/images/h1/abc/logo.png", the id is found at 8 and the last slash
        // at 14, so the cut starts at 8 + 2 + 1 = 11, is 14 - 8 - 2 - 1 = 3 long, and gives "abc".
        out.files.push_back(
            url.substr(url.find(ids.harbour) + ids.harbour.size() + 1,
                       url.rfind('/') - url.find(ids.harbour) - ids.harbour.size() - 1));
        // Same organisation, different project: this document must outlive a project delete but
        // not an organisation delete.
        out.kept = create("kept.pdf", documents::test::labelled_pdf({"kept"}), {{"registered", 1}},
                          "application/pdf", ids.northgate);
        return out;
    }

    // `id` is always bound, so the query has to use $1. Counts over the whole removals table carry
    // an `id <> $1` condition for that reason.
    std::int64_t count(db::Connection& database, const std::string& sql, const std::string& id) {
        return database.first(sql, {id})->integer(0);
    }

    void expect_project_gone(db::Connection& database, const std::string& project) {
        // A table name cannot be a bound parameter, so it is joined into the text. Each table
        // listed needs a project_id column; projects is keyed by id and is counted separately
        // below.
        for (const char* table :
             {"document_revisions", "files", "option_entries", "project_users", "project_admins",
              "organisation_images", "deleted_document_revisions", "option_activations",
              "document_public_links", "multipart_uploads", "project_organisations"}) {
            EXPECT_EQ(count(database,
                            "SELECT COUNT(*) FROM " + std::string(table) + " WHERE project_id = $1",
                            project),
                      0)
                << table;
        }
        EXPECT_EQ(count(database, "SELECT COUNT(*) FROM projects WHERE id = $1", project), 0);
    }
};

TEST_F(RemovalApi, DeletingAProjectRemovesEverythingUnderItAndNothingElse) {
    auto filled = fill(ids.riverside);
    // Shows that the files were there to begin with; otherwise the checks for their absence could
    // pass on files that were never stored.
    for (const auto& file : filled.files) {
        ASSERT_TRUE(fs::exists(object(ids.harbour, file))) << file;
    }
    // Takes the client as a parameter so that the same request can be sent by callers with
    // different rights.
    auto delete_riverside = [&](testing::Client& client) {
        return client.request("DELETE", "/api/projects/delete",
                              json::serialize(json::object{{"projectId", ids.riverside}}),
                              {{"Content-Type", "application/json"}});
    };
    // The refused attempts come first, so the administrator's success afterwards also shows that
    // they left the project in place.
    auto contracts = signed_in("contracts@ostrel.test");
    EXPECT_EQ(delete_riverside(contracts).status, 403) << "a member who is no administrator";
    auto guest = signed_in("guest@ostrel.test");
    EXPECT_EQ(delete_riverside(guest).status, 403) << "a guest organisation's member";

    auto deleted = delete_riverside(*admin);
    ASSERT_EQ(deleted.status, 200) << deleted.body;
    EXPECT_EQ(deleted.json()["redirectTo"].as_string(), "/" + ids.harbour + "/dashboard");

    auto database = this->database();
    ASSERT_TRUE(database);
    expect_project_gone(*database, ids.riverside);
    // The handler removes the objects before it answers, so no notes should remain once the
    // response has arrived.
    EXPECT_EQ(count(*database, "SELECT COUNT(*) FROM stored_object_removals WHERE id <> $1", ""),
              0);
    for (const auto& file : filled.files) {
        EXPECT_FALSE(fs::exists(object(ids.harbour, file))) << file;
        EXPECT_FALSE(fs::exists(object(ids.harbour, file + ".thumbnail.png"))) << file;
    }
    // The surviving document shares its directory with the removed ones, so this shows that
    // objects go one by one and not by directory.
    EXPECT_TRUE(fs::exists(object(ids.harbour, filled.kept)));
    EXPECT_EQ(admin->get("/api/project/" + ids.harbour + "/" + ids.riverside + "/layout").status,
              404);
    EXPECT_EQ(admin->get("/api/project/" + ids.harbour + "/" + ids.northgate + "/layout").status,
              200);
}

TEST_F(RemovalApi, ACrashBetweenRecordsAndFilesLeavesNoDanglingRecordAndNoOrphan) {
    auto filled = fill(ids.riverside);
    // The variable makes crash_point end the server after the records are committed and before
    // finish_removals starts.
    server->kill_and_restart({{"OSTREL_CRASH_AT", "after-project-records"}});
    // The server was restarted, so the test makes a new client and signs in again.
    admin = std::make_unique<testing::Client>(server->client());
    ASSERT_EQ(admin->login("admin@ostrel.test").status, 200);
    // Whether the request throws is not asserted; the state of the database and the files below is
    // what counts.
    try {
        admin->request("DELETE", "/api/projects/delete",
                       json::serialize(json::object{{"projectId", ids.riverside}}),
                       {{"Content-Type", "application/json"}});
    } catch (const std::exception&) {
        // The server ended before it answered, as it was told to.
    }
    {
        // The block closes this connection before the server is killed and started again.
        auto database = this->database();
        ASSERT_TRUE(database);
        // The records went in one piece; their files are still there, and noted.
        expect_project_gone(*database, ids.riverside);
        // Goes through the file records that remain, such as the northgate document's, and checks
        // that none lost its bytes.
        for (const auto& row :
             database->query("SELECT organisation_id, id FROM files ORDER BY id", {})) {
            EXPECT_TRUE(fs::exists(object(row.text(0), row.text(1))))
                << "a record without its file: " << row.text(1);
        }
        EXPECT_GT(
            count(*database, "SELECT COUNT(*) FROM stored_object_removals WHERE id <> $1", ""), 0);
        for (const auto& file : filled.files) {
            EXPECT_TRUE(fs::exists(object(ids.harbour, file))) << file;
        }
    }
    // This restart is given no crash setting, and no further delete is sent. Empty notes and
    // missing files afterwards must therefore come from the server's own clean-up.
    server->kill_and_restart();
    auto database = this->database();
    EXPECT_EQ(count(*database, "SELECT COUNT(*) FROM stored_object_removals WHERE id <> $1", ""),
              0);
    for (const auto& file : filled.files) {
        EXPECT_FALSE(fs::exists(object(ids.harbour, file))) << "an orphan: " << file;
    }
    EXPECT_TRUE(fs::exists(object(ids.harbour, filled.kept)));
}

// Covers what a project delete leaves alone: the second project, the members, and the users who
// point at the organisation.
TEST_F(RemovalApi, DeletingAnOrganisationRemovesItsProjectsPeopleAndFiles) {
    auto filled = fill(ids.riverside);
    auto guest = signed_in("guest@ostrel.test");
    auto delete_harbour = [&](testing::Client& client) {
        return client.request("DELETE", "/api/organisations/delete",
                              json::serialize(json::object{{"organisationId", ids.harbour}}),
                              {{"Content-Type", "application/json"}});
    };
    // An outsider gets 404, as if the organisation did not exist, while a member without the right
    // gets 403.
    EXPECT_EQ(delete_harbour(guest).status, 404) << "another tenant";
    auto norights = signed_in("norights@ostrel.test");
    EXPECT_EQ(delete_harbour(norights).status, 403);
    // Read before the delete: afterwards no row names the database's organisation.
    auto database = this->database();
    ASSERT_TRUE(database);
    auto deleted = delete_harbour(*admin);
    ASSERT_EQ(deleted.status, 200) << deleted.body;
    EXPECT_EQ(deleted.json()["redirectTo"].as_string(), "/dashboard");
    // Northgate received just one document from fill, yet it must be cleared as fully as
    // riverside.
    for (const auto& project : {ids.riverside, ids.northgate}) {
        expect_project_gone(*database, project);
    }
    // These tables are counted by organisation_id, which also catches rows that belong to no
    // project.
    for (const char* table : {"organisation_users", "permission_templates", "option_entries",
                              "organisation_applications", "files", "organisation_offices"}) {
        EXPECT_EQ(
            count(*database,
                  "SELECT COUNT(*) FROM " + std::string(table) + " WHERE organisation_id = $1",
                  ids.harbour),
            0)
            << table;
    }
    // Both columns are compared with the one bound value, so a user still pointing here in either
    // way is counted.
    EXPECT_EQ(count(*database,
                    "SELECT COUNT(*) FROM users WHERE active_organisation_id = $1 OR "
                    "primary_organisation_id = $1",
                    ids.harbour),
              0);
    for (const auto& file : filled.files) {
        EXPECT_FALSE(fs::exists(object(ids.harbour, file))) << file;
    }
    // The reverse of the project delete test: the other project's document goes too.
    EXPECT_FALSE(fs::exists(object(ids.harbour, filled.kept)));
    // The guest organisation that took part is untouched.
    EXPECT_EQ(guest.get("/api/organisation/" + ids.kestrel + "/layout").status, 200);
}

} // namespace
} // namespace ostrel::organisations::test
