// Project mail against the real server: numbering under concurrent sends, who may read and
// delete what, recipients taken from memberships, issued documents, and the form's limits.
#include "documents/test_support.hpp"

#include <set>
#include <thread>

namespace ostrel::mail {
namespace {

namespace json = boost::json;

// A string gives its bare contents and any other value its JSON text, so the tests can compare ids
// and messages without quotes around them.
std::string text(const json::value& value) {
    return value.is_string() ? std::string(value.as_string()) : json::serialize(value);
}

// Takes the membership id out of an "email|membership id" entry. An entry without a bar comes back
// whole, because npos + 1 wraps to 0.
std::string split_at_bar(const std::string& entry) {
    return entry.substr(entry.rfind('|') + 1);
}

// Adds mail to the documents fixture: default types, statuses and responses in the Riverside
// project, a number prefix for the host organisation, and maps from readable names to the ids the
// server gave out. The helpers below send requests through the HTTP interface, so the tests see
// what a client would see.
class MailApi : public documents::test::DocumentsApi {
  protected:
    void SetUp() override {
        DocumentsApi::SetUp();
        // The defaults must exist before the composer page is read further down, since that page
        // is where their ids come from.
        for (auto kind : {"mail-types", "mail-statuses", "mail-responses"}) {
            auto made = admin->post("/api/projects/" + ids.riverside + "/mail/templates/" + kind +
                                        "/defaults",
                                    json::object{{"organisationId", ids.harbour}});
            ASSERT_EQ(made.status, 200) << made.body;
        }
        // This prefix is the first part of every mail number the tests expect, as in HBR-RFI-001.
        database()->query("UPDATE organisations SET mail_prefix = 'HBR' WHERE id = $1",
                          {ids.harbour});
        auto page = create_page(*admin);
        for (const auto& type : page["mailTypes"].as_array()) {
            types[text(type.as_object().at("name"))] = text(type.as_object().at("id"));
        }
        for (const auto& status : page["mailStatuses"].as_array()) {
            statuses[text(status.as_object().at("name"))] = text(status.as_object().at("id"));
        }
        for (const auto& org : page["usersByOrg"].as_array()) {
            for (const auto& user : org.as_object().at("users").as_array()) {
                const auto& u = user.as_object();
                // Kept in the form that the To and Cc fields take, so a test can put an entry into
                // a form as it stands.
                members[text(u.at("email"))] =
                    text(u.at("email")) + "|" + text(u.at("organisationUserId"));
            }
        }
        // The tests read these maps with operator[], which gives an empty string for an unknown
        // name. Stopping here shows a failed setup directly instead of as a puzzling refusal
        // later.
        ASSERT_TRUE(members.contains("guest@ostrel.test"));
    }

    // `query` is appended as it is and so has to bring its own question mark.
    json::object create_page(testing::Client& client, const std::string& query = "") {
        auto reply = client.get("/api/project/" + ids.harbour + "/" + ids.riverside +
                                "/mail/create" + query);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json();
    }

    // The smallest form that the server accepts. Tests change or add single fields, so a refusal
    // can be traced to the field they touched.
    json::object form(const std::string& subject, json::array to) {
        return {{"mailType", types["RFI"]},
                {"to", std::move(to)},
                {"subject", subject},
                {"body", "<p>Please confirm.</p>"}};
    }

    // `action` is "send" or "draft". `extra` goes on the end of the query string and must start
    // with an ampersand.
    testing::Reply save(testing::Client& client, const json::object& body,
                        const std::string& action = "send", const std::string& extra = "") {
        return client.post("/api/projects/" + ids.riverside + "/mail?action=" + action + extra,
                           body);
    }

    // Uses EXPECT because the fatal ASSERT macros only work in functions that return void. After a
    // failed send the test therefore goes on with an id that is no use.
    std::string sent(testing::Client& client, const json::object& body) {
        auto reply = save(client, body);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return text(reply.json()["mailId"]);
    }

    std::string mail_path(const std::string& mail) {
        return "/api/project/" + ids.harbour + "/" + ids.riverside + "/mail/" + mail;
    }

    // Unlike the other helpers' addresses, this one has no /api/ prefix: the change is sent to the
    // address of the mail's own page.
    testing::Reply patch(testing::Client& client, const std::string& mail,
                         const json::object& body) {
        return client.request("PATCH", "/" + ids.harbour + "/" + ids.riverside + "/mail/" + mail,
                              json::serialize(body), {{"Content-Type", "application/json"}});
    }

    // Uploads a file under mail-attachments/ as `client` and returns its key.
    std::string attach_upload(testing::Client& client, const std::string& name,
                              const std::string& bytes) {
        std::string boundary = "----mail-test";
        // The counter gives each upload a key of its own (up1.txt, up2.txt); a key already taken
        // in the organisation would be answered with 409.
        auto key = "mail-attachments/up" + std::to_string(++uploads) + ".txt";
        std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                           "\"\r\nContent-Type: text/plain\r\n\r\n" + bytes + "\r\n--" + boundary +
                           "--\r\n";
        auto reply =
            client.request("POST",
                           "/api/files/storage?key=" + http::percent_encode(key) +
                               "&contentType=text%2Fplain&projectId=" + ids.riverside +
                               "&organisationId=" + ids.harbour,
                           body, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return key;
    }

    std::map<std::string, std::string> types, statuses, members;
};

TEST_F(MailApi, TwentyConcurrentSendsGetConsecutiveNumbers) {
    // Each thread writes only to the slot with its own index, so the results need no lock, and
    // they are read only after every thread has been joined.
    std::vector<std::string> numbers(20);
    std::vector<std::thread> senders;
    for (int i = 0; i < 20; ++i) {
        senders.emplace_back([&, i] {
            auto client = *admin; // the same session, one connection per request
            auto reply = save(client, form("Question " + std::to_string(i),
                                           {json::string(members["contracts@ostrel.test"])}));
            if (reply.status == 200) {
                numbers[i] = text(reply.json()["mailNumber"]);
            } else {
                // The reason for a failure takes the number's place, so the comparison at the end
                // prints it.
                numbers[i] = "failed " + reply.body;
            }
        });
    }
    for (auto& t : senders) {
        t.join();
    }
    // Which send gets which number is left open, so sets are compared. A number given out twice
    // would leave fewer than twenty entries, and a skipped one would bring in HBR-RFI-021.
    std::set<std::string> expected, got(numbers.begin(), numbers.end());
    for (int i = 1; i <= 20; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "HBR-RFI-%03d", i);
        expected.insert(number);
    }
    EXPECT_EQ(got, expected);

