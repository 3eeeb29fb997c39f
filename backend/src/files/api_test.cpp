// Storage calls against a real server on loopback.
#include "testing/server_process.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace ostrel::testing {
namespace {

namespace json = boost::json;

// Builds repeatable test content: the same size and seed give the same bytes, so a test can
// compare what it reads back without keeping a fixture. The unsigned arithmetic wraps modulo 2^32.
// With seed 1 the first state is 1103527590 (0x41C67EA6), so the first byte is 0xC6.
std::string pattern_bytes(std::size_t size, unsigned seed) {
    std::string out(size, '\0');
    unsigned state = seed;
    for (auto& c : out) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat in short cycles (the lowest simply alternates),
        // so the byte is taken from bits 16 to 23.
        c = static_cast<char>(state >> 16);
    }
    return out;
}

// Posts one file as a hand-built form through the given client, whose session decides the caller's
// rights. The form part says application/octet-stream while the query says application/pdf, so a
// later read shows which of the two was kept. An empty project sends an empty projectId, which the
// tests use for files outside a project.
Reply upload(Client& client, const std::string& key, const std::string& organisation,
             const std::string& project, const std::string& bytes,
             const std::string& name = "file.bin") {
    std::string boundary = "----ostrel-test-boundary";
    std::string body = "--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                       "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" +
                       boundary + "--\r\n";
    // The key needs encoding because it holds slashes, and in some tests dots and backslashes that
    // must reach the server unchanged. The ids go in as they are.
    auto target = "/api/files/storage?key=" + http::percent_encode(key) +
                  "&contentType=" + http::percent_encode("application/pdf") +
                  "&projectId=" + project + "&organisationId=" + organisation;
    return client.request("POST", target, body,
                          {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
}

// Each test calls start() itself instead of relying on SetUp, because several need their own
// environment before the server comes up. Until then server and admin are null.
class FilesApi : public ::testing::Test {
  protected:
    void start(std::vector<std::pair<std::string, std::string>> environment = {}) {
        server =
            std::make_unique<ServerProcess>(ServerSettings{true, std::move(environment), true, {}});
        ids = server->demo();
        admin = std::make_unique<Client>(server->client());
        // A failed assertion here ends start() only; the calling test carries on after it.
        ASSERT_EQ(admin->login("admin@ostrel.test").status, 200);
    }

    // Asks for an upload of `size` bytes in `parts` parts and returns the reply's JSON whatever
    // its status, so callers look at "success" themselves. On success "parts" holds one presigned
    // URL per part, and "uploadId" is what the completing call needs.
    json::object start_multipart(const std::string& key, int parts, std::int64_t size) {
        return admin
            ->post("/api/files/presigned-multipart-url",
                   json::object{{"key", key},
                                {"contentType", "application/octet-stream"},
                                {"fileSize", size},
                                {"partCount", parts},
                                {"projectId", ids.riverside},
                                {"organisationId", ids.harbour}})
            .json();
    }

    // Declared before admin, so it is destroyed after it: the client goes away while its server
    // still exists.
    std::unique_ptr<ServerProcess> server;
    ServerProcess::Demo ids;
    std::unique_ptr<Client> admin;
};

// Takes the two extremes of size through store, read and delete. The large file is 25165831 bytes,
// 7 more than 24 MiB, so it does not end on a round block boundary.
TEST_F(FilesApi, EmptyAndLargeFilesComeBackByteIdentical) {
    start();
    struct Case {
        std::string key;
        std::string bytes;
    } cases[] = {
        {"documents/u1-empty.pdf", ""},
        {"documents/u2-large.bin", pattern_bytes(24 * 1024 * 1024 + 7, 1)},
        {"mail-attachments/u3.pdf", pattern_bytes(1000, 2)},
    };
    for (const auto& c : cases) {
        // The name has spaces, a hash sign and parentheses, and must come back unchanged in the
        // download's Content-Disposition.
        auto stored =
            upload(*admin, c.key, ids.harbour, ids.riverside, c.bytes, "my plan #2 (rev A).pdf");
        ASSERT_EQ(stored.status, 200) << stored.body;
        auto reference = stored.json();
        EXPECT_FALSE(reference.at("documentId").as_string().empty());
        EXPECT_EQ(reference.at("key").as_string(), c.key);
        auto read =
            admin->get("/api/files/storage/" + http::percent_encode(c.key) + "?download=true");
        ASSERT_EQ(read.status, 200);
        // Compared inside EXPECT_TRUE so that a mismatch prints the key and not 24 MiB of bytes.
        EXPECT_TRUE(read.body == c.bytes) << c.key;
        EXPECT_EQ(read.header("content-disposition").value_or(""),
                  "attachment; filename=\"my plan #2 (rev A).pdf\"");
        // The type from the query wins over the one in the form part, even for the key ending in
        // .bin.
        EXPECT_EQ(read.header("content-type").value_or(""), "application/pdf");
    }
    // The shorter route takes the key with its slash unencoded, and preview=true turns the
    // disposition from attachment to inline.
    auto inline_read = admin->get("/api/files/mail-attachments/u3.pdf?preview=true");
    EXPECT_EQ(inline_read.status, 200);
    EXPECT_TRUE(inline_read.header("content-disposition").value_or("").starts_with("inline"));

    // The same key twice in one organisation is a conflict, and the first file stays.
    EXPECT_EQ(upload(*admin, "documents/u1-empty.pdf", ids.harbour, ids.riverside, "x").status,
              409);
    // Still empty, so the refused upload of "x" did not overwrite the first file.
    EXPECT_EQ(admin->get("/api/files/storage/documents%2Fu1-empty.pdf").body, "");

    EXPECT_EQ(admin->del("/api/files/storage?key=documents%2Fu2-large.bin").status, 200);
    EXPECT_EQ(admin->get("/api/files/storage/documents%2Fu2-large.bin").status, 404);
    EXPECT_EQ(admin->del("/api/files/storage?key=documents%2Fu2-large.bin").status, 404);
}

TEST_F(FilesApi, KeysAndPlacesAreChecked) {
    start();
    // Climbing out with dots, a leading slash, a backslash and an unknown first folder must each
    // be refused as a bad request, before any question of rights: the caller is the admin, who may
    // store documents here.
    struct Case {
        std::string key;
        int status;
    } cases[] = {
        {"documents/../../etc/passwd", 400},
        {"../documents/x", 400},
        {"/documents/x", 400},
        {"documents\\x", 400},
        {"secrets/x", 400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upload(*admin, c.key, ids.harbour, ids.riverside, "x").status, c.status) << c.key;
    }
    // Reading answers 404 for such a key, where storing answers 400.
    EXPECT_EQ(admin->get("/api/files/storage/documents%2F..%2F..%2Fsigning.key").status, 404);
    // A project under the wrong organisation, or one the caller is not in.
    EXPECT_EQ(upload(*admin, "documents/a.pdf", ids.kestrel, ids.riverside, "x").status, 404);
    auto guest = server->client();
    guest.login("guest@ostrel.test");
    // Northgate belongs to the same organisation but is closed to the guest, and the answer is
    // 404, not 403, so it does not confirm that the project exists.
    EXPECT_EQ(upload(guest, "documents/g.pdf", ids.harbour, ids.northgate, "x").status, 404);
    // The guest may store documents and mail attachments in Riverside; a member there without
    // mail rights may not store mail attachments.
    EXPECT_EQ(upload(guest, "documents/g.pdf", ids.harbour, ids.riverside, "x").status, 200);
    EXPECT_EQ(upload(guest, "mail-attachments/g.pdf", ids.harbour, ids.riverside, "x").status, 200);
    auto norights = server->client();
    norights.login("norights@ostrel.test");
    EXPECT_EQ(upload(norights, "mail-attachments/n.pdf", ids.harbour, ids.riverside, "x").status,
              403);
    // A new client has no session, so it gets 401 even though this file was stored a few lines
    // above.
    EXPECT_EQ(server->client().get("/api/files/storage/documents%2Fg.pdf").status, 401);
}

// The admin stores one file in each of two projects of one organisation, and the others are tried
// against both. A file out of reach answers 404 for reading and deleting alike, just as an absent
// one does. The admin's last read shows that the guest's delete changed nothing.
TEST_F(FilesApi, OtherTenantsFilesAreInvisible) {
    start();
    ASSERT_EQ(upload(*admin, "documents/north.pdf", ids.harbour, ids.northgate, "secret").status,
              200);
    ASSERT_EQ(upload(*admin, "documents/river.pdf", ids.harbour, ids.riverside, "shared").status,
              200);
    auto guest = server->client();
    guest.login("guest@ostrel.test");
    EXPECT_EQ(guest.get("/api/files/storage/documents%2Fnorth.pdf").status, 404);
    EXPECT_EQ(guest.del("/api/files/storage?key=documents%2Fnorth.pdf").status, 404);
    EXPECT_EQ(guest.get("/api/files/storage/documents%2Friver.pdf").body, "shared");
    auto norights = server->client();
    norights.login("norights@ostrel.test");
    EXPECT_EQ(norights.get("/api/files/storage/documents%2Friver.pdf").status, 404);
    EXPECT_EQ(admin->get("/api/files/storage/documents%2Fnorth.pdf").body, "secret");
}

// Walks the whole multipart path: ask for part URLs, PUT each part, collect the ETags, then
// complete with the list. The two bad completions come before the good one, so the test also shows
// that a refused completion keeps the parts and leaves the upload open. The declared size is the
// exact sum, 6303801 bytes.
TEST_F(FilesApi, MultipartUploadChecksETagsAndAssemblesInOrder) {
    start();
    std::string parts[] = {pattern_bytes(3 * 1024 * 1024, 3), pattern_bytes(3 * 1024 * 1024, 4),
                           pattern_bytes(12345, 5)};
    auto started = start_multipart("documents/u9-big.bin", 3, 6 * 1024 * 1024 + 12345);
    ASSERT_TRUE(started.at("success").as_bool()) << json::serialize(started);
    const auto& urls = started.at("parts").as_array();
    ASSERT_EQ(urls.size(), 3u);
    json::array etags;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& part = urls[i].as_object();
        EXPECT_EQ(part.at("partNumber").as_int64(), static_cast<std::int64_t>(i + 1));
        // A fresh client without a login sends the part: the signed URL alone has to be enough.
        auto stored = server->client().request(
            "PUT", target_of(std::string(part.at("presignedUrl").as_string())), parts[i]);
        ASSERT_EQ(stored.status, 200) << stored.body;
        auto etag = stored.header("etag").value_or("");
        EXPECT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << etag;
        // A browser hides ETag from a script on another origin unless this header names it, and
        // without the ETag the page could not complete the upload.
        EXPECT_EQ(stored.header("access-control-expose-headers").value_or(""), "ETag");
        etags.push_back(json::object{{"partNumber", i + 1}, {"etag", etag}});
    }
    // Takes its list by value, so the good list can be sent again for the retry at the end.
    auto complete = [&](json::array list) {
        return admin->post("/api/files/complete-multipart-upload",
                           json::object{{"uploadId", started.at("uploadId")},
                                        {"key", "documents/u9-big.bin"},
                                        {"parts", std::move(list)},
                                        {"projectId", ids.riverside},
                                        {"organisationId", ids.harbour},
                                        {"fileName", "big file.bin"},
                                        {"contentType", "application/octet-stream"},
                                        {"contentLength", 6 * 1024 * 1024 + 12345}});
    };
    // Works on a copy; index 1 is part 2, and the other two ETags stay right.
    auto wrong = etags;
    wrong[1].as_object()["etag"] = "\"not-the-etag\"";
    EXPECT_EQ(complete(wrong).status, 400);
    // Drops part 3, leaving a list in which each ETag is right but the upload is not whole.
    auto missing = etags;
    missing.erase(missing.begin() + 2);
    EXPECT_EQ(complete(missing).status, 400);

    auto done = complete(etags);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_FALSE(done.json().at("documentId").as_string().empty());
    auto read = admin->get("/api/files/storage/documents%2Fu9-big.bin");
    // Each part was made from a different seed, so parts joined in the wrong order would not
    // match.
    EXPECT_TRUE(read.body == parts[0] + parts[1] + parts[2]);
    // A retried completion answers the file it already made, and makes no second one.
    auto again = complete(etags);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json().at("documentId"), done.json().at("documentId"));
}

