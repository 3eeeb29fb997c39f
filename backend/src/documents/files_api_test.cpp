// Downloads, ZIPs, combined PDFs, page counts, thumbnails, public links and title-block
// reading, against a real server.
#include "documents/pdf.hpp"
#include "documents/test_support.hpp"

#include <fstream>
#include <zip.h>

namespace ostrel::documents::test {
namespace {

// Adds to the shared fixture a way to put reply bytes on disk, because the ZIP and PDF readers
// used below take a path and not a string.
class DocumentFilesApi : public DocumentsApi {
  protected:
    // The counter goes up before it is used, so the first file is received-1 and two replies saved
    // in one test never share a path. Binary mode keeps the bytes as sent, and the temporary
    // stream closes at the end of its statement, so the file is complete before the path is
    // returned.
    std::filesystem::path saved(const std::string& bytes, const std::string& suffix) {
        auto path = server->data_dir() / ("received-" + std::to_string(++saves) + suffix);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    int saves = 0;
};

json::array id_array(std::initializer_list<std::string> ids) {
    json::array out;
    for (const auto& id : ids) {
        out.emplace_back(id);
    }
    return out;
}

// Maps each entry's name to its unpacked bytes. An archive that cannot be opened gives an empty
// map, so the caller's comparison fails with a readable difference. Entries with equal names would
// collapse into one, so a map of three also shows that the names differ.
std::map<std::string, std::string> zip_entries(const std::filesystem::path& path) {
    std::map<std::string, std::string> out;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        // The size in the entry's stat is the unpacked one, so a single read into a buffer of that
        // length takes the whole entry.
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        out[stat.name] = bytes;
    }
    zip_close(archive);
    return out;
}

TEST_F(DocumentFilesApi, ZipHoldsEveryFileUnderItsOwnName) {
    // Two documents share a file name and differ only in their bytes. Both must survive in the
    // archive, the second with its number placed before the extension.
    auto first = create("plan.pdf", "first bytes");
    auto second = create("plan.pdf", "second bytes");
    auto sheet = create("costs.xlsx", "cells", {},
                        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    auto reply = admin->post("/api/documents/downloadzip",
                             json::object{{"documentIds", id_array({first, second, sheet})}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.header("content-disposition").value_or(""),
              "attachment; filename=\"documents.zip\"");
    auto entries = zip_entries(saved(reply.body, ".zip"));
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"plan.pdf", "first bytes"},
                                                           {"plan (2).pdf", "second bytes"},
                                                           {"costs.xlsx", "cells"}}));
    // An empty selection is refused and does not produce an empty archive.
    EXPECT_EQ(
        admin->post("/api/documents/downloadzip", json::object{{"documentIds", json::array{}}})
            .status,
        400);
}

TEST_F(DocumentFilesApi, CombinedPdfKeepsTheSelectionOrder) {
    // The two-page file is created first but asked for second, so the order C, A, B can only come
    // from the order of the ids in the request.
    auto two_pages = create("ab.pdf", labelled_pdf({"page A", "page B"}));
    auto one_page = create("c.pdf", labelled_pdf({"page C"}));
    auto word = create("notes.docx", "not a pdf", {}, "application/msword");
    auto reply = admin->post("/api/documents/combinepdfs",
                             json::object{{"documentIds", id_array({one_page, two_pages})}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.header("content-disposition").value_or(""),
              "attachment; filename=\"combined-documents.pdf\"");
    auto combined = saved(reply.body, ".pdf");
    // This must stop the test on a mismatch, because the loop below reads pages 0 to 2.
    ASSERT_EQ(pdf_page_count(combined).value_or(0), 3);
    std::vector<std::string> order;
    for (int page = 0; page < 3; ++page) {
        auto text = pdf_page_text(combined, page).value_or("");
        // Each label is six characters long, as in "page C", so the cut drops anything the text
        // extraction puts before or after it.
        order.push_back(text.substr(text.find("page"), 6));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"page C", "page A", "page B"}));

    // One PDF and one Word file: the whole request is refused, not just the Word file, and the
    // message counts only the file that is not a PDF.
    auto refused = admin->post("/api/documents/combinepdfs",
                               json::object{{"documentIds", id_array({one_page, word})}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json()["message"], "Cannot combine files: 1 file(s) are not PDFs");
}