    // Numbers run per type: the first instruction starts again at one.
    auto instruction = form("Move the crane", {json::string(members["contracts@ostrel.test"])});
    // The middle part of the number follows the mail type, RFI before and INS now, and each type
    // has its own counter. The twenty questions above therefore do not push this one to 021.
    instruction["mailType"] = types["Instruction"];
    auto reply = save(*admin, instruction);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json()["mailNumber"], "HBR-INS-001");
}

TEST_F(MailApi, TheFormsRulesAreCheckedWithTheirTexts) {
    auto to = json::array{json::string(members["contracts@ostrel.test"])};
    struct Case {
        std::string field;
        json::value value;
        int status;
        std::string error;
    };
    // Each row replaces one field of a form that is otherwise valid. An empty error means that the
    // row is expected to succeed and that no text is compared.
    const std::vector<Case> cases = {
        {"subject", json::string(std::string(201, 'a')), 400,
         "Subject cannot exceed 200 characters"},
        {"subject", json::string(std::string(200, 'a')), 200, ""},
        // 200 letters of two bytes each are still 200 characters.
        {"subject", json::string([] {
             std::string s;
             for (int i = 0; i < 200; ++i) {
                 s += "\xc3\xa9";
             }
             return s;
         }()),
         200, ""},
        {"subject", json::string("   "), 400, "Subject is required"},
        {"mailType", json::string(""), 400, "Please select a mail type"},
        {"mailType", json::string("not-a-type"), 400, "Unknown mail type"},
        {"to", json::array(), 400, "At least one recipient is required"},
        {"responseDate", json::string("2026-03-05"), 200, ""},
        {"responseDate", json::string("2026-03-05T00:00:00.000Z"), 200, ""},
        {"responseDate", json::string("05/03/2026"), 400,
         "Invalid date format. Must be YYYY-MM-DD or ISO8601"},
        {"to", json::array{json::string("nobody@elsewhere.test|no-such-membership")}, 400,
         "Recipient nobody@elsewhere.test is not a member of this project"},
    };
    for (const auto& c : cases) {
        auto body = form("Subject", to);
        body[c.field] = c.value;
        // Drafts are held to the same rules as sent mail, so each row must give the same status
        // for both actions.
        for (const char* action : {"send", "draft"}) {
            auto reply = save(*admin, body, action);
            EXPECT_EQ(reply.status, c.status) << c.field << " " << action << ": " << reply.body;
            if (!c.error.empty()) {
                EXPECT_EQ(reply.json()["error"], c.error.c_str()) << c.field;
            }
        }
    }
    // The body's size has its limit too.
    auto huge = form("Big", to);
    // Three MiB in one field goes past the limit on the request itself, hence 413 and not the 400
    // that the form's own rules give.
    huge["body"] = std::string(3 * 1024 * 1024, 'x');
    EXPECT_EQ(save(*admin, huge).status, 413);
}

// A recipient arrives as "address|membership id". The test pairs a foreign address with a real
// membership and checks that the membership alone decides who is written to and shown.
TEST_F(MailApi, TheRecipientAddressIsTheMembershipsNotTheClients) {
    auto membership = split_at_bar(members["guest@ostrel.test"]);
    auto mail = sent(*admin, form("Levels", {json::string("attacker@evil.test|" + membership)}));

    auto page = admin->get(mail_path(mail)).json();
    ASSERT_EQ(page["recipients"].as_array().size(), 1u);
    EXPECT_EQ(page["recipients"].as_array()[0].as_object().at("user").as_object().at("email"),
              "guest@ostrel.test");
    // The development mailbox is asked for the foreign address. The status is checked first, so
    // that an error reply is not taken for an empty mailbox.
    auto stray = admin->get("/api/dev/mailbox?to=attacker%40evil.test");
    ASSERT_EQ(stray.status, 200) << stray.body;
    EXPECT_TRUE(stray.json()["messages"].as_array().empty());
    auto notice = server->latest_mail("guest@ostrel.test");
    ASSERT_FALSE(notice.empty());
    // The notice must link to this very mail, or the recipient could not open it from there.
    EXPECT_NE(
        text(notice.at("text")).find("/" + ids.harbour + "/" + ids.riverside + "/mail/" + mail),
        std::string::npos);
    // The notice's subject puts the mail number in brackets before the subject from the form.
    EXPECT_EQ(text(notice.at("subject")), "[HBR-RFI-001] Levels");

    // The guest sees it in their inbox, as inbound.
    auto guest = signed_in("guest@ostrel.test");
    // The direction depends on who is reading: a mail the admin sent is inbound to the guest,
    // while the admin's own inbox lists such mail as outbound.
    auto inbox = guest.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/mail/inbox");
    ASSERT_EQ(inbox.status, 200) << inbox.body;
    auto items = inbox.json()["inboxData"].as_object().at("items").as_array();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].as_object().at("type"), "inbound");
    EXPECT_EQ(items[0].as_object().at("mailNumber"), "HBR-RFI-001");

    // The search finds it by number for the guest, and not for a member of the guest's
    // project who may not read mail.
    auto search =
        "/api/search?q=hbr-rfi&organisationId=" + ids.harbour + "&projectId=" + ids.riverside;
    // The query is in lower case and the number in upper case, so this also shows that the search
    // ignores case.
    auto found = guest.get(search).json()["results"].as_object().at("mail").as_array();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(text(found[0].as_object().at("url")), "/mail/" + mail);
    auto norights = signed_in("norights@ostrel.test");
    // The mail section of the reply is still there for a member without mail rights; it is just
    // empty.
    EXPECT_TRUE(norights.get(search).json()["results"].as_object().at("mail").as_array().empty());
}

