// A storage delete of bytes that belong to a document revision follows the register's rules.
#include "core/object_key.hpp"
#include "documents/test_support.hpp"

#include <filesystem>

namespace ostrel::files {
namespace {

using documents::test::DocumentsApi;
namespace json = boost::json;

class DeletionGuardApi : public DocumentsApi {
  protected:
    // The key the fixture gave the latest stored file.
    std::string last_key(const std::string& name) const {
        return "documents/" + std::to_string(uploads) + "-" + name;
    }

    void mark_mailed(const std::string& id) {
        database()->query(
            "INSERT INTO document_mail_references (document_id, mail_item_id, mail_number, "
            "subject, sent_at) VALUES ($1, 'mail-1', 'TRN-0001', 'Issue', "
            "'2026-03-05T04:04:00.000Z')",
            {id});
    }
};

TEST_F(DeletionGuardApi, RegisteredOrMailedBytesSurviveAStorageDelete) {
    auto registered =
        create("r.pdf", "%PDF-registered", {{"documentNumber", "R-1"}, {"registered", 1}});
    auto registered_key = last_key("r.pdf");
    auto mailed = create("m.pdf", "%PDF-mailed", {{"documentNumber", "M-1"}});
    auto mailed_key = last_key("m.pdf");
    mark_mailed(mailed);
    auto guest = signed_in("guest@ostrel.test");
    struct Case {
        std::string name;
        testing::Client* client;
        std::string id;
        std::string key;
        std::string bytes;
        int status = 409;
    } cases[] = {
        {"registered, by the administrator", admin.get(), registered, registered_key,
         "%PDF-registered"},
        // Not sent in a mail, the host's revision is not the guest's to see at all.
        {"registered, by a documents contributor", &guest, registered, registered_key,
         "%PDF-registered", 404},
        {"mailed and unregistered", admin.get(), mailed, mailed_key, "%PDF-mailed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.client->del("/api/files/storage?key=" + http::percent_encode(c.key)).status,
                  c.status)
            << c.name;
        auto read = admin->get("/api/files/storage/" + http::percent_encode(c.key));
        EXPECT_EQ(read.status, 200) << c.name;
        EXPECT_EQ(read.body, c.bytes) << c.name;
        EXPECT_EQ(admin->get("/api/documents/" + c.id).status, 200) << c.name;
    }
    // The register's own delete still applies its rules (and refuses the mailed one too).
    EXPECT_EQ(admin->del("/api/documents/" + mailed).status, 409);
}

TEST_F(DeletionGuardApi, UnregisteredUploadsOfTheCallerCanStillBeDeleted) {
    // A plain upload with no revision, and a revision parked in temporary files.
    store("plain.pdf", "%PDF-plain");
    auto plain_key = last_key("plain.pdf");
    auto parked =
        create("p.pdf", documents::test::labelled_pdf({"parked"}), {{"documentNumber", "P-1"}});
    auto parked_key = last_key("p.pdf");
    admin->post("/api/documents/temp-status",
                json::object{{"documentIds", json::array{json::value(parked)}}});
    // Asking for the thumbnail waits until it is drawn and stored beside the file.
    ASSERT_EQ(admin
                  ->get("/api/" + ids.harbour + "/" + ids.riverside + "/documents/" + parked +
                        "/thumbnail")
                  .status,
              200);
    const auto thumbnail = server->data_dir() / "objects" / ids.harbour / thumbnail_key(parked);
    ASSERT_TRUE(std::filesystem::exists(thumbnail));
    for (const auto& key : {plain_key, parked_key}) {
        EXPECT_EQ(admin->del("/api/files/storage?key=" + http::percent_encode(key)).status, 200)
            << key;
        EXPECT_EQ(admin->get("/api/files/storage/" + http::percent_encode(key)).status, 404) << key;
    }
    // The parked revision went with its bytes rather than pointing at nothing, and its
    // thumbnail went too rather than staying behind with no file to show.
    EXPECT_EQ(admin->get("/api/documents/" + parked).status, 404);
    EXPECT_FALSE(std::filesystem::exists(thumbnail));
}

} // namespace
} // namespace ostrel::files
