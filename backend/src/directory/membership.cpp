// Adding existing people to a project or an organisation, and removing them.
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "directory/rules.hpp"
#include "directory/shared.hpp"
#include "organisations/placed_members.hpp"
#include "permissions/templates.hpp"

#include <set>

namespace ostrel::directory {

namespace {

// Goes out through ok() even when nothing was changed. The callers here pass "success" after a
// change and "info" when everyone named was already in place, so a client tells the two apart by
// type and not by status.
http::Response typed(std::string_view type, const std::string& message) {
    return ok({{"type", type}, {"message", message}});
}

// Reads a field that may be missing, one id, or an array of ids. Missing gives an empty list,
// which the callers turn into their own message; a number, null or object is refused with 400.
// Repeats are dropped and the order of first appearance is kept: ["a", "b", "a"] gives a, b.
std::vector<std::string> id_list(const json::object& fields, std::string_view name) {
    std::vector<std::string> out;
    auto it = fields.find(name);
    if (it == fields.end()) {
        return out;
    }
    if (it->value().is_string()) {
        out.emplace_back(it->value().as_string());
        return out;
    }
    if (!it->value().is_array()) {
        refuse(400, std::string(name) + " must be a list of ids");
    }
    std::set<std::string> seen;
    for (const auto& entry : it->value().as_array()) {
        if (!entry.is_string()) {
            refuse(400, std::string(name) + " must be a list of ids");
        }
        std::string id(entry.as_string());
        // insert copies the id into the set, so the original can still be moved into the list
        // afterwards.
        if (seen.insert(id).second) {
            out.push_back(std::move(id));
        }
    }
    return out;
}

// Compared after id_list has dropped repeats, so 501 entries with one repeated id still pass. The
// refusal texts below spell the number out and have to change with it.
constexpr std::size_t most_at_once = 500;

// The memberships, each of an organisation of the project, plus a template that applies there.
http::Response add_to_project(Directory& d, http::Request&, Scope& scope) {
    const auto& project = *scope.project;
    auto memberships = id_list(scope.fields, "userOrgUserIds");
    if (memberships.empty()) {
        return refused(400, "Select at least one person to add");
    }
    if (memberships.size() > most_at_once) {
        return refused(400, "Add at most 500 people at once");
    }
    auto template_id = optional_text(scope.fields, "projectPermissionTemplateId", 64);
    if (!template_id || template_id->empty()) {
        return refused(400, "Choose a permission template for the people you add");
    }
    std::optional<permissions::Template> t;
    {
        // The block limits this lease to loading the template; the inserts further down work
        // through the transaction's own connection.
        auto connection = d.app.database->lease();
        t = permissions::load_template(*connection, *template_id);
    }
    // A template that does not exist and one that does not apply in this project get the same
    // answer, so the reply does not tell that an id is in use elsewhere.
    if (!t || !permissions::applies_in_project(*t, project.organisation_id, project.project_id)) {
        return refused(404, "Template not found");
    }
    const auto& caller_id = scope.caller().user().id;
    std::size_t added = 0;
    // One transaction covers the whole batch. refuse throws out of the lambda, so a bad id ends
    // the batch by exception and not by the normal return that completes it. With three ids and
    // the second unknown, the third is never looked at and no count is reported.
    d.app.database->transaction([&](db::Connection& tx) {
        // Taken once, so everyone added by this request carries the same created_at.
        auto now = now_iso();
        for (const auto& membership : memberships) {
            // The join accepts a membership only if its organisation takes part in this project.
            // The user id comes from this row and not from the request, so a membership cannot be
            // paired with somebody else's account.
            auto row = tx.first(
                "SELECT ou.user_id FROM organisation_users ou JOIN project_organisations po "
                "ON po.organisation_id = ou.organisation_id AND po.project_id = $2 "
                "WHERE ou.id = $1",
                {membership, project.project_id});
            if (!row) {
                refuse(404, "Person not found");
            }
            // Applies only to the caller's own membership; others in the batch may be given an
            // owner template. It comes before the check for an existing place, so callers who name
            // themselves with such a template get 403 even if they are already in the project.
            if (row->text(0) == caller_id && permissions::is_owner_name(t->name)) {
                refuse(403, "You cannot give yourself an owner template");
            }
            // Looks for the person, not the membership, so each person gets one place here. If a
            // request names two memberships of one person, the first is inserted, the second finds
            // that row and is skipped, and added is 1. An existing place keeps its template.
            if (tx.first("SELECT 1 FROM project_users WHERE project_id = $1 AND user_id = $2",
                         {project.project_id, row->text(0)})) {
                continue;
            }
            tx.query(
                "INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
                "template_id, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
                {crypto::random_id(), project.project_id, row->text(0), membership, t->id, now});
            ++added;
        }
    });
    // Reached with at least one id, all of them skipped as already present. The wording follows
    // how many were asked for, since nobody was added.
    if (added == 0) {
        return typed("info", memberships.size() == 1 ? "This person is already in the project"
                                                     : "These people are already in the project");
    }
    return typed("success", count_of(added, "person", "people") + " added to the project");
}

http::Response remove_from_project(Directory& d, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto membership = request.param("organisationUserId");
    bool removed = d.app.database->transaction([&](db::Connection& tx) {
        // The delete doubles as the lookup: RETURNING yields no row if the membership has no place
        // here, and otherwise the user id, which the grants are keyed by.
        auto row = tx.first("DELETE FROM project_users WHERE project_id = $1 AND "
                            "organisation_user_id = $2 RETURNING user_id",
                            {project.project_id, membership});
        if (!row) {
            return false;
        }
        // Rights given beyond the template go with the place they were given in.
        tx.query("DELETE FROM user_permission_grants WHERE user_id = $1 AND project_id = $2",
                 {row->text(0), project.project_id});
        return true;
    });
    if (!removed) {
        return refused(404, "Person not found in this project");
    }
    return ok({{"message", "Removed from project"}});
}

// Takes the user's id, whereas remove_from_project takes the id of a membership. The membership
// row is looked up first because the later deletes need its id.
http::Response remove_from_organisation(Directory& d, http::Request& request, Scope& scope) {
    auto user_id = request.param("id");
    const auto& organisation_id = scope.organisation_id;
    // Refusals are carried out of the lambda in this variable and not thrown. Both are set before
    // the first delete, so the transaction then ends with nothing changed.
    std::optional<http::Response> refusal;
    d.app.database->transaction([&](db::Connection& tx) {
        auto row =
            tx.first("SELECT id, is_admin FROM organisation_users WHERE organisation_id = $1 AND "
                     "user_id = $2",
                     {organisation_id, user_id});
        if (!row) {
            refusal = refused(404, "Person not found in this organisation");
            return;
        }
        // The count includes the person being removed, so 1 means no administrator would remain.
        // With two administrators the removal goes ahead and leaves one. For ordinary members the
        // count is not run.
        if (row->flag(1) &&
            tx.first("SELECT COUNT(*) FROM organisation_users WHERE organisation_id = $1 AND "
                     "is_admin = 1",
                     {organisation_id})
                    ->integer(0) <= 1) {
            refusal = refused(409, "The last administrator of an organisation cannot be removed");
            return;
        }
        // Their project places through this membership go with it (project_users cascades).
        tx.query("DELETE FROM user_permission_grants WHERE user_id = $1 AND organisation_id = $2",
                 {user_id, organisation_id});
        // Must run before the membership is deleted: the subquery finds the projects through
        // project_users, and those rows disappear with the membership. Run afterwards, it would
        // match nothing and the project grants would stay behind.
        tx.query("DELETE FROM user_permission_grants WHERE user_id = $1 AND project_id IN "
                 "(SELECT project_id FROM project_users WHERE organisation_user_id = $2)",
                 {user_id, row->text(0)});
        tx.query("DELETE FROM organisation_users WHERE id = $1", {row->text(0)});
    });
    if (refusal) {
        return std::move(*refusal);
    }
    return ok({{"message", "Removed from organisation"}});
}

// Existing people the caller works with, made members without a template.
http::Response add_to_organisation(Directory& d, http::Request&, Scope& scope) {
    auto users = id_list(scope.fields, "userIds");
    // The single field goes through id_list too. Repeats are dropped within each field but not
    // across the two; an id given in both is inserted once, and its second turn is skipped as an
    // existing member.
    for (auto& one : id_list(scope.fields, "userId")) {
        users.push_back(std::move(one));
    }
    if (users.empty()) {
        return refused(400, "Select at least one person to add");
    }
    if (users.size() > most_at_once) {
        return refused(400, "Add at most 500 people at once");
    }
    const auto& organisation_id = scope.organisation_id;
    const auto& caller_id = scope.caller().user().id;
    std::size_t added = 0;
    d.app.database->transaction([&](db::Connection& tx) {
        auto now = now_iso();
        for (const auto& user_id : users) {
            // The same two ways in as in the query of organisation_candidates: a shared
            // organisation, or a place in a project that belongs to this organisation. Change both
            // together, or the page will offer people who are then refused here.
            bool known =
                shares_organisation(tx, caller_id, user_id) ||
                tx.first("SELECT 1 FROM project_users pu JOIN projects p ON p.id = pu.project_id "
                         "WHERE pu.user_id = $1 AND p.organisation_id = $2",
                         {user_id, organisation_id});
            // An id that does not exist and a person the caller has no tie to get the same answer.
            if (!known) {
                refuse(404, "Person not found");
            }
            // Existing members are left as they are, so adding an administrator again does not
            // reset is_admin to 0.
            if (tx.first("SELECT 1 FROM organisation_users WHERE organisation_id = $1 AND "
                         "user_id = $2",
                         {organisation_id, user_id})) {
                continue;
            }
            tx.query("INSERT INTO organisation_users (id, organisation_id, user_id, is_admin, "
                     "created_at) VALUES ($1, $2, $3, 0, $4)",
                     {crypto::random_id(), organisation_id, user_id, now});
            ++added;
        }
    });
    if (added == 0) {
        return typed("info", users.size() == 1 ? "This person is already a member"
                                               : "These people are already members");
    }
    return typed("success", count_of(added, "person", "people") + " added to the organisation");
}

// A membership placed by someone outside the organisation, decided by its administrators as
// they would decide it among the organisation's applications.
http::Response decide_pending(Directory& d, http::Request& request, Scope& scope, bool approve) {
    auto membership = request.param("organisationUserId");
    const auto& organisation_id = scope.organisation_id;
    auto settlement = d.app.database->transaction([&](db::Connection& tx) {
        // The organisation's row is locked before the membership is settled, so that two
        // administrators deciding at the same moment take turns and the later one gets the
        // decided_before answer.
        db::lock_row(tx, "organisations", organisation_id);
        return organisations::settle_placed_member(tx, membership, organisation_id, approve,
                                                   db::Value(), std::nullopt,
                                                   scope.caller().user().id);
    });
    // Each outcome but settled leaves with its own refusal. settlement.earlier is put at the end
    // of a sentence, so it has to read as a word that fits there.
    switch (settlement.outcome) {
    case organisations::Settlement::settled:
        break;
    case organisations::Settlement::decided_before:
        return refused(409, "This membership has already been " + settlement.earlier);
    case organisations::Settlement::unknown:
        return refused(404, "No membership awaits approval here");
    }
    return typed("success", approve ? "Membership approved" : "Membership rejected");
}

} // namespace

void add_membership_routes(Routes& routes, const std::shared_ptr<Directory>& directory) {
    // Turns a handler of three arguments into the two-argument form the routes take. Each handler
    // holds its own copy of the shared pointer, which keeps the Directory alive as long as the
    // route exists.
    auto bind = [directory](auto handler) -> ScopedHandler {
        return
            [directory, handler](http::Request& r, Scope& s) { return handler(*directory, r, s); };
    };
    // The project is named alone; the gate finds its organisation.
    const auto project = in_project(Field{}, path("projectId"));
    const auto organisation = in_organisation(path("organisationId"));
    routes.add("POST", "/api/directory/{projectId}/users/add",
               project.right("directory", {"can_add_people"}).writes(), bind(add_to_project));
    routes.add("DELETE", "/api/directory/{projectId}/users/{organisationUserId}",
               project.right("directory", {"can_remove_people"}).writes(),
               bind(remove_from_project));
    routes.add("DELETE", "/api/directory/organisations/{organisationId}/users/{id}",
               organisation.right("directory", {"can_remove_organisation_people"}).writes(),
               bind(remove_from_organisation));
    routes.add("POST", "/api/directory/organisations/{organisationId}/users/add",
               organisation.right("directory", {"can_add_organisation_people"}).writes(),
               bind(add_to_organisation));
    // Deciding who joins is the same right as adding them without approval.
    const auto decides = organisation.right("directory", {"can_add_organisation_people"}).writes();
    // Approve and reject share decide_pending and differ only in its last argument. bind passes
    // three arguments, so these two routes need lambdas of their own.
    routes.add("POST",
               "/api/directory/organisations/{organisationId}/pending/{organisationUserId}/approve",
               decides, [directory](http::Request& r, Scope& s) {
                   return decide_pending(*directory, r, s, true);
               });
    routes.add("POST",
               "/api/directory/organisations/{organisationId}/pending/{organisationUserId}/reject",
               decides, [directory](http::Request& r, Scope& s) {
                   return decide_pending(*directory, r, s, false);
               });
}

} // namespace ostrel::directory