// Follows drafts and sent mail through deletion, sending and overwriting. What a caller may not
// see answers 404, and what they can see but may not delete answers 403.
TEST_F(MailApi, OnlyTheSendersOwnDraftsCanBeDeleted) {
    auto to = json::array{json::string(members["admin@ostrel.test"])};
    auto contracts = signed_in("contracts@ostrel.test");
    // The demo's budget manager holds no mail rights: give the template mail to send.
    database()->query(
        "INSERT INTO permission_template_items (template_id, permission_id) "
        "SELECT t.id, p.id FROM permission_templates t, permissions p "
        "WHERE t.name = 'Budget Manager' AND p.scope = 'project' AND p.category = 'mail'");
    auto draft = save(contracts, form("Draft of mine", to), "draft");
    ASSERT_EQ(draft.status, 200) << draft.body;
    auto draft_id = text(draft.json()["mailId"]);
    auto mail = sent(contracts, form("Sent already", to));

    const auto base = "/api/mail/" + ids.harbour + "/" + ids.riverside + "/";
    // Another person never sees the draft, so it is missing to them.
    EXPECT_EQ(admin->del(base + "drafts/" + draft_id).status, 404);
    EXPECT_EQ(admin->get(mail_path(draft_id)).status, 404);
    // The sender can see this mail, so the refusal is a 403 with its reason and not a 404.
    auto refused = contracts.del(base + mail);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json()["error"], "Only draft mail items can be deleted");
    // The drafts address gives no way round the rule: a sent mail is refused there as well.
    EXPECT_EQ(contracts.del(base + "drafts/" + mail).status, 403);
    EXPECT_EQ(contracts.del(base + "drafts/" + draft_id).status, 200);
    // The draft is gone after the first delete, and the general address now reports it as missing
    // too.
    EXPECT_EQ(contracts.del(base + draft_id).status, 404);
    // The two refused deletes must have left the sent mail in place.
    EXPECT_EQ(contracts.get(mail_path(mail)).status, 200);

    // A stored draft is sent as itself: it gets its number and leaves the drafts.
    auto second = save(contracts, form("Second thoughts", to), "draft");
    ASSERT_EQ(second.status, 200) << second.body;
    auto second_id = text(second.json()["mailId"]);
    // Saving a draft sends the browser back to the composer with the draft's id, so that the next
    // save can name the same draft.
    EXPECT_EQ(text(second.json()["redirectTo"]),
              "/" + ids.harbour + "/" + ids.riverside + "/mail/create?edit=" + second_id);
    auto edited = form("Second thoughts, edited", to);
    // The id in the body is what makes this a send of the stored draft and not a new mail.
    edited["mailId"] = second_id;
    auto resent = save(contracts, edited);
    ASSERT_EQ(resent.status, 200) << resent.body;
    // The mail keeps its id when it is sent, so the draft was turned into the mail rather than
    // copied.
    EXPECT_EQ(text(resent.json()["mailId"]), second_id);
    EXPECT_EQ(admin->del(base + second_id).status, 403) << "sent, and not the admin's";
    auto drafts =
        contracts.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/mail/drafts");
    EXPECT_TRUE(drafts.json()["draftsData"].as_object().at("items").as_array().empty());
    auto item = admin->get(mail_path(second_id)).json()["mailItem"].as_object();
    EXPECT_EQ(item.at("isDraft"), 0);
    EXPECT_EQ(item.at("subject"), "Second thoughts, edited");
    // Someone else's draft id cannot be sent or overwritten.
    auto third = save(contracts, form("Mine", to), "draft");
    auto hijack = form("Taken", to);
    // The admin names a draft that belongs to someone else. Since it cannot be seen, the answer is
    // 404, as for the read and the delete above.
    hijack["mailId"] = text(third.json()["mailId"]);
    EXPECT_EQ(save(*admin, hijack).status, 404);
}

// Takes one uploaded file through its stages: only uploaded, attached to a mail the guest is not
// part of, and forwarded to the guest. At each stage the right to read the file should follow the
// mails that carry it.
TEST_F(MailApi, AttachmentsAreReadOnlyByThoseWhoSeeTheMail) {
    auto guest = signed_in("guest@ostrel.test");
    auto key = attach_upload(*admin, "levels.txt", "RL 12.400");
    // The read address already contains mail-attachments/, so only what follows it in the key is
    // appended.
    auto rest = key.substr(std::string("mail-attachments/").size());
    // Uploaded but not sent: only the uploader reads it, and no one else may delete it.
    EXPECT_EQ(guest.get("/api/files/mail-attachments/" + rest).status, 404);
    EXPECT_EQ(guest.del("/api/files/storage?key=" + http::percent_encode(key)).status, 404);

    auto body = form("Levels", {json::string(members["contracts@ostrel.test"])});
    // The form refers to the upload by its key; the size of 9 is the length of "RL 12.400".
    body["attachments"] = json::array{json::object{{"attachmentType", "local"},
                                                   {"name", "levels.txt"},
                                                   {"size", 9},
                                                   {"type", "text/plain"},
                                                   {"key", key}}};
    // The guest cannot put someone else's upload in their own mail.
    EXPECT_EQ(save(guest, body).status, 400);
    auto mail = sent(*admin, body);
    // Sent within the host's own organisation: the guest's organisation does not see it.
    EXPECT_EQ(guest.get("/api/files/mail-attachments/" + rest).status, 404);
    EXPECT_EQ(guest.get(mail_path(mail)).status, 404);
    auto contracts = signed_in("contracts@ostrel.test");
    // Once attached, the uploader's storage delete is refused too.
    EXPECT_EQ(admin->del("/api/files/storage?key=" + http::percent_encode(key)).status, 409);

    // Forwarded to the guest, it opens for them.
    auto forward = form("FW: Levels", {json::string(members["guest@ostrel.test"])});
    forward["parentId"] = mail;
    // The forward carries the same key, not a new upload. One stored file thus belongs to two
    // mails, and seeing either of them is enough to read it.
    forward["attachments"] = body["attachments"];
    auto forwarded = sent(*admin, forward);
    auto read = guest.get("/api/files/mail-attachments/" + rest);
    EXPECT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(read.body, "RL 12.400");

    // The ZIP of a mail's files follows the mail's visibility too.
    auto zip = guest.get("/api/files/mail-attachments/download-all/" + forwarded);
    ASSERT_EQ(zip.status, 200) << zip.body;
    // ZIP data starts with the letters PK. File names stand uncompressed in its headers, which is
    // why the next check can look for the name in the raw bytes.
    EXPECT_EQ(zip.body.substr(0, 2), "PK");
    EXPECT_NE(zip.body.find("levels.txt"), std::string::npos);
    // The guest received the forward only, so the first mail's archive stays missing to them even
    // though it holds the same file.
    EXPECT_EQ(guest.get("/api/files/mail-attachments/download-all/" + mail).status, 404);
}

