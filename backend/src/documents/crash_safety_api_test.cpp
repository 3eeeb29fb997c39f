// The server killed at random moments while files are uploaded, registered and deleted: after
// every restart each record's bytes are there and whole, and the clean-up pass removes what
// interrupted work left behind once it is old enough.
#include "documents/test_support.hpp"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace ostrel::documents::test {
namespace {

namespace fs = std::filesystem;

// The bytes of upload `n`, so that a checker can tell whole bytes from torn ones.
std::string upload_bytes(int n) {
    // Sizes run from 1000 to 600,999 bytes, so kills meet short and long writes: n = 1 gives 8919
    // bytes, n = 76 wraps round to 2844.
    std::string out(1000 + (static_cast<std::size_t>(n) * 7919) % 600'000, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Two neighbouring uploads differ at each position: n = 1 starts 1, 32, 63 and n = 2
        // starts 2, 33, 64.
        out[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(n)) & 0xff);
    }
    return out;
}

// A file that can't be opened reads as an empty string, so callers that care test for existence
// first.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Splits the work in two: write_until keeps the server busy from a second thread, and
// expect_records_whole judges the database and the object folder once the server is back.
class CrashSafetyApi : public DocumentsApi {
  protected:
    fs::path objects() const { return server->data_dir() / "objects" / ids.harbour; }

