// Every route of the server's own table, called as no one, as each demo role and as an
// unverified account, with the caller's own ids and with another tenant's. The status must
// follow the route's declaration, and a refused call must leave the database as it was.
// A route added later is walked too: the table is read from the routes the server registers.
#include "app.hpp"
#include "core/router.hpp"
#include "documents/test_support.hpp"

#include <algorithm>
#include <set>

namespace ostrel {
namespace {

namespace json = boost::json;

struct DeclaredRoute {
    std::string method;
    std::string pattern;
    Need need;
};

// The server's table, from an App of its own on a throwaway data directory.
std::vector<DeclaredRoute> route_table() {
    auto dir = std::filesystem::temp_directory_path() /
               ("ostrel-route-table-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<DeclaredRoute> out;
    {
        Config config;
        config.command = "serve";
        config.data_dir = dir;
        App app(config);
        http::Router router;
        add_all_routes(router, app);
        for (const auto& route : router.routes()) {
            out.push_back({route.method, route.pattern, route.need});
        }
    }
    std::filesystem::remove_all(dir);
    // A call that removes a whole project or organisation, let through, takes the samples of
    // every later call with it: walk those last, whatever order the modules register in.
    std::stable_partition(out.begin(), out.end(), [](const DeclaredRoute& route) {
        return !(route.method == "DELETE" && (route.pattern == "/api/projects/delete" ||
                                              route.pattern == "/api/organisations/delete"));
    });
    return out;
}

// The demo roles as backend/README.md describes them: where each takes part and which rights
// they hold there. This is the oracle the declarations are checked against.
struct Caller {
    std::string name;
    std::string email; // "" for no session
    bool verified = true;
    std::string home; // "H" or "K": the organisation they belong to
    std::set<std::string> projects;
    // Rights: in the home organisation, and in a project (same for every project they are in).
    std::function<bool(std::string_view category, std::string_view key)> organisation_right;
    std::function<bool(std::string_view category, std::string_view key)> project_right;
};

std::vector<Caller> callers() {
    auto none = [](std::string_view, std::string_view) { return false; };
    auto all = [](std::string_view, std::string_view) { return true; };
    return {
        {"no session", "", false, "", {}, none, none},
        {"unverified", "matrix-unverified@ostrel.test", false, "", {}, none, none},
        {"norights", "norights@ostrel.test", true, "H", {"R"}, none, none},
        {"contracts",
         "contracts@ostrel.test",
         true,
         "H",
         {"R", "N"},
         none,
         [](std::string_view category, std::string_view key) {
             return category == "contracts" && (key.empty() || key == "can_manage_budget");
         }},
        {"guest",
         "guest@ostrel.test",
         true,
         "K",
         {"R"},
         all,
         [](std::string_view category, std::string_view key) {
             return category == "documents" ||
                    (category == "mail" &&
                     (key.empty() || key == "can_view_mail" || key == "can_send_mail"));
         }},
        {"admin", "admin@ostrel.test", true, "H", {"R", "N"}, all, all},
    };
}

// Which ids a call carries: the caller's own (Riverside, their organisation), or another
// tenant's (Northgate, the other organisation).
enum class Ids { own, other };

// Where a sample record lives: organisation "H" and project "R" or "N"; empty when none.
struct RecordAt {
    std::string organisation;
    std::string project;
};

bool holds(const std::vector<Right>& rights,
           const std::function<bool(std::string_view, std::string_view)>& right) {
    if (rights.empty()) {
        return true;
    }
    for (const auto& r : rights) {
        if (r.keys.empty() && right(r.category, "")) {
            return true;
        }
        for (const auto& key : r.keys) {
            if (right(r.category, key)) {
                return true;
            }
        }
    }
    return false;
}

// The rights a stored file of the samples' kind (documents, in a project) needs.
std::vector<Right> storage_rights(bool write) {
    return {{"documents", write ? std::vector<std::string>{"can_upload_documents"}
                                : std::vector<std::string>{}}};
}

// 0: the declaration lets the call through; otherwise the status it must be refused with.
int expected_refusal(const Need& need, const Caller& caller, const std::string& organisation,
                     const RecordAt& record) {
    if (caller.email.empty()) {
        return 401;
    }
    if (need.audience == Audience::verified && !caller.verified) {
        return 403;
    }
    auto in_project = [&](const RecordAt& at) { return caller.projects.count(at.project) > 0; };
    switch (need.place) {
    case Place::none:
        return 0;
    case Place::organisation: {
        bool member = organisation == caller.home;
        bool takes_part = organisation == "H" && !caller.projects.empty();
        if (!member && !(need.participants && takes_part)) {
            return 404;
        }
        return !need.rights.empty() && !(member && holds(need.rights, caller.organisation_right))
                   ? 403
                   : 0;
    }
    case Place::project:
        if (organisation != "H" || !in_project(record)) {
            return 404;
        }
        break;
    case Place::records:
        if (record.project.empty() || !in_project(record)) {
            return 404;
        }
        break;
    }
    auto rights = need.by_kind ? storage_rights(need.write) : need.rights;
    if (holds(rights, caller.project_right)) {
        return 0;
    }
    // A stored file the caller may not use is answered as missing.
    return need.by_kind && need.any_record ? 404 : 403;
}

class RightsMatrix : public documents::test::DocumentsApi {
  protected:
    struct Samples {
        std::string document, key, upload, mail;
    };

    Samples samples(const std::string& project, const std::string& tag) {
        Samples out;
        // Registered and sent: every member of the project sees it, and nothing deletes it.
        out.document =
            create(tag + ".pdf", documents::test::labelled_pdf({tag}),
                   {{"registered", 1}, {"documentNumber", "M-" + tag}}, "application/pdf", project);
        out.key = "documents/" + std::to_string(uploads) + "-" + tag + ".pdf";
        database()->query("INSERT INTO document_mail_references (document_id, mail_item_id, "
                          "mail_number, subject, sent_at) VALUES ($1, 'mail-m', 'TRN-1', 'Issue', "
                          "'2026-03-05T04:04:00.000Z')",
                          {out.document});
        auto started = admin->post("/api/files/presigned-multipart-url",
                                   json::object{{"key", "documents/upload-" + tag + ".bin"},
                                                {"fileSize", 10},
                                                {"partCount", 1},
                                                {"projectId", project},
                                                {"organisationId", ids.harbour}});
        EXPECT_EQ(started.status, 200) << started.body;
        out.upload = std::string(started.json()["uploadId"].as_string());
        // A sent mail of the host's, seen by the host's members in that project.
        out.mail = "mail-" + tag;
        database()->query(
            "INSERT INTO mail_items (id, organisation_id, project_id, thread_id, mail_number, "
            "subject, is_draft, from_organisation_id, created_at, modified_at) VALUES ($1, $2, "
            "$3, $1, $4, 'Sample', 0, $2, '2026-03-05T04:04:00.000Z', "
            "'2026-03-05T04:04:00.000Z')",
            {out.mail, ids.harbour, project, "M-" + tag});
        // Drawn in the background otherwise, the thumbnail would change rows between calls.
        auto drawn = admin->get("/api/" + ids.harbour + "/" + project + "/documents/" +
                                out.document + "/thumbnail");
        EXPECT_EQ(drawn.status, 200) << drawn.body;
        return out;
    }

    // Every row of every table, as text, to tell whether a call changed anything.
    std::string snapshot(db::Connection& connection) {
        bool postgres = connection.dialect() == db::Dialect::postgres;
        auto tables = connection.query(
            postgres ? "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                       "'public' ORDER BY 1"
                     : "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1");
        std::string out;
        for (const auto& table : tables) {
            std::vector<std::string> rows;
            for (const auto& row : connection.query("SELECT * FROM " + table.text(0))) {
                std::string line;
                for (const auto& value : row.columns) {
                    line += (value.is_null() ? "∅" : value.text()) + "|";
                }
                rows.push_back(std::move(line));
            }
            std::sort(rows.begin(), rows.end());
            out += table.text(0) + ":\n";
            for (const auto& line : rows) {
                out += line + "\n";
            }
        }
        return out;
    }
};

std::string filled(const std::string& pattern, const std::map<std::string, std::string>& values) {
    std::string out;
    for (auto segment : http::split_path(pattern)) {
        out += "/";
        if (segment.size() > 2 && segment.front() == '{') {
            auto name = std::string(segment.substr(1, segment.size() - 2));
            if (name.back() == '*') {
                name.pop_back();
            }
            auto found = values.find(name);
            out += http::percent_encode(found == values.end() ? "x" : found->second);
        } else {
            out += segment;
        }
    }
    return out;
}

TEST_F(RightsMatrix, EveryRouteFollowsItsDeclaration) {
    auto table = route_table();
    ASSERT_GT(table.size(), 10u);
    for (const auto& route : table) {
        EXPECT_TRUE(route.need.declared()) << route.method << " " << route.pattern;
    }
    const Samples own = samples(ids.riverside, "own");
    const Samples other = samples(ids.northgate, "other");
    auto connection = database();

    std::map<std::string, testing::Client> clients;
    for (const auto& caller : callers()) {
        auto client = server->client();
        if (caller.email.starts_with("matrix-")) {
            auto made =
                client.post("/api/auth/signup",
                            json::object{{"email", caller.email}, {"password", "Ostrel-demo-1!"}});
            ASSERT_EQ(made.status, 200) << made.body;
        } else if (!caller.email.empty()) {
            ASSERT_EQ(client.login(caller.email).status, 200) << caller.email;
        }
        clients.emplace(caller.name, std::move(client));
    }

    int refused_calls = 0;
    for (const auto& route : table) {
        const auto& need = route.need;
        for (const auto& caller : callers()) {
            // Open routes check their own credentials (a part URL's signature, a password);
            // signing out as a role would end the session the next calls need.
            if (need.audience == Audience::anyone && !caller.email.empty()) {
                continue;
            }
            for (auto which : {Ids::own, Ids::other}) {
                const auto& sample = which == Ids::own ? own : other;
                const auto& project = which == Ids::own ? ids.riverside : ids.northgate;
                std::string organisation_code =
                    need.place == Place::organisation
                        ? (which == Ids::own ? caller.home : (caller.home == "K" ? "H" : "K"))
                        : (which == Ids::own ? "H" : (caller.home == "K" ? "H" : "K"));
                if (need.place == Place::project && which == Ids::other) {
                    // The project of another tenant, named with its own organisation.
                    organisation_code = "H";
                }
                auto organisation = organisation_code == "K" ? ids.kestrel : ids.harbour;
                std::map<std::string, std::string> values{{"organisationId", organisation},
                                                          {"projectId", project},
                                                          {"id", sample.document},
                                                          {"documentId", sample.document},
                                                          {"key", sample.key},
                                                          {"uploadId", sample.upload},
                                                          {"rest", "missing.bin"},
                                                          {"mailId", sample.mail},
                                                          {"partNumber", "1"},
                                                          {"userId", "u"},
                                                          {"objectId", "o"},
                                                          {"name", "avatar.png"}};
                std::string query = "?";
                for (const auto& [name, value] : values) {
                    query += name + "=" + http::percent_encode(value) + "&";
                }
                json::object body;
                for (const auto& [name, value] : values) {
                    body[name] = value;
                }
                body["documentIds"] = json::array{json::value(sample.document)};
                body["rows"] = json::array{json::object{{"id", sample.document}}};

                RecordAt record{"H", which == Ids::own ? "R" : "N"};
                if (need.place == Place::records && need.records.name == "rest") {
                    record = {};
                }
                int refusal = need.audience == Audience::anyone
                                  ? 0
                                  : expected_refusal(need, caller, organisation_code, record);
                auto before = refusal ? snapshot(*connection) : std::string();
                auto target = filled(route.pattern, values) + query;
                auto reply = clients.at(caller.name)
                                 .request(route.method, target,
                                          route.method == "GET" ? "" : json::serialize(body),
                                          {{"Content-Type", "application/json"}});
                std::string what = caller.name + " " + route.method + " " + route.pattern +
                                   (which == Ids::own ? " (own ids)" : " (other ids)");
                EXPECT_LT(reply.status, 500) << what << ": " << reply.body;
                if (refusal) {
                    ++refused_calls;
                    EXPECT_EQ(reply.status, refusal) << what << ": " << reply.body;
                    EXPECT_EQ(snapshot(*connection), before) << what << " changed the database";
                } else {
                    EXPECT_NE(reply.status, 401) << what << ": " << reply.body;
                }
            }
        }
    }
    EXPECT_GT(refused_calls, 0);
}

} // namespace
} // namespace ostrel