TEST_F(MailApi, AttachmentCountsKeysAndSizesAreLimited) {
    auto to = json::array{json::string(members["contracts@ostrel.test"])};
    json::array nine;
    // All nine files are really uploaded, so the count is the only thing left to refuse. Taking
    // one away brings the form to the limit of eight, and it is accepted.
    for (int i = 0; i < 9; ++i) {
        auto key = attach_upload(*admin, "f.txt", "x");
        nine.push_back(json::object{{"attachmentType", "local"}, {"name", "f.txt"}, {"key", key}});
    }
    auto body = form("Many", to);
    body["attachments"] = nine;
    auto reply = save(*admin, body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json()["error"], "At most 8 files can be attached");
    nine.pop_back();
    body["attachments"] = nine;
    EXPECT_EQ(save(*admin, body).status, 200);

    // In turn: a key of another kind of file, one that climbs out of its folder, one with too many
    // dots, and a well-formed one under which nothing was uploaded.
    for (const char* key : {"documents/1-plan.pdf", "mail-attachments/../x.txt",
                            "mail-attachments/a.b.c", "mail-attachments/missing.txt"}) {
        body["attachments"] =
            json::array{json::object{{"attachmentType", "local"}, {"name", "x"}, {"key", key}}};
        EXPECT_EQ(save(*admin, body).status, 400) << key;
    }
    // One byte over 8 MiB (8,388,609 bytes). The upload itself is accepted; the limit on
    // attachments applies when the mail is saved.
    auto big = attach_upload(*admin, "big.txt", std::string(8 * 1024 * 1024 + 1, 'b'));
    body["attachments"] =
        json::array{json::object{{"attachmentType", "local"}, {"name", "big"}, {"key", big}}};
    reply = save(*admin, body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json()["error"], "Attachments may be at most 8 MB each");
}

// Covers images pasted into a mail's text: what is accepted, the two size limits, and that an
// image can be read by the people who can read the mail showing it.
TEST_F(MailApi, PastedImagesArePicturesOfAtMostFiveMegabytesSeenWithTheirMail) {
    // The file name is the same in each request and always ends in .png, so the outcomes below can
    // differ only through the declared type, the bytes or the caller.
    auto post_image = [&](testing::Client& client, const std::string& type,
                          const std::string& bytes) {
        std::string boundary = "----mail-image";
        std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; "
                           "filename=\"pasted.png\"\r\nContent-Type: " +
                           type + "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
        return client.request(
            "POST",
            "/api/mail/images?projectId=" + ids.riverside + "&organisationId=" + ids.harbour, body,
            {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    };
    auto png = documents::test::black_png(4, 4);
    auto stored = post_image(*admin, "image/png", png);
    ASSERT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(stored.json()["name"], "pasted.png");
    auto url = text(stored.json()["url"]);
    // The address belongs to the attachment read route, so a pasted image gets the same access
    // check as an attached file.
    ASSERT_TRUE(url.starts_with("/api/files/mail-attachments/")) << url;

    EXPECT_EQ(post_image(*admin, "text/html", "<script>alert(1)</script>").status, 400);
    // One byte over 5 MiB still fits the limit on the request, so the image's own rule answers,
    // with 400 and a message.
    auto oversized = post_image(*admin, "image/png", std::string(5 * 1024 * 1024 + 1, 'x'));
    EXPECT_EQ(oversized.status, 400);
    EXPECT_EQ(oversized.json()["error"], "Images may be at most 5 MB");
    // At 70 KiB over, the request as a whole is too large and is refused with 413. The request
    // limit therefore lies between these two sizes, leaving some room for the multipart framing.
    EXPECT_EQ(post_image(*admin, "image/png", std::string(5 * 1024 * 1024 + 70 * 1024, 'x')).status,
              413);
    auto norights = signed_in("norights@ostrel.test");
    EXPECT_EQ(post_image(norights, "image/png", png).status, 403);

    auto guest = signed_in("guest@ostrel.test");
    // Until a mail shows the image, the guest cannot read it even with its exact address.
    EXPECT_EQ(guest.get(url).status, 404);
    auto body = form("Crack in slab", {json::string(members["guest@ostrel.test"])});
    // The image is named only by the link in the text and not listed under attachments; that link
    // alone must open it to the recipient.
    body["body"] = "<p>See</p><img src=\"" + url + "\" alt=\"pasted.png\">";
    sent(*admin, body);
    auto read = guest.get(url);
    EXPECT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(read.body, png);
}

// Sending a registered document in a mail is what issues it. The test checks the effects in turn:
// the guest can open it, it can no longer be deleted, and the register of transmittals lists it.
TEST_F(MailApi, ATransmittalIssuesTheRevision) {
    auto drawing = create("A-101.pdf", documents::test::labelled_pdf({"A-101"}),
                          {{"registered", 1}, {"documentNumber", "A-101"}, {"title", "Plan"}});
    auto guest = signed_in("guest@ostrel.test");
    EXPECT_EQ(guest.get("/api/documents/" + drawing).status, 404) << "not issued yet";

    // The register's hand-off fills the composer with the document.
    auto page = create_page(*admin, "?documents=" + drawing + ",unknown");
    auto attachments = page["form"].as_object().at("data").as_object().at("attachments");
    ASSERT_EQ(attachments.as_array().size(), 1u);
    auto body = form("Issue of A-101", {json::string(members["guest@ostrel.test"])});
    body["mailType"] = types["Transmittal"];
    // The attachments go back exactly as the composer supplied them, which checks that its output
    // is valid input for a send.
    body["attachments"] = attachments;
    auto mail = sent(*admin, body);

    auto row = documents::test::by_id(register_page(*admin)["data"].as_array(), drawing);
    EXPECT_EQ(row["hasMail"], true);
    EXPECT_EQ(guest.get("/api/documents/" + drawing).status, 200);
    // Even the admin who created the document is refused now, because a mail refers to it.
    auto removed = admin->del("/api/documents/" + drawing);
    EXPECT_EQ(removed.status, 409) << removed.body;
    auto zip = guest.get("/api/files/mail-attachments/download-documents/" + mail);
    ASSERT_EQ(zip.status, 200) << zip.body;
    EXPECT_EQ(zip.body.substr(0, 2), "PK");
    EXPECT_NE(zip.body.find("A-101.pdf"), std::string::npos);
    auto shown = admin->get(mail_path(mail)).json()["attachments"].as_array();
    ASSERT_EQ(shown.size(), 1u);
    // The mail keeps a reference to the document, and the id below shows that it points at the
    // registered one rather than at a copy.
    EXPECT_EQ(shown[0].as_object().at("referenceType"), "document-reference");
    EXPECT_EQ(text(shown[0].as_object().at("referenceId")), drawing);

    // The register of transmittals shows it in the guest's organisation's matrix, and the
    // type filter narrows it.
    auto register_of = [&](testing::Client& client, const std::string& query) {
        auto reply = client.get("/api/project/" + ids.harbour + "/" + ids.riverside +
                                "/documents/transmittals" + query);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json();
    };
    auto matrix = register_of(guest, "");
    // The request names no organisation, so the reader's own one is selected.
    EXPECT_EQ(text(matrix["selectedOrganisationId"]), ids.kestrel);
    EXPECT_EQ(matrix["mailNumbers"], (json::array{"HBR-TRN-001"}));
    auto rows = matrix["transmittals"].as_array();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].as_object().at("documentNumber"), "A-101");
    // Each row of the matrix is a document, and its revisions are keyed by the number of the mail
    // that carried them. This cell therefore says which document HBR-TRN-001 issued.
    EXPECT_EQ(text(rows[0]
                       .as_object()
                       .at("revisions")
                       .as_object()
                       .at("HBR-TRN-001")
                       .as_object()
                       .at("documentId")),
              drawing);
    // The only mail that issued anything is a transmittal, so filtering by the RFI type must leave
    // no rows.
    EXPECT_TRUE(register_of(*admin, "?organisation=" + ids.kestrel +
                                        "&mailTypes=" + types["RFI"])["transmittals"]
                    .as_array()
                    .empty());
}