    // Every record names whole bytes, and every revision has its record.
    void expect_records_whole(db::Connection& database, const std::string& when) {
        // Goes from records to bytes only; bytes that have no record are expected after a crash
        // and are looked for at the end of the first test.
        for (const auto& row :
             database.query("SELECT id, organisation_id, storage_key, size FROM files", {})) {
            auto path = server->data_dir() / "objects" / row.text(1) / row.text(0);
            // A failed ASSERT leaves this helper only, so the calling test carries on with its
            // next step.
            ASSERT_TRUE(fs::exists(path)) << when << ": no bytes for " << row.text(2);
            auto bytes = read_file(path);
            EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), row.integer(3)) << when;
            auto key = row.text(2);
            // The upload number is read back from the key: "documents/crash-12.bin" gives 12, as
            // stoi stops at the dot. Keys without the marker, such as the anchor's, get the
            // existence and size checks alone.
            if (auto dash = key.find("crash-"); dash != std::string::npos) {
                EXPECT_TRUE(bytes == upload_bytes(std::stoi(key.substr(dash + 6))))
                    << when << ": torn bytes in " << key;
            }
        }
        auto orphans = database.query("SELECT id FROM document_revisions WHERE id NOT IN "
                                      "(SELECT id FROM files)",
                                      {});
        EXPECT_TRUE(orphans.empty()) << when << ": a revision without its file";
    }

    // Uploads, registers and deletes until told to stop; failures are expected (the server
    // dies under it) and ignored.
    void write_until(std::atomic<bool>& stop, int& next, unsigned seed) {
        // Steps 0 to 2 upload, 3 registers, 4 deletes a document made earlier and 5 deletes by
        // storage key. With nothing waiting to be registered each step is an upload, and step 4
        // with nothing to delete acts as step 5.
        std::mt19937 random(seed);
        auto client = server->client();
        std::vector<std::string> unregistered;
        std::vector<std::string> registered;
        try {
            client.login("admin@ostrel.test");
        } catch (const std::exception&) {
            return;
        }
        while (!stop) {
            try {
                int step = static_cast<int>(random() % 6);
                if (step <= 2 || unregistered.empty()) {
                    // Counted before the request is sent, so a number whose upload was cut off is
                    // not used again with other bytes expected under it.
                    int n = ++next;
                    std::string boundary = "----crash";
                    auto body = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"file\"; "
                                "filename=\"f.bin\"\r\nContent-Type: application/pdf\r\n\r\n" +
                                upload_bytes(n) + "\r\n--" + boundary + "--\r\n";
                    auto reply = client.request(
                        "POST",
                        "/api/files/storage?key=documents/crash-" + std::to_string(n) +
                            ".bin&contentType=application/pdf&projectId=" + ids.riverside +
                            "&organisationId=" + ids.harbour,
                        body, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
                    // Only answered uploads are remembered. One stored just before the server
                    // died, with its reply lost, stays behind for the clean-up.
                    if (reply.status == 200) {
                        unregistered.emplace_back(reply.json()["documentId"].as_string());
                    }
                } else if (step == 3) {
                    auto id = unregistered.back();
                    // Taken off the list before the request: if the server dies during it, the
                    // outcome is unknown and the id is not tried again.
                    unregistered.pop_back();
                    auto reply = client.post("/api/documents/register/create",
                                             json::object{{"documentId", id},
                                                          {"organisationId", ids.harbour},
                                                          {"registered", random() % 2}});
                    // The random 0 or 1 sent above means that about half of these entries stay
                    // provisional, so the list holds both states.
                    if (reply.status == 200) {
                        registered.push_back(id);
                    }
                } else if (step == 4 && !registered.empty()) {
                    client.del("/api/documents/" + registered.back());
                    registered.pop_back();
                } else {
                    // Aims at the latest upload number, whose file may be waiting, already
                    // registered or never stored.
                    client.del("/api/files/storage?key=documents/crash-" + std::to_string(next) +
                               ".bin");
                }
            } catch (const std::exception&) {
                // Keeps the loop from spinning on refused connections while the server is down.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
};

// Runs six rounds of writing, killing and checking against one data folder, so leftovers of
// earlier rounds are still there in later ones. A last restart with age zero then has to clear
// them all.
TEST_F(CrashSafetyApi, KilledAtRandomTheRecordsStayWholeAndCleanUpRemovesTheRest) {
    auto anchor = create("anchor.pdf", labelled_pdf({"anchor"}), {{"registered", 1}});
    std::mt19937 random(20261216);
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        std::atomic<bool> stop{false};
        std::thread writer([&] { write_until(stop, next, random()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 700));
        // The writer keeps going while the server dies, then waits for the check.
        std::vector<std::pair<std::string, std::string>> none;
        std::thread killer([&] { server->kill_and_restart(none); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Both threads are joined before the check, so kill_and_restart has returned and no
        // request of the writer is still changing records.
        stop = true;
        writer.join();
        killer.join();
        // The local variable hides the fixture's method of the same name, hence the `this->`.
        auto database = this->database();
        ASSERT_TRUE(database);
        expect_records_whole(*database, "after crash " + std::to_string(round + 1));
    }
    // `next` counts attempts, not successes: above six means more than one per round on average.
    EXPECT_GT(next, 6) << "the writer got work done between the crashes";

    // With age zero everything left over is old enough at once. The checks follow without a wait,
    // so they count on the pass being done when kill_and_restart returns.
    server->kill_and_restart({{"OSTREL_CLEANUP_AGE_SECONDS", "0"}});
    auto database = this->database();
    expect_records_whole(*database, "after clean-up");
    EXPECT_TRUE(database->query("SELECT id FROM document_revisions WHERE state = 'provisional'", {})
                    .empty());
    for (const auto& object : fs::directory_iterator(objects())) {
        auto id = object.path().filename().string();
        // A thumbnail shares its document's id: "abc.thumbnail.png" is looked up as "abc", and a
        // name without a dot is kept whole.
        id = id.substr(0, id.find('.'));
        EXPECT_TRUE(database->first("SELECT 1 FROM files WHERE id = $1", {id}))
            << "bytes without a record: " << object.path().filename();
    }
    EXPECT_TRUE(fs::is_empty(server->data_dir() / "tmp"));
}

// Plants one leftover of each kind beside entries that must survive, then looks at the same table
// three times: before any restart, after one with the default age and after one with age zero.
TEST_F(CrashSafetyApi, CleanUpWaitsForLeftoversToAgeAndKeepsRegisteredEntries) {
    auto registered = create("kept.pdf", labelled_pdf({"kept"}), {{"registered", 1}});
    auto lost = create("lost.pdf", labelled_pdf({"lost"}), {{"registered", 1}});
    auto provisional = create("draft.pdf", labelled_pdf({"draft"}));
    auto bare = store("bare.pdf", labelled_pdf({"bare"}));
    // Both lose their bytes, but `lost` has a register entry and `bare` has only a files record,
    // so the first record must stay and the second must go.
    fs::remove(objects() / lost);
    fs::remove(objects() / bare);
    auto avatar_folder = server->data_dir() / "objects" / "avatars" / "someone";
    fs::create_directories(avatar_folder);
    fs::create_directories(server->data_dir() / "multipart" / "stray-upload");
    fs::create_directories(server->data_dir() / "exports");
    // The folders come first because ofstream creates none. tmp is not made here, so it has to
    // exist already for body-1-1 to be written.
    for (const auto& path :
         {objects() / "stray", objects() / "gone.thumbnail.png", avatar_folder / "orphan.png",
          server->data_dir() / "multipart" / "stray-upload" / "data",
          server->data_dir() / "tmp" / "body-1-1", server->data_dir() / "exports" / "x.zip"}) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the server is killed.
        std::ofstream(path) << "left over";
    }
    auto database = this->database();
    auto revision_state = [&](const std::string& id) {
        auto row = database->first("SELECT state FROM document_revisions WHERE id = $1", {id});
        return row ? row->text(0) : "(none)";
    };
    auto has_record = [&](const std::string& id) {
        return database->first("SELECT 1 FROM files WHERE id = $1", {id}).has_value();
    };
    // `present` is a function and not a stored value, so each look asks the disk or the database
    // afresh.
    struct Leftover {
        std::string what;
        std::function<bool()> present;
        bool swept_at_start; // scratch: gone after any restart
        bool kept;           // never removed
    };
    std::vector<Leftover> leftovers = {
        {"spool file", [&] { return fs::exists(server->data_dir() / "tmp" / "body-1-1"); }, true,
         false},
        {"export", [&] { return fs::exists(server->data_dir() / "exports" / "x.zip"); }, true,
         false},
        {"bytes without a record", [&] { return fs::exists(objects() / "stray"); }, false, false},
        {"thumbnail without a record", [&] { return fs::exists(objects() / "gone.thumbnail.png"); },
         false, false},
        {"photo without a record", [&] { return fs::exists(avatar_folder / "orphan.png"); }, false,
         false},
        {"upload folder without an upload",
         [&] { return fs::exists(server->data_dir() / "multipart" / "stray-upload"); }, false,
         false},
        {"record without bytes", [&] { return has_record(bare); }, false, false},
        {"provisional revision", [&] { return revision_state(provisional) == "provisional"; },
         false, false},
        {"provisional revision's bytes", [&] { return fs::exists(objects() / provisional); }, false,
         false},
        {"registered revision", [&] { return revision_state(registered) == "registered"; }, false,
         true},
        {"registered revision's bytes", [&] { return fs::exists(objects() / registered); }, false,
         true},
        {"registered revision without bytes", [&] { return has_record(lost); }, false, true},
    };
    // Without this a leftover that was never planted would later pass as one that was removed.
    for (const auto& leftover : leftovers) {
        ASSERT_TRUE(leftover.present()) << leftover.what;
    }
    server->kill_and_restart();
    for (const auto& leftover : leftovers) {
        // Only scratch files may be gone by now; the record without bytes, for one, is still there
        // and goes in the next restart.
        EXPECT_EQ(leftover.present(), !leftover.swept_at_start)
            << leftover.what << " after a restart, younger than the age";
    }
    server->kill_and_restart({{"OSTREL_CLEANUP_AGE_SECONDS", "0"}});
    for (const auto& leftover : leftovers) {
        EXPECT_EQ(leftover.present(), leftover.kept) << leftover.what << " once old enough";
    }
}

} // namespace
} // namespace ostrel::documents::test