TEST_F(DocumentFilesApi, PageCountDownloadPreviewAndThumbnail) {
    auto single = create("one.pdf", labelled_pdf({"only page"}));
    auto two = create("two.pdf", labelled_pdf({"1", "2"}));
    auto picture = create("site.png", "not really a png", {}, "image/png");
    // Asks the server again on each call and returns the data object by value. Its [] adds a null
    // for a missing key, so an absent field fails the comparison and does not throw.
    auto count = [&](const std::string& id) {
        return admin->get("/api/documents/" + id + "/pagecount").json()["data"].as_object();
    };
    EXPECT_EQ(count(single)["pageCount"], 1);
    EXPECT_EQ(count(two)["pageCount"], 2);
    EXPECT_EQ(count(two)["isPDF"], true);
    EXPECT_EQ(count(picture)["isPDF"], false);

    auto download = admin->get("/api/documents/" + single + "/download");
    EXPECT_TRUE(download.header("content-disposition").value_or("").starts_with("attachment"));
    EXPECT_TRUE(download.body.starts_with("%PDF-"));
    auto preview = admin->get("/api/documents/" + single + "/preview");
    EXPECT_TRUE(preview.header("content-disposition").value_or("").starts_with("inline"));

    // Unlike the download and preview routes, the thumbnail route carries the organisation and the
    // project in its path as well as the document id.
    auto thumbnail = admin->get("/api/" + ids.harbour + "/" + ids.riverside + "/documents/" +
                                single + "/thumbnail");
    ASSERT_EQ(thumbnail.status, 200) << thumbnail.body;
    EXPECT_EQ(thumbnail.header("content-type").value_or(""), "image/png");
    // These are the first four bytes of the PNG signature. The hex escape ends at P, which is not
    // a hex digit.
    EXPECT_TRUE(thumbnail.body.starts_with("\x89PNG"));
    EXPECT_EQ(admin
                  ->get("/api/" + ids.harbour + "/" + ids.riverside + "/documents/" + picture +
                        "/thumbnail")
                  .status,
              404)
        << "a picture that cannot be read has no thumbnail";
    // The document was created without the "registered" field, so it must stay out of the
    // register's list although its file, preview and thumbnail are all served.
    EXPECT_TRUE(by_id(register_page(*admin).at("allDocuments").as_array(), single).empty())
        << "not registered yet";
}

TEST_F(DocumentFilesApi, PublicLinksLastSevenOrThirtyDays) {
    // Registered at creation, unlike the documents in the other tests here, since links are made
    // for registered documents.
    auto id = create("shared.pdf", "%PDF-", {{"registered", 1}});
    json::object fields{{"documentIds", id_array({id})},
                        {"projectId", ids.riverside},
                        {"organisationId", ids.harbour}};
    // Both links are for the same document, so two entries in the set show that each request gets
    // a token of its own.
    std::set<std::string> tokens;
    for (int days : {7, 30}) {
        fields["expirationDays"] = days;
        auto reply = admin->post("/api/documents/public-link", fields);
        ASSERT_EQ(reply.status, 200) << reply.body;
        auto token = std::string(reply.json()["data"].as_object()["token"].as_string());
        // 32 bytes are 256 bits, and at 6 bits a character that takes 42.7, rounded up to 43
        // characters without padding.
        EXPECT_EQ(token.size(), 43u) << "32 random bytes in base64url";
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), 2u);
    // The other fields are still those that worked above, so only the number of days can cause the
    // refusal. The values cover one below, one above and one that is no number.
    for (json::value days : {json::value(1), json::value(90), json::value("week")}) {
        fields["expirationDays"] = days;
        EXPECT_EQ(admin->post("/api/documents/public-link", fields).status, 400);
    }
}

TEST_F(DocumentFilesApi, ProcessReadsTheTitleBlockAndKeepsIt) {
    // Each label and its value are separate pieces of text that share only their second number,
    // such as "DRAWING NO:" and "S-204" at 120. The reader has to pair them by position, not by
    // reading one string.
    auto pdf = tiny_pdf({{
        {60, 520, "RIVERSIDE TOWER - GENERAL ARRANGEMENT"},
        {500, 120, "DRAWING NO:"},
        {620, 120, "S-204"},
        {500, 100, "TITLE:"},
        {620, 100, "Level 2 Slab Plan"},
        {500, 80, "REV:"},
        {620, 80, "B"},
        {500, 60, "DATE:"},
        {620, 60, "13/02/2024"},
        {500, 40, "DISCIPLINE:"},
        {620, 40, "Structural"},
    }});
    auto id = create("slab.pdf", pdf);
    auto reply = admin->post("/api/documents/" + id + "/process", json::object{});
    ASSERT_EQ(reply.status, 200) << reply.body;
    auto data = reply.json()["data"].as_object();
    EXPECT_EQ(data["documentNumber"], "S-204");
    EXPECT_EQ(data["title"], "Level 2 Slab Plan");
    EXPECT_EQ(data["revision"], "B");
    // The date is printed day first and comes back year first. 13 cannot be a month, so the
    // expected result has only one reading.
    EXPECT_EQ(data["revisionDate"], "2024-02-13");
    EXPECT_EQ(data["discipline"], "Structural");
    // No label in the block names a type, so this value has to be worked out from something other
    // than a TYPE field.
    EXPECT_EQ(data["type"], "Drawing");

    // Reads the document back through its form to show that the process call itself saved the
    // values, with no separate save. The discipline was read as a name but is stored as the id of
    // the matching option.
    auto stored = form(id);
    EXPECT_EQ(stored.at("documentNumber"), "S-204");
    EXPECT_EQ(stored.at("revision"), "B");
    EXPECT_EQ(stored.at("revisionDate"), "2024-02-13");
    EXPECT_EQ(stored.at("disciplineId").as_string(),
              option_id(*admin, ids.harbour, ids.riverside, "documentDisciplines", "Structural"));

    auto word = create("notes.docx", "words", {}, "application/msword");
    EXPECT_EQ(admin->post("/api/documents/" + word + "/process", json::object{}).status, 400);
}

} // namespace
} // namespace ostrel::documents::test