// One mail and its reply are followed through the composer's prefilled form, the thread view, and
// the changes made to the first mail's status and response.
TEST_F(MailApi, RepliesThreadAndStatusChangesKeepTheirHistory) {
    auto guest = signed_in("guest@ostrel.test");
    auto first = sent(*admin, form("Footing depth", {json::string(members["guest@ostrel.test"])}));

    auto reply_page = create_page(guest, "?reply=" + first);
    auto data = reply_page["form"].as_object().at("data").as_object();
    EXPECT_EQ(data.at("subject"), "RE: Footing depth");
    // The first sender is filled in as the recipient, in the same "email|membership id" form that
    // a send expects.
    EXPECT_EQ(data.at("to").as_array(), json::array{json::string(members["admin@ostrel.test"])});
    EXPECT_EQ(reply_page["mailTrail"].as_array().size(), 1u);
    auto answer = form(text(data.at("subject")), data.at("to").as_array());
    // The parent's id is what ties the reply to the thread; the RE: in the subject plays no part
    // in it.
    answer["parentId"] = first;
    auto second = sent(guest, answer);

    auto page = admin->get(mail_path(second)).json();
    auto thread = page["mailThread"].as_array();
    // The page of the reply shows the thread from its root: the first mail on top and the reply
    // below it at level 1.
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_EQ(text(thread[0].as_object().at("id")), first);
    auto children = thread[0].as_object().at("children").as_array();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(text(children[0].as_object().at("id")), second);
    EXPECT_EQ(children[0].as_object().at("level"), 1);
    ASSERT_EQ(page["parentMailItems"].as_array().size(), 1u);

    // Status and response through the page's own address, outside /api/.
    ASSERT_EQ(patch(guest, first, {{"status", statuses["Closed"]}}).status, 200);
    // A null takes the status away. It is recorded as a change of its own, which the history below
    // shows as "N/A".
    ASSERT_EQ(patch(*admin, first, {{"status", nullptr}}).status, 200);
    auto responses = page["mailResponses"].as_array();
    ASSERT_FALSE(responses.empty());
    auto set = patch(guest, first,
                     {{"response", responses[0].as_object().at("id")},
                      {"responseDate", "2026-03-05T00:00:00.000Z"}});
    ASSERT_EQ(set.status, 200) << set.body;
    // Neither this refused change nor the next may leave a trace; the history further down still
    // has just the two real status changes.
    EXPECT_EQ(patch(guest, first, {{"responseDate", "5 March"}}).status, 400);
    EXPECT_EQ(patch(guest, first, {{"status", "not-a-status"}}).status, 400);
    auto item = admin->get(mail_path(first)).json()["mailItem"].as_object();
    EXPECT_EQ(item.at("responseDate"), "2026-03-05") << "the calendar day, not a time";

    auto history =
        guest.get("/" + ids.harbour + "/" + ids.riverside + "/mail/" + first + "/status-history");
    ASSERT_EQ(history.status, 200) << history.body;
    auto changes = history.json()["statusChanges"].as_array();
    ASSERT_EQ(changes.size(), 2u);
    // The newest change comes first: index 0 is the admin's clearing and index 1 the guest's
    // closing before it.
    EXPECT_EQ(changes[1].as_object().at("statusName"), "Closed");
    EXPECT_EQ(changes[1].as_object().at("user").as_object().at("email"), "guest@ostrel.test");
    EXPECT_EQ(changes[0].as_object().at("statusName"), "N/A");

    // A member without mail rights changes nothing.
    auto norights = signed_in("norights@ostrel.test");
    EXPECT_EQ(patch(norights, first, {{"status", statuses["Open"]}}).status, 403);
}

