// The UI's files and the server's own pages go out under the app's content security policy,
// which lets no inline or outside script run.
#include "content_security_policy.hpp"
#include "testing/server_process.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace ostrel::testing {
namespace {

// The policy's directives by name, each with its sources.
std::map<std::string, std::vector<std::string>> directives(const std::string& policy) {
    std::map<std::string, std::vector<std::string>> out;
    std::stringstream all(policy);
    std::string directive;
    while (std::getline(all, directive, ';')) {
        std::stringstream words(directive);
        std::string name, source;
        if (!(words >> name)) {
            continue;
        }
        EXPECT_FALSE(out.contains(name)) << "directive twice: " << name;
        auto& sources = out[name];
        while (words >> source) {
            sources.push_back(source);
        }
    }
    return out;
}

bool has(const std::vector<std::string>& sources, std::string_view source) {
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

class UiFolder {
  public:
    UiFolder()
        : root_(std::filesystem::temp_directory_path() /
                ("ostrel-ui-policy-" + std::to_string(::getpid()))) {
        for (const auto& [path, text] : std::map<std::string, std::string>{
                 {"index.html", "<!doctype html><script src=\"/theme.js\"></script>"},
                 {"auth.html", "<!doctype html><form></form>"},
                 {"theme.js", "document.documentElement.dataset.theme = 'light';"},
                 {"_app/immutable/entry/start.abc.js", "export const start = 1;"},
                 {"pdfjs/web/viewer.html", "<!doctype html><title>PDF viewer</title>"},
                 {"pdfjs/build/pdf.worker.min.mjs", "self.onmessage = () => {};"},
                 {"favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"}}) {
            std::filesystem::create_directories((root_ / path).parent_path());
            std::ofstream(root_ / path) << text;
        }
    }
    ~UiFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    UiFolder(const UiFolder&) = delete;
    UiFolder& operator=(const UiFolder&) = delete;
    std::string path() const { return root_.string(); }

  private:
    std::filesystem::path root_;
};

TEST(PagePolicy, UiFilesAndServerPagesCarryThePolicy) {
    UiFolder ui;
    ServerProcess server(ServerSettings{false, {}, true, {"--ui-dir", ui.path()}});
    auto client = server.client();

    struct Case {
        const char* target;
        const char* type;
    };
    const Case cases[] = {
        {"/", "text/html"},
        {"/auth.html", "text/html"},            // the sign-in page written out at build time
        {"/org-1/project-2/mail", "text/html"}, // a client route: the fallback page
        {"/theme.js", "text/javascript"},
        {"/_app/immutable/entry/start.abc.js", "text/javascript"},
        {"/pdfjs/web/viewer.html", "text/html"},
        {"/pdfjs/build/pdf.worker.min.mjs", "text/javascript"},
        {"/favicon.svg", "image/svg+xml"},
        {"/auth/signout", "text/html"}, // a page of the server's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto reply = client.get(c.target);
        ASSERT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.header("content-type").value_or("").starts_with(c.type));
        EXPECT_EQ(reply.header("content-security-policy").value_or("none"),
                  content_security_policy);
    }
    // A JSON reply is no page: nothing to add.
    EXPECT_FALSE(client.get("/api/health").header("content-security-policy").has_value());
}

TEST(PagePolicy, RunsOnlyTheAppsOwnScripts) {
    const auto policy = directives(std::string(content_security_policy));
    ASSERT_TRUE(policy.contains("script-src"));
    const auto& scripts = policy.at("script-src");
    EXPECT_TRUE(has(scripts, "'self'"));
    for (const char* loose : {"'unsafe-inline'", "'unsafe-eval'", "'unsafe-hashes'", "*",
                              "data:", "blob:", "http:", "https:"}) {
        EXPECT_FALSE(has(scripts, loose)) << loose;
    }
    // Without these, a missing script-src would fall back to default-src, and plugins,
    // a <base> element, framing by other sites and forms posting elsewhere would be open.
    EXPECT_EQ(policy.at("default-src"), std::vector<std::string>{"'self'"});
    EXPECT_EQ(policy.at("object-src"), std::vector<std::string>{"'none'"});
    EXPECT_EQ(policy.at("base-uri"), std::vector<std::string>{"'self'"});
    EXPECT_EQ(policy.at("frame-ancestors"), std::vector<std::string>{"'self'"});
    EXPECT_EQ(policy.at("form-action"), std::vector<std::string>{"'self'"});
    for (const char* name : {"worker-src", "frame-src", "connect-src"}) {
        for (const auto& source : policy.at(name)) {
            EXPECT_TRUE(source == "'self'" || source == "blob:") << name << " " << source;
        }
    }
}

} // namespace
} // namespace ostrel::testing
