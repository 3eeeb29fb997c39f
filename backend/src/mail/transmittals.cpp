// The transmittals register: which revision of which document went out in which sent mail,
// for one receiving organisation, over the mail the caller may see.
#include "mail/lists.hpp"
#include "mail/shared.hpp"

#include <map>
#include <set>

namespace ostrel::mail {

namespace {

// Splits at commas, drops empty pieces and stops at 100 ids, so a long query cannot grow the work
// without bound. "a,,b," gives "a" and "b": the gap is skipped, and after the last comma the start
// equals the size, which ends the loop.
std::vector<std::string> split_ids(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size() && out.size() < 100) {
        auto end = text.find(',', start);
        auto id = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!id.empty()) {
            out.push_back(id);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return out;
}

// Works in three steps: find the organisations that can be chosen, settle the choice and the type
// filter, then build a table with documents as rows and mail numbers as columns. Each query
// applies the viewer's visibility condition, so mail the caller may not see adds neither an
// organisation nor a cell.
http::Response transmittals(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto viewer = viewer_of(scope, project);
    auto connection = app.database->lease();
    auto& c = *connection;
    auto params = visible_params(viewer);
    const auto visible = visible_condition(1, 2, 3);

    json::array organisations;
    std::map<std::string, std::string> names;
    for (const auto& row :
         c.query("SELECT DISTINCT o.id, o.name FROM mail_items m "
                 "JOIN mail_recipients r ON r.mail_id = m.id "
                 "JOIN organisations o ON o.id = r.organisation_id WHERE m.is_draft = 0 AND " +
                     visible +
                     " AND EXISTS (SELECT 1 FROM mail_attachments a WHERE a.mail_id = m.id AND "
                     "a.kind = 'document-reference') ORDER BY o.name, o.id",
                 params)) {
        names[row.text(0)] = row.text(1);
        organisations.push_back(json::object{{"id", row.text(0)}, {"name", row.text(1)}});
    }
    auto selected = request.query_or("organisation");
    // A missing id, or one that is not in the list just built, falls back to the first
    // organisation by name. With an empty list the selection stays empty.
    if (!names.contains(selected)) {
        selected = organisations.empty()
                       ? ""
                       : std::string(organisations[0].as_object().at("id").as_string());
    }
    auto types = available(c, project.organisation_id, project.project_id, ListKind::type);
    json::array type_list;
    std::set<std::string> known_types;
    for (const auto& type : types) {
        known_types.insert(type.id);
        type_list.push_back(json::object{{"id", type.id}, {"name", type.name}});
    }
    json::array chosen;
    std::set<std::string> chosen_types;
    for (const auto& id : split_ids(request.query_or("mailTypes"))) {
        // Ids the project does not offer are dropped, and repeats are caught by the set while the
        // first mention keeps its place: "t2,t1,t2" leaves t2, then t1.
        if (known_types.contains(id) && chosen_types.insert(id).second) {
            chosen.push_back(json::string(id));
        }
    }

    json::array numbers, info;
    std::vector<std::string> order;
    struct Row {
        std::string number;
        std::string title;
        json::object revisions;
    };
    std::map<std::string, Row> rows;
    // With nobody selected, $4 would have no value, so the query is skipped and the register stays
    // empty.
    if (!selected.empty()) {
        params.emplace_back(selected);
        // The receiving organisation is tested with EXISTS rather than a join, because a mail with
        // several recipients there would otherwise return each of its documents several times.
        for (const auto& row : c.query(
                 "SELECT m.id, m.mail_number, m.created_at, m.mail_type_id, d.id, "
                 "d.document_number, d.title, d.revision FROM mail_items m "
                 "JOIN mail_attachments a ON a.mail_id = m.id AND a.kind = 'document-reference' "
                 "JOIN document_revisions d ON d.id = a.reference_id WHERE m.is_draft = 0 AND " +
                     visible +
                     " AND EXISTS (SELECT 1 FROM mail_recipients r WHERE r.mail_id = m.id AND "
                     "r.organisation_id = $4) ORDER BY m.created_at, m.id, a.position",
                 params)) {
            // An empty filter lets all types through. That is also the result when the ids asked
            // for were all unknown.
            if (!chosen_types.empty() && !chosen_types.contains(row.text(3))) {
                continue;
            }
            auto number = row.text(1);
            // Comparing with the last number alone is enough because the sort by time and id keeps
            // the rows of one mail together. A mail with three documents thus adds one column, not
            // three.
            if (order.empty() || order.back() != number) {
                order.push_back(number);
                numbers.push_back(json::string(number));
                info.push_back(json::object{
                    {"mailNumber", number}, {"mailId", row.text(0)}, {"dateCreated", row.text(2)}});
            }
            // Rows are keyed by document number, so revisions sent in different mails share one
            // row. Mails come oldest first and each overwrites the title, which leaves the one
            // from the newest. If one mail carries two revisions of a document, the later
            // attachment fills the cell.
            auto& entry = rows[row.text(5)];
            entry.number = row.text(5);
            entry.title = row.text(6);
            entry.revisions[number] =
                json::object{{"revision", row.text(7)}, {"documentId", row.text(4)}};
        }
    }
    json::array list;
    // The map yields documents in plain string order, so "A-10" comes before "A-2".
    for (auto& [number, row] : rows) {
        list.push_back(json::object{{"documentNumber", row.number},
                                    {"title", row.title},
                                    {"revisions", std::move(row.revisions)}});
    }
    // Without a selection the id is null, and names[selected] adds and returns an empty name.
    return ok({{"availableOrganisations", std::move(organisations)},
               {"selectedOrganisationId",
                selected.empty() ? json::value(nullptr) : json::value(selected)},
               {"organisationName", names[selected]},
               {"mailTypes", std::move(type_list)},
               {"selectedMailTypes", std::move(chosen)},
               {"mailNumbers", std::move(numbers)},
               {"mailNumbersInfo", std::move(info)},
               {"transmittals", std::move(list)}});
}

} // namespace

// Asks for the documents right rather than a mail right; which mail counts is still decided by the
// visibility condition in the handler.
void add_transmittal_routes(Routes& routes) {
    routes.add("GET", "/api/project/{organisationId}/{projectId}/documents/transmittals",
               in_project(path("organisationId"), path("projectId")).right("documents"),
               with(routes.app(), transmittals));
}

} // namespace ostrel::mail