// Parts of one size land in place and the whole is joined without a copy; parts of uneven
// size, parts sent twice or a wrongly declared size are joined by copying. Either way the
// stored file is the parts in order, as last sent.
TEST_F(FilesApi, MultipartJoinsPartsInOrderWhateverTheirSizesAndArrival) {
    start();
    // One PUT of a part. A case lists these in order of arrival, which need not be part order, and
    // may name a part more than once.
    struct Send {
        int part;
        std::string bytes;
    };
    struct Case {
        std::string name;
        std::int64_t declared_size; // 0: the true size
        std::vector<Send> sends;
    };
    // Two full parts and a short tail, 132072 bytes together. The seeds differ, so swapped or
    // stale parts show up in the final comparison.
    const auto a = pattern_bytes(65536, 11), b = pattern_bytes(65536, 12),
               c = pattern_bytes(1000, 13);
    const auto b2 = pattern_bytes(65536, 14);
    const Case cases[] = {
        {"one size, out of order", 0, {{3, c}, {1, a}, {2, b}}},
        {"uneven sizes",
         0,
         {{1, pattern_bytes(10000, 15)},
          {2, pattern_bytes(20000, 16)},
          {3, pattern_bytes(5000, 17)}}},
        {"a part sent twice", 0, {{1, a}, {2, b}, {3, c}, {2, b2}}},
        // Declared as the parts first sent: no part may outgrow what the declared size leaves.
        {"a shorter part sent again",
         65536 * 2 + 1000,
         {{1, a}, {2, b}, {3, c}, {1, pattern_bytes(3000, 18)}}},
        {"declared size off by 7", 65536 * 2 + 1000 + 7, {{1, a}, {2, b}, {3, c}}},
        {"a single part", 0, {{1, c}}},
    };
    // Numbers the cases so that each gets its own key, since a key can be stored only once in an
    // organisation. Within this test the name hides the upload() helper.
    int upload = 0;
    for (const auto& test : cases) {
        // Works out the expected file: a later send replaces an earlier one, and the map walks the
        // parts in ascending order. For "a part sent twice" that gives a, b2, c.
        std::map<int, std::string> last;
        for (const auto& send : test.sends) {
            last[send.part] = send.bytes;
        }
        std::string whole;
        for (const auto& [part, bytes] : last) {
            whole += bytes;
        }
        auto key = "documents/join-" + std::to_string(++upload) + ".bin";
        // The part count is the number of distinct parts, not of sends. A declared size is passed
        // on even where it differs from the result: "a shorter part sent again" declares 132072
        // bytes but ends with 3000 + 65536 + 1000 = 69536.
        auto started = start_multipart(
            key, static_cast<int>(last.size()),
            test.declared_size ? test.declared_size : static_cast<std::int64_t>(whole.size()));
        ASSERT_TRUE(started.at("success").as_bool()) << test.name;
        const auto& urls = started.at("parts").as_array();
        std::map<int, std::string> etags;
        for (const auto& send : test.sends) {
            // Part numbers start at 1 and the array at 0. A repeated part goes to the same URL as
            // before.
            auto url = target_of(
                std::string(urls[send.part - 1].as_object().at("presignedUrl").as_string()));
            auto stored = server->client().request("PUT", url, send.bytes);
            ASSERT_EQ(stored.status, 200) << test.name;
            // Overwrites the ETag of an earlier send, so the completion lists the one belonging to
            // the bytes last sent.
            etags[send.part] = stored.header("etag").value_or("");
        }
        json::array list;
        for (const auto& [part, etag] : etags) {
            list.push_back(json::object{{"partNumber", part}, {"etag", etag}});
        }
        // contentLength is the true joined size, also in the case that declared 132079 bytes at
        // the start and sent 132072.
        auto done = admin->post("/api/files/complete-multipart-upload",
                                json::object{{"uploadId", started.at("uploadId")},
                                             {"key", key},
                                             {"parts", std::move(list)},
                                             {"projectId", ids.riverside},
                                             {"organisationId", ids.harbour},
                                             {"contentLength", whole.size()}});
        ASSERT_EQ(done.status, 200) << test.name << ": " << done.body;
        auto read = admin->get("/api/files/storage/" + http::percent_encode(key));
        EXPECT_EQ(read.body.size(), whole.size()) << test.name;
        EXPECT_TRUE(read.body == whole) << test.name;
    }
    // Nothing of the finished uploads stays behind.
    EXPECT_TRUE(std::filesystem::is_empty(server->data_dir() / "multipart"));
}