// Three documents are set up: revisions A and B of one number in this project, and one in another
// project. The composer should offer the current revision, list both under all documents, and
// leave out the third.
TEST_F(MailApi, SelectDocumentListsOnlyWhatTheCallerSeesOfThisProject) {
    auto first = create(
        "A-201-A.pdf", documents::test::labelled_pdf({"A-201"}),
        {{"registered", 1}, {"documentNumber", "A-201"}, {"title", "Section"}, {"revision", "A"}});
    auto second = create(
        "A-201-B.pdf", documents::test::labelled_pdf({"A-201"}),
        {{"registered", 1}, {"documentNumber", "A-201"}, {"title", "Section"}, {"revision", "B"}});
    auto elsewhere = create("N-1.pdf", documents::test::labelled_pdf({"N-1"}),
                            {{"registered", 1}, {"documentNumber", "N-1"}, {"title", "Depot"}},
                            "application/pdf", ids.northgate);
    auto ids_of = [](const json::value& rows) {
        std::set<std::string> out;
        for (const auto& row : rows.as_array()) {
            out.insert(text(row.as_object().at("id")));
        }
        return out;
    };

    auto page = create_page(*admin);
    EXPECT_EQ(ids_of(page["documents"]), std::set<std::string>{second}) << "current revisions";
    EXPECT_EQ(ids_of(page["allDocuments"]), (std::set<std::string>{first, second}));
    auto row = documents::test::by_id(page["documents"].as_array(), second);
    EXPECT_EQ(row["documentNumber"], "A-201");
    EXPECT_EQ(row["hasMail"], false);
    EXPECT_EQ(documents::test::by_id(page["allDocuments"].as_array(), first)["isOlderRevision"],
              true);
    // The history is keyed by document number, so both revisions are found under A-201.
    EXPECT_EQ(page["revisionHistory"].as_object().at("A-201").as_array().size(), 2u);
    for (const auto& list : {page["documents"], page["allDocuments"]}) {
        EXPECT_FALSE(ids_of(list).contains(elsewhere)) << "another project's document";
    }

    // The guest's organisation sees a revision only once it has been sent in mail.
    auto guest = signed_in("guest@ostrel.test");
    EXPECT_TRUE(ids_of(create_page(guest)["allDocuments"]).empty());
    auto body = form("Issue of A-201", {json::string(members["guest@ostrel.test"])});
    // The reference names the id of revision B, so only that revision is issued and not the
    // document number as a whole.
    body["attachments"] = json::array{json::object{{"attachmentType", "document-reference"},
                                                   {"name", "Document: Section (A-201)"},
                                                   {"referenceDocumentId", second}}};
    sent(*admin, body);
    auto seen = create_page(guest);
    // Revision A stays hidden from the guest although it shares its number with the issued one.
    EXPECT_EQ(ids_of(seen["allDocuments"]), std::set<std::string>{second});
    EXPECT_EQ(documents::test::by_id(seen["documents"].as_array(), second)["hasMail"], true);
}

// Each possible owner of a template gets one row, written directly to the database, so that the
// lists show which owners count for the admin and which for the guest.
TEST_F(MailApi, TemplatesAndSignaturesComeFromTheProjectsOwnersAndTheCaller) {
    auto db = database();
    auto user_id = [&](const std::string& email) {
        return db->first("SELECT id FROM users WHERE email = $1", {email})->text(0);
    };
    auto admin_id = user_id("admin@ostrel.test");
    auto guest_id = user_id("guest@ostrel.test");
    struct Row {
        const char* name;
        db::Value organisation, project, user;
    };
    // Each name starts with "T " so that the filter below can tell these rows from other templates
    // on the page.
    const Row rows[] = {
        {"T organisation", ids.harbour, {}, {}},
        {"T this project", ids.harbour, ids.riverside, {}},
        {"T other project", ids.harbour, ids.northgate, {}},
        {"T other organisation", ids.kestrel, {}, {}},
        {"T admin's own", {}, {}, admin_id},
        {"T guest's own", {}, {}, guest_id},
    };
    int n = 0;
    for (const auto& r : rows) {
        // Values in braces are evaluated from left to right, so n has already been raised when the
        // last one tests it. The second row, the project's own template, is thus the one limited
        // to RFI; the others get null.
        db->query("INSERT INTO mail_text_templates (id, organisation_id, project_id, user_id, "
                  "name, content, mail_type_ids, created_at) "
                  "VALUES ($1, $2, $3, $4, $5, '<p>x</p>', $6, '2026-01-01T00:00:00.000Z')",
                  {"tpl" + std::to_string(++n), r.organisation, r.project, r.user, r.name,
                   n == 2 ? db::Value("[\"" + types["RFI"] + "\"]") : db::Value()});
    }
    // Only the admin's signature is a default, and only for replies. The guest's is no default at
    // all, which the last checks rely on.
    db->query("INSERT INTO mail_signatures (id, user_id, name, content, is_default_reply, "
              "created_at) VALUES ('sig-admin-1', $1, 'S admin', '<p>Regards, A</p>', 1, "
              "'2026-01-01T00:00:00.000Z'), ('sig-guest-1', $2, 'S guest', '<p>G</p>', 0, "
              "'2026-01-01T00:00:00.000Z')",
              {admin_id, guest_id});

    auto names = [](const json::value& list, const char* prefix) {
        std::set<std::string> out;
        for (const auto& entry : list.as_array()) {
            auto name = text(entry.as_object().at("name"));
            if (name.starts_with(prefix)) {
                out.insert(name);
            }
        }
        return out;
    };
    auto page = create_page(*admin);
    // The organisation's and the project's templates are shared, while a personal one is shown to
    // its owner only.
    EXPECT_EQ(names(page["mailTextTemplates"], "T "),
              (std::set<std::string>{"T organisation", "T this project", "T admin's own"}));
    EXPECT_EQ(names(page["mailSignatures"], "S "), std::set<std::string>{"S admin"});
    for (const auto& entry : page["mailTextTemplates"].as_array()) {
        const auto& t = entry.as_object();
        if (t.at("name") == "T this project") {
            // The column holds the list as JSON text, and the page must return it as a real array.
            EXPECT_EQ(t.at("mailTypeIds"), (json::array{json::string(types["RFI"])}));
            EXPECT_EQ(text(t.at("projectId")), ids.riverside);
        } else if (t.at("name") == "T admin's own") {
            EXPECT_EQ(text(t.at("userId")), admin_id);
            EXPECT_TRUE(t.at("mailTypeIds").is_null());
        }
    }
    auto guest = signed_in("guest@ostrel.test");
    auto theirs = create_page(guest);
    // The guest belongs to another organisation, yet sees the host's templates and not those of
    // their own: the project's owner decides, not the reader's membership.
    EXPECT_EQ(names(theirs["mailTextTemplates"], "T "),
              (std::set<std::string>{"T organisation", "T this project", "T guest's own"}));
    EXPECT_EQ(names(theirs["mailSignatures"], "S "), std::set<std::string>{"S guest"});

    // The default signature of the context starts the body, in the block the composer swaps.
    auto body_of = [](json::object page) {
        return text(page["form"].as_object().at("data").as_object().at("body"));
    };
    auto mail = sent(*admin, form("Signed", {json::string(members["guest@ostrel.test"])}));
    EXPECT_EQ(body_of(create_page(*admin)), "") << "no default for new mail";
    EXPECT_EQ(body_of(create_page(*admin, "?forward=" + mail)), "");
    // The signature stands between two hidden marker paragraphs, with an empty paragraph above for
    // the answer. Their class names carry the signature's id without its hyphens: sig-admin-1
    // becomes sigadmin1.
    EXPECT_EQ(body_of(create_page(*admin, "?replyTo=" + mail)),
              "<p></p><p class=\"mail-sig-start-sigadmin1\" style=\"display:none\"></p>"
              "<p>Regards, A</p><p class=\"mail-sig-end-sigadmin1\" style=\"display:none\"></p>");
    EXPECT_EQ(body_of(create_page(guest, "?reply=" + mail)), "") << "another user's default";
}

