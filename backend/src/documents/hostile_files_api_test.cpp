// Broken and hostile uploads against the real server: their jobs fail with a reason, and
// everything else keeps answering while they run.
#include "documents/test_support.hpp"

#include <future>

namespace ostrel::documents::test {
namespace {

// Adds the thumbnail address of a document and a wait for the server's exports folder to empty.
class HostileFilesApi : public DocumentsApi {
  protected:
    std::string thumbnail_path(const std::string& id) {
        return "/api/" + ids.harbour + "/" + ids.riverside + "/documents/" + id + "/thumbnail";
    }
    // Looks up to 100 times, 50 ms apart, so it gives up after about five seconds. The removal may
    // come shortly after the reply, so a single look could be too early. A folder that does not
    // exist counts as empty.
    bool exports_empty_soon() {
        auto folder = server->data_dir() / "exports";
        for (int i = 0; i < 100; ++i) {
            if (!std::filesystem::exists(folder) || std::filesystem::is_empty(folder)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

json::array ids_of(std::initializer_list<std::string> ids) {
    json::array out;
    for (const auto& id : ids) {
        out.emplace_back(id);
    }
    return out;
}

TEST_F(HostileFilesApi, BrokenPdfAndPictureBombFailOnlyTheirOwnJobs) {
    auto broken = create("broken.pdf", malformed_pdf());
    // 12000 × 12000 is 144 million pixels, yet one flat colour compresses to a small upload, so
    // the cost would only appear on unpacking.
    auto bomb = create("bomb.png", black_png(12000, 12000), {}, "image/png");
    auto good = create("good.pdf", labelled_pdf({"fine"}));

    // The async policy forces a thread of its own. With the default policy the call could wait
    // until get(), and nothing would be running during the layout requests below. Each task signs
    // in with its own client, so no session object is shared between threads.
    auto bomb_thumbnail = std::async(std::launch::async, [&] {
        auto client = signed_in("admin@ostrel.test");
        return client.get(thumbnail_path(bomb));
    });
    auto processed = std::async(std::launch::async, [&] {
        auto client = signed_in("admin@ostrel.test");
        return client.post("/api/documents/" + broken + "/process", json::object{});
    });
    // Meanwhile the rest of the service answers.
    auto other = signed_in("admin@ostrel.test");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(other.get("/api/layout").status, 200);
    }

    // The drawing may have failed before the request came (it was queued at registration):
    // then only the log gives the reason.
    auto thumbnail = bomb_thumbnail.get();
    EXPECT_EQ(thumbnail.status, 404);
    EXPECT_TRUE(
        thumbnail.json()["message"].as_string().starts_with("No thumbnail for this document"));
    // The document id is part of the text searched for, so a failure logged for another document
    // cannot satisfy this.
    EXPECT_NE(server->log().find("no thumbnail for " + bomb +
                                 ": the image is too large to draw (12000 × 12000 pixels)"),
              std::string::npos);
    auto process = processed.get();
    EXPECT_EQ(process.status, 422);
    EXPECT_EQ(process.json()["message"], "The document could not be read as a PDF");
    // One unreadable file fails the whole combination, even beside a good one. The status is 422
    // and not the 400 given for a file that is not a PDF by type, because this one is found out
    // only on reading.
    auto combined = admin->post("/api/documents/combinepdfs",
                                json::object{{"documentIds", ids_of({good, broken})}});
    EXPECT_EQ(combined.status, 422);
    EXPECT_EQ(combined.json()["message"],
              "Failed to combine PDFs: a file could not be read as a PDF");
    auto count = admin->get("/api/documents/" + broken + "/pagecount").json()["data"].as_object();
    // An unreadable PDF still gets a data object from the page count route, with zero pages.
    EXPECT_EQ(count["pageCount"], 0);

    EXPECT_EQ(admin->get(thumbnail_path(good)).status, 200) << "good files still draw";
    EXPECT_EQ(admin->get(thumbnail_path(bomb)).status, 404) << "a failed drawing is not retried";
    EXPECT_TRUE(exports_empty_soon()) << "a failed export leaves no file";
}

TEST_F(HostileFilesApi, ExportsAreRemovedOnceSent) {
    auto first = create("a.pdf", labelled_pdf({"a"}));
    auto second = create("b.pdf", labelled_pdf({"b"}));
    // Both routes that build an export are held to the same rule. The size check makes sure that
    // real content was sent, so an empty folder cannot simply mean that nothing was built.
    for (const auto* route : {"/api/documents/downloadzip", "/api/documents/combinepdfs"}) {
        auto reply = admin->post(route, json::object{{"documentIds", ids_of({first, second})}});
        EXPECT_EQ(reply.status, 200) << route << ": " << reply.body;
        EXPECT_GT(reply.body.size(), 100u) << route;
        EXPECT_TRUE(exports_empty_soon()) << route;
    }
}

} // namespace
} // namespace ostrel::documents::test
