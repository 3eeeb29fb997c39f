// Shared by the documents tests: small PDFs written by hand, and a fixture that runs the real
// server with the demo data and a project whose document lists are set up.
#pragma once

#include "core/db.hpp"
#include "testing/server_process.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <zlib.h>

namespace ostrel::documents::test {

namespace json = boost::json;

// One line of text placed on a page, in points from the bottom left.
struct Text {
    int x;
    int y;
    // Kept as plain text; `tiny_pdf` does the escaping when it writes the page.
    std::string text;
};
using Page = std::vector<Text>;

// PDF strings are delimited by parentheses and use the backslash as escape, so those three
// characters each get a backslash in front: a(b) becomes a\(b\).
inline std::string pdf_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

// A valid PDF of A4 landscape pages in Helvetica, with a correct cross-reference table.
inline std::string tiny_pdf(const std::vector<Page>& pages) {
    std::vector<std::string> objects;
    std::string kids;
    // Objects 1 to 3 are the catalog, the page tree and the font, so page i is object 4 + 2i and
    // its content 5 + 2i. Two pages give "4 0 R 6 0 R ".
    for (std::size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    }
    // An object's number is its position in this vector plus one, so the order of the pushes must
    // match the numbers written into the references.
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::string content;
        for (const auto& line : pages[i]) {
            content += "BT /F1 10 Tf " + std::to_string(line.x) + " " + std::to_string(line.y) +
                       " Td (" + pdf_escaped(line.text) + ") Tj ET\n";
        }
        // The page must be pushed directly before its content, as the reference to 5 + 2i expects.
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources "
                          "<< /Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(5 + 2 * i) + " 0 R >>");
        // The length counts the content bytes only, not the "stream" line before them.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "endstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is written, so it points at the object's first byte. The header
        // line is 9 bytes long, which puts object 1 at offset 9.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    auto xref = out.size();
    // The count is one higher than the number of objects because the table starts with the free
    // entry for object 0.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        char entry[32];
        // Cross-reference entries have a fixed length of 20 bytes, hence the padding and the space
        // before the newline. Offset 9 becomes "0000000009 00000 n ".
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A page per label, each page's only text being that label.
inline std::string labelled_pdf(const std::vector<std::string>& labels) {
    std::vector<Page> pages;
    for (const auto& label : labels) {
        // The fixed position lies well inside the 842 by 595 page. An empty list of labels gives a
        // document without pages.
        pages.push_back({{100, 300, label}});
    }
    return tiny_pdf(pages);
}

// A file that starts and ends like a PDF with noise between: no object, no cross-reference.
inline std::string malformed_pdf() {
    std::string out = "%PDF-1.7\n";
    // A fixed seed makes the noise the same in every run, so a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits by definition.
    std::uint32_t state = 12345;
    for (int i = 0; i < 4000; ++i) {
        state = state * 1103515245 + 12345;
        out.push_back(static_cast<char>(state >> 24));
    }
    return out + "\n%%EOF\n";
}

// Builds one PNG chunk: length, type, data and checksum. The length covers the data alone, while
// the checksum covers type and data together, which is why the two are joined before it is
// computed.
inline std::string png_chunk(std::string_view type, std::string_view data) {
    std::string out;
    auto size = static_cast<std::uint32_t>(data.size());
    // PNG numbers are written with the highest byte first: a size of 13 comes out as 00 00 00 0d.
    for (int shift : {24, 16, 8, 0}) {
        out.push_back(static_cast<char>((size >> shift) & 0xff));
    }
    std::string body = std::string(type) + std::string(data);
    auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    out += body;
    for (int shift : {24, 16, 8, 0}) {
        out.push_back(static_cast<char>((crc >> shift) & 0xff));
    }
    return out;
}

// A black RGB picture of the given size. Its rows compress to almost nothing, so a large one
// is a small file that decodes to width × height × 3 bytes.
inline std::string black_png(std::uint32_t width, std::uint32_t height) {
    std::string header;
    for (auto value : {width, height}) {
        for (int shift : {24, 16, 8, 0}) {
            header.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    }
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after the second byte. With width and height the header comes to 13 bytes.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, no interlace
    // Zeroed so that zlib falls back on its own allocation functions.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // A width of 2 gives 7 bytes. The product is computed in `size_t`, so a large width does not
    // wrap at 32 bits. The same row is fed again for every line of the picture.
    std::string row(1 + std::size_t{width} * 3, '\0'); // filter byte, then the pixels
    std::string compressed;
    char out[65536];
    // Runs one round more than there are rows. The extra one supplies no input and only tells zlib
    // to finish the stream.
    for (std::uint32_t y = 0; y <= height; ++y) {
        bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // A completely filled buffer may mean that more output is waiting, so the call is repeated
        // until some room is left over.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", compressed) + png_chunk("IEND", "");
}

// Starts a server process of its own for each test, so what one test stores or changes in the
// database does not reach the next. The helpers act as the admin unless they take a client.
class DocumentsApi : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<testing::ServerProcess>();
        ids = server->demo();
        admin = std::make_unique<testing::Client>(server->client());
        ASSERT_EQ(admin->login("admin@ostrel.test").status, 200);
        // The document lists are set up for Riverside only; a test that works in another project
        // has to do this itself.
        for (auto kind : {"document-types", "document-statuses", "document-disciplines"}) {
            auto made = admin->post("/api/projects/" + ids.riverside + "/documents/templates/" +
                                        kind + "/defaults",
                                    json::object{{"organisationId", ids.harbour}});
            ASSERT_EQ(made.status, 200) << made.body;
        }
    }

    testing::Client signed_in(const std::string& email) {
        auto client = server->client();
        // A non-fatal check, because the fatal kind returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_EQ(client.login(email).status, 200);
        return client;
    }

    // Stores a file in the project and returns its documentId.
    std::string store(const std::string& name, const std::string& bytes,
                      const std::string& content_type = "application/pdf",
                      const std::string& project = {}) {
        std::string boundary = "----documents-test";
        std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                           "\"\r\nContent-Type: " + content_type + "\r\n\r\n" + bytes + "\r\n--" +
                           boundary + "--\r\n";
        // The counter makes each key unique, so the same file name can be stored twice: the first
        // "a.pdf" goes to documents/1-a.pdf, the next to documents/2-a.pdf. An empty `project`
        // means Riverside.
        auto target = "/api/files/storage?key=" +
                      http::percent_encode("documents/" + std::to_string(++uploads) + "-" + name) +
                      "&contentType=" + http::percent_encode(content_type) +
                      "&projectId=" + (project.empty() ? ids.riverside : project) +
                      "&organisationId=" + ids.harbour;
        auto reply = admin->request(
            "POST", target, body, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return std::string(reply.json()["documentId"].as_string());
    }

    // Stores a file and gives it a register entry; `fields` adds to the request.
    std::string create(const std::string& name, const std::string& bytes, json::object fields = {},
                       const std::string& content_type = "application/pdf",
                       const std::string& project = {}) {
        // Storing comes first because it yields the document id that the register entry is made
        // for. Unless `fields` sets `registered`, the tests treat the new entry as provisional.
        auto id = store(name, bytes, content_type, project);
        fields["documentId"] = id;
        fields["organisationId"] = ids.harbour;
        auto reply = admin->post("/api/documents/register/create", fields);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return id;
    }

    // Returns the whole documents object of the register page as `client` sees it, leaving the
    // choice of list to the test.
    json::object register_page(testing::Client& client) {
        auto reply =
            client.get("/api/project/" + ids.harbour + "/" + ids.riverside + "/documents/register");
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json()["documents"].as_object();
    }

    // Reads as the admin without checking the status, so it suits only revisions that the admin
    // may see.
    json::object form(const std::string& id) {
        return admin->get("/api/documents/" + id).json()["data"].as_object();
    }

    // The server's own database, to stand in for modules that do not exist yet (mail).
    std::unique_ptr<db::Connection> database() { return server->open_database(); }

    // Declared before `admin`, so it is destroyed after it and the client never outlives its
    // server.
    std::unique_ptr<testing::ServerProcess> server;
    testing::ServerProcess::Demo ids;
    std::unique_ptr<testing::Client> admin;
    int uploads = 0;
};

// Returns a copy of the first row with this id, or an empty object when there is none, so a later
// `at` on the result throws.
inline json::object by_id(const json::array& rows, const std::string& id) {
    for (const auto& row : rows) {
        if (row.as_object().at("id").as_string() == id) {
            return row.as_object();
        }
    }
    return {};
}

// Looks up the id of a named option in one of the project's document lists, `list` being the key
// in the reply. Names are compared exactly, and an unknown one gives an empty string.
inline std::string option_id(testing::Client& client, const std::string& organisation,
                             const std::string& project, const std::string& list,
                             const std::string& name) {
    auto reply = client.get("/api/documents/templates?organisationId=" + organisation +
                            "&projectId=" + project);
    // Held in a variable so that the loop does not run over part of a temporary that is already
    // gone.
    auto body = reply.json();
    for (const auto& entry : body[list].as_array()) {
        if (entry.as_object().at("name").as_string() == name) {
            return std::string(entry.as_object().at("id").as_string());
        }
    }
    return {};
}

} // namespace ostrel::documents::test