// Four mails are placed on the edges of one Sydney day, a millisecond apart on either side, so a
// range that is off by the smallest step or uses the wrong zone returns a different set.
TEST_F(MailApi, TheInboxDateRangeTakesWholeCalendarDaysOfTheReader) {
    auto to = json::array{json::string(members["contracts@ostrel.test"])};
    // At UTC+11, 5 March runs from 13:00 UTC on the 4th to 12:59:59.999 UTC on the 5th. The middle
    // two are its first and last instants, and the outer two lie just outside.
    const std::pair<const char*, const char*> times[] = {
        {"Before", "2026-03-04T12:59:59.999Z"},
        {"Sydney morning", "2026-03-04T13:00:00.000Z"},
        {"Sydney night", "2026-03-05T12:59:59.999Z"},
        {"After", "2026-03-05T13:00:00.000Z"},
    };
    auto db = database();
    for (const auto& [subject, at] : times) {
        auto id = sent(*admin, form(subject, to));
        // Sending sets the time itself, so it is overwritten afterwards.
        db->query("UPDATE mail_items SET created_at = $2 WHERE id = $1", {id, at});
    }
    auto subjects = [&](const std::string& query) {
        auto reply =
            admin->get("/api/project/" + ids.harbour + "/" + ids.riverside + "/mail/inbox" + query);
        EXPECT_EQ(reply.status, 200) << reply.body;
        std::set<std::string> out;
        auto page = reply.json();
        for (const auto& item : page["inboxData"].as_object().at("items").as_array()) {
            auto subject = text(item.as_object().at("subject"));
            // The demo data has two mails of its own in this inbox; they are left out so that only
            // the four above are compared.
            if (subject != "Crane lift on Saturday" && subject != "RE: Crane lift on Saturday") {
                out.insert(subject);
            }
        }
        return out;
    };
    // 5 March in Sydney (UTC+11), sent as the first and last instants of that day.
    EXPECT_EQ(subjects("?dateFrom=" + http::percent_encode("2026-03-05T00:00:00.000+11:00") +
                       "&dateTo=" + http::percent_encode("2026-03-05T23:59:59.999+11:00")),
              (std::set<std::string>{"Sydney morning", "Sydney night"}));
    // The 4th in UTC takes in both 12:59:59.999 and 13:00, though these fall on two different days
    // in Sydney.
    EXPECT_EQ(subjects("?dateFrom=2026-03-04&dateTo=2026-03-04"),
              (std::set<std::string>{"Before", "Sydney morning"}))
        << "a bare day is the whole UTC day";
    // The start of the range is inclusive: the mail sent at exactly this instant is returned. The
    // next check shows the same for the end.
    EXPECT_EQ(subjects("?dateFrom=2026-03-05T12:59:59.999Z"),
              (std::set<std::string>{"Sydney night", "After"}));
    EXPECT_EQ(subjects("?dateTo=2026-03-04T12:59:59.999Z"), std::set<std::string>{"Before"});
    EXPECT_EQ(subjects("").size(), 4u);
    // The second value gives a time without a zone, which does not name one instant, and so it is
    // refused like the text that is no date.
    for (const char* bad : {"?dateFrom=5%20March", "?dateTo=2026-03-05T10:00:00",
                            "?dateFrom=2026-03-05'%20OR%201=1"}) {
        EXPECT_EQ(
            admin->get("/api/project/" + ids.harbour + "/" + ids.riverside + "/mail/inbox" + bad)
                .status,
            400)
            << bad;
    }
}