TEST_F(FilesApi, PartUrlsRefuseTamperingAndExpiry) {
    // A negative lifetime makes the URL expired at the moment it is issued, so the test need not
    // wait.
    start({{"OSTREL_PART_URL_SECONDS", "-5"}});
    auto expired = start_multipart("documents/old.bin", 1, 3);
    auto url = target_of(
        std::string(expired.at("parts").as_array()[0].as_object().at("presignedUrl").as_string()));
    // Three bytes were declared and three are sent, so the size gives no ground for the refusal.
    EXPECT_EQ(server->client().request("PUT", url, "abc").status, 403);
}

// Changes one piece of a good URL at a time and expects 403 for each, then uses the untouched URL
// to show that the changes were what caused the refusals.
TEST_F(FilesApi, PartUrlSignatureIsBoundToUploadAndPart) {
    start();
    auto started = start_multipart("documents/sig.bin", 2, 6);
    auto first = target_of(
        std::string(started.at("parts").as_array()[0].as_object().at("presignedUrl").as_string()));
    auto tampered_signature = first;
    // Picks a character that differs from the present one, so the URL is sure to change.
    tampered_signature.back() = tampered_signature.back() == '0' ? '1' : '0';
    auto other_part = first;
    // Part 2 exists in this upload, so only the signature made for part 1 can give the swap away.
    other_part.replace(other_part.find("/1?"), 3, "/2?");
    auto later = first;
    // The 8 is the length of "expires=", which puts `at` on the first digit of the time. That
    // digit becomes 9, or 8 if it was 9 already, so the value differs in either case.
    auto at = later.find("expires=") + 8;
    later.replace(at, 1, std::string(1, later[at] == '9' ? '8' : '9'));
    for (const auto& target : {tampered_signature, other_part, later}) {
        auto reply = server->client().request("PUT", target, "abc");
        EXPECT_EQ(reply.status, 403) << target;
        // Refusals need this header too, or a page on another origin could not read the status.
        EXPECT_EQ(reply.header("access-control-allow-origin").value_or(""), "*");
    }
    EXPECT_EQ(server->client().request("PUT", first, "abc").status, 200);
    // A browser sends this request by itself before a cross-origin PUT and without a session, so
    // it has to succeed for a client that never logged in.
    auto preflight =
        server->client().request("OPTIONS", first, "", {{"Origin", "http://elsewhere.test"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_NE(preflight.header("access-control-allow-methods").value_or("").find("PUT"),
              std::string::npos);
}

// With 4000 of 5000 bytes in use, 2000 more would make 6000 and are refused. After the 4000 are
// deleted the same upload fits.
TEST_F(FilesApi, StorageAllowanceRefusesWithForbidden) {
    start({{"OSTREL_STORAGE_ALLOWANCE", "5000"}});
    ASSERT_EQ(upload(*admin, "documents/a.bin", ids.harbour, ids.riverside, pattern_bytes(4000, 6))
                  .status,
              200);
    auto over =
        upload(*admin, "documents/b.bin", ids.harbour, ids.riverside, pattern_bytes(2000, 7));
    EXPECT_EQ(over.status, 403);
    EXPECT_FALSE(over.json().at("error").as_string().empty());
    EXPECT_EQ(admin->get("/api/files/storage/documents%2Fb.bin").status, 404);
    // A multipart start is measured by its declared size, before any part has been sent.
    EXPECT_EQ(start_multipart("documents/c.bin", 1, 2000).at("success").as_bool(), false);
    // Freeing space makes room again.
    EXPECT_EQ(admin->del("/api/files/storage?key=documents%2Fa.bin").status, 200);
    EXPECT_EQ(upload(*admin, "documents/b.bin", ids.harbour, ids.riverside, pattern_bytes(2000, 7))
                  .status,
              200);
}

// Every kind of key needs its own right where it is stored; a kind with no place there is refused.
TEST_F(FilesApi, EachKindOfKeyNeedsItsRight) {
    start();
    auto contracts = server->client();
    ASSERT_EQ(contracts.login("contracts@ostrel.test").status, 200);
    // in_project decides whether Riverside or an empty project is sent. The same kind can pass in
    // one place and fail in the other: the admin may store tenders for the organisation but not in
    // the project.
    struct Case {
        Client* caller;
        std::string key;
        bool in_project;
        int status;
    } cases[] = {
        {admin.get(), "documents/a.pdf", true, 200},
        {admin.get(), "library/a.pdf", false, 200},
        {admin.get(), "tenders/a.pdf", false, 200},
        {admin.get(), "tenders/b.pdf", true, 403},
        {admin.get(), "avatars/a.png", true, 403},
        {admin.get(), "avatars/b.png", false, 403},
        {admin.get(), "contracts/c.pdf", false, 403},
        {admin.get(), "procurement/c.pdf", false, 403},
        {&contracts, "documents/c.pdf", true, 403},
        {&contracts, "contracts/c.pdf", true, 403}, // budget only: may read, not store
        {&contracts, "library/c.pdf", false, 403},  // no organisation rights
        {&contracts, "mail-attachments/c.pdf", true, 403},
    };
    for (const auto& c : cases) {
        auto reply = upload(*c.caller, c.key, ids.harbour, c.in_project ? ids.riverside : "", "x");
        EXPECT_EQ(reply.status, c.status) << c.key << (c.in_project ? " in a project" : "");
    }
    // Reading needs the kind's category only; deleting needs its write right.
    ASSERT_EQ(upload(*admin, "contracts/budget.pdf", ids.harbour, ids.riverside, "b").status, 200);
    EXPECT_EQ(contracts.get("/api/files/storage/contracts%2Fbudget.pdf").body, "b");
    // The caller could read this file a moment ago, yet deleting answers 404 and not 403; the
    // admin's read below shows that the file is still there.
    EXPECT_EQ(contracts.del("/api/files/storage?key=contracts%2Fbudget.pdf").status, 404);
    EXPECT_EQ(admin->get("/api/files/storage/contracts%2Fbudget.pdf").status, 200);
}

// Only the headers of a 1 GiB upload are sent: a server that waited for the body would answer
// only when its read timed out, and with another status.
TEST_F(FilesApi, StrangersAreRefusedBeforeTheBodyIsRead) {
    // The small allowance serves the third case, while the 3000 bytes of the multipart start still
    // fit in it.
    start({{"OSTREL_STORAGE_ALLOWANCE", "5000"}});
    auto norights = server->client();
    ASSERT_EQ(norights.login("norights@ostrel.test").status, 200);
    auto started = start_multipart("documents/parts.bin", 2, 3000);
    ASSERT_TRUE(started.at("success").as_bool()) << json::serialize(started);
    auto part_url = target_of(
        std::string(started.at("parts").as_array()[0].as_object().at("presignedUrl").as_string()));
    auto storage = "/api/files/storage?key=documents%2Fbig.bin&projectId=" + ids.riverside +
                   "&organisationId=" + ids.harbour;
    // A null caller sends no cookie. For the part URL that is the normal way to call, so its 413
    // comes from the length: 3001 bytes are more than the 3000 declared for both parts together.
    struct Case {
        std::string name;
        std::string method;
        std::string target;
        const Client* caller;
        std::string length;
        std::string status;
    } cases[] = {
        {"no session", "POST", storage, nullptr, "1073741824", "401"},
        {"no documents right", "POST", storage, &norights, "1073741824", "403"},
        {"over the allowance", "POST", storage, admin.get(), "1073741824", "403"},
        {"a part over its share", "PUT", part_url, nullptr, "3001", "413"},
    };
    for (const auto& c : cases) {
        std::string cookie;
        if (c.caller) {
            cookie = "Cookie: ostrel_session=" + c.caller->cookies().at("ostrel_session") + "\r\n";
        }
        // Written out by hand so that Content-Length can promise far more than the five bytes that
        // follow the headers.
        auto reply = raw_exchange(
            server->port(), c.method + " " + c.target + " HTTP/1.1\r\nHost: test\r\n" +
                                "Content-Type: multipart/form-data; boundary=b\r\n" +
                                "Content-Length: " + c.length + "\r\n" + cookie + "\r\n--b\r\n");
        // Twelve characters are "HTTP/1.1 " and the three digits of the status. An empty reply
        // fails the comparison instead of throwing.
        EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 " + c.status) << c.name << ": " << reply;
    }
}

} // namespace
} // namespace ostrel::testing