// Checks that a distribution group takes only people from its own project, and that someone
// outside that project can neither read nor delete it.
TEST_F(MailApi, GroupMembersMustTakePartInTheGroupsProject) {
    auto made = admin->post("/api/directory/distribution-groups",
                            json::object{{"name", "  Structure  "},
                                         {"projectId", ids.northgate},
                                         {"organisationId", ids.harbour}});
    ASSERT_EQ(made.status, 200) << made.body;
    auto group = made.json()["group"].as_object();
    // The name was sent with spaces around it and is stored without them.
    EXPECT_EQ(group.at("name"), "Structure");
    auto path = "/api/directory/distribution-groups/" + text(group.at("id")) + "/members";
    // The guest takes part in Riverside Tower only.
    auto outsider = split_at_bar(members["guest@ostrel.test"]);
    auto refused = admin->post(
        path, json::object{{"organisationUserIds", json::array{json::string(outsider)}}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json()["error"], "Every member must take part in this project");
    auto insider = split_at_bar(members["contracts@ostrel.test"]);
    auto added = admin->post(
        path, json::object{{"organisationUserIds", json::array{json::string(insider)}}});
    ASSERT_EQ(added.status, 200) << added.body;
    ASSERT_EQ(added.json()["addedMembers"].as_array().size(), 1u);
    // One member in all, so the refused request before it added nobody.
    EXPECT_EQ(admin->get(path).json()["members"].as_array().size(), 1u);

    // Someone outside the group's project reaches neither the group nor its members.
    auto guest = signed_in("guest@ostrel.test");
    // The test asks only that the guest does not succeed and leaves open which refusal they get.
    EXPECT_NE(guest.get(path).status, 200);
    EXPECT_NE(guest.del("/api/directory/distribution-groups/" + text(group.at("id"))).status, 200);
    // The admin still finds the group and its member, so the guest's delete had no effect whatever
    // its status was.
    EXPECT_EQ(admin->get(path).json()["members"].as_array().size(), 1u);
}

// Sends a plain mail, then one with every kind of detail, and saves a draft. It then checks that
// the inbox row carries the names, status, recipients and attachments, and that the other lists
// agree with it.
TEST_F(MailApi, ListRowsNameTheirPeopleAndListsInOrder) {
    auto key = attach_upload(*admin, "levels.txt", "RL 12.400");
    auto first = sent(*admin, form("Footing depth", {json::string(members["guest@ostrel.test"])}));
    auto body = form("Slab levels", {json::string(members["guest@ostrel.test"]),
                                     json::string(members["contracts@ostrel.test"])});
    body["cc"] = json::array{json::string(members["norights@ostrel.test"])};
    body["status"] = statuses["Open"];
    body["attachments"] = json::array{
        json::object{{"attachmentType", "mail-reference"},
                     {"name", "Mail: Footing depth"},
                     {"referenceMailId", first}},
        json::object{{"attachmentType", "local"}, {"name", "levels.txt"}, {"key", key}}};
    auto second = sent(*admin, body);
    auto draft =
        save(*admin, form("Half written", {json::string(members["guest@ostrel.test"])}), "draft");
    ASSERT_EQ(draft.status, 200) << draft.body;

    const auto lists = "/api/project/" + ids.harbour + "/" + ids.riverside + "/mail/";
    auto items = admin->get(lists + "inbox").json()["inboxData"].as_object().at("items").as_array();
    ASSERT_EQ(items.size(), 4u) << "the demo's two and these two, not the draft";
    const auto& row = items[0].as_object();
    EXPECT_EQ(text(row.at("id")), second) << "newest first";
    EXPECT_EQ(row.at("fromName"), "Alex Admin");
    EXPECT_EQ(row.at("fromEmail"), "admin@ostrel.test");
    EXPECT_EQ(row.at("fromOrganisation"), "Harbour Constructions");
    EXPECT_EQ(row.at("type"), "outbound");
    EXPECT_EQ(row.at("status").as_object().at("id"), json::value(statuses["Open"]));
    EXPECT_EQ(row.at("status").as_object().at("name"), "Open");
    // The plain mail was sent without a status, which shows as null and not as an empty object.
    EXPECT_TRUE(items[1].as_object().at("status").is_null());
    EXPECT_EQ(row.at("fromUser").as_object().at("avatarStorageKey"), nullptr);

    // To before Cc, each in the order written, named with their organisations.
    struct Expected {
        const char* email;
        const char* name;
        const char* organisation;
        const char* type;
    };
    // The order matters: the To entries as the form listed them, then the Cc.
    const Expected expected[] = {
        {"guest@ostrel.test", "Gina Guest", "Kestrel Engineering", "to"},
        {"contracts@ostrel.test", "Casey Contracts", "Harbour Constructions", "to"},
        {"norights@ostrel.test", "Nico Norights", "Harbour Constructions", "cc"}};
    const auto& recipients = row.at("recipients").as_array();
    // Stops on a different count, because the loop indexes both lists with the same number.
    ASSERT_EQ(recipients.size(), std::size(expected));
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        const auto& r = recipients[i].as_object();
        EXPECT_EQ(r.at("email"), expected[i].email) << i;
        EXPECT_EQ(r.at("name"), expected[i].name) << i;
        EXPECT_EQ(r.at("organisation"), expected[i].organisation) << i;
        EXPECT_EQ(r.at("type"), expected[i].type) << i;
        EXPECT_TRUE(r.at("dateJoined").is_string()) << "the project membership's date";
    }
    const auto& attachments = row.at("attachments").as_array();
    ASSERT_EQ(attachments.size(), 2u);
    // A reference to another mail has no content type and is marked "mail" instead. The uploaded
    // file shows the type and the nine bytes known from its upload.
    EXPECT_EQ(attachments[0].as_object().at("type"), "mail");
    EXPECT_EQ(attachments[1].as_object().at("type"), "text/plain");
    EXPECT_EQ(attachments[1].as_object().at("key"), json::value(key));
    EXPECT_EQ(attachments[1].as_object().at("size"), 9);

    // The drafts list gives the status as its name; the composer offers the sent mail only.
    auto drafts =
        admin->get(lists + "drafts").json()["draftsData"].as_object().at("items").as_array();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].as_object().at("subject"), "Half written");
    auto offered = create_page(*admin)["items"].as_array();
    // The composer offers the same rows in the same order as the inbox, and so not the draft.
    EXPECT_EQ(offered, items);

    // The screen's first read: the newest mail only, each row as the whole inbox has it.
    auto newest = admin->get(lists + "inbox?limit=1");
    ASSERT_EQ(newest.status, 200) << newest.body;
    auto inbox = newest.json()["inboxData"].as_object();
    EXPECT_EQ(inbox.at("items").as_array(), json::array{items[0]});
    // The statuses and types come with the short list too, so a first read with a limit is enough
    // to build the screen.
    EXPECT_FALSE(inbox.at("mailStatuses").as_array().empty());
    EXPECT_FALSE(inbox.at("mailTypes").as_array().empty());
    // The largest limit accepted. It is far more than there is, so the whole inbox comes back.
    EXPECT_EQ(admin->get(lists + "inbox?limit=1000").json()["inboxData"].as_object().at("items"),
              items);
    // Refused rather than adjusted: zero, a negative number, one past the maximum, trailing
    // letters, no number at all, and a value too large for 64 bits.
    for (const char* limit : {"0", "-1", "1001", "2x", "abc", "99999999999999999999"}) {
        EXPECT_EQ(admin->get(lists + "inbox?limit=" + limit).status, 400) << limit;
    }
}

} // namespace
} // namespace ostrel::mail
