/*
 * Decides what a caller may do with a document revision, in two stages. The needs built here are
 * put on routes and name the project rights, with a lookup that places revision ids in their
 * projects. Handlers then use the find functions, which load a revision, check that it is visible
 * and apply the rule for the act. They return either the revision with the caller's project access
 * or a finished refusal, so the result must be tested before use. Since the first stage admits
 * uploaders to editing and removing, a handler must not skip the second.
 */
#include "documents/scope.hpp"

#include "app.hpp"

namespace ostrel::documents {

namespace {

constexpr std::string_view category = "documents";

http::Response not_found() {
    return refuse(404, "Document not found");
}

http::Response forbidden() {
    return refuse(403, "You do not have permission to do this");
}

// The project-level rights each act needs. Editing and removing also let an uploader through:
// the rules on single revisions then keep them to their own unregistered rows.
std::vector<std::string> keys_for(Act act) {
    // Where two keys are listed, either one is enough to get past the route.
    switch (act) {
    case Act::read:
        return {};
    case Act::upload:
        return {"can_upload_documents"};
    case Act::edit:
        return {"can_edit_documents", "can_upload_documents"};
    case Act::share:
        return {"can_share_documents"};
    case Act::remove:
        return {"can_delete_documents", "can_upload_documents"};
    }
    // A value outside the enum gets a key of its own and not the empty list that reading uses.
    return {"(none)"};
}

bool own_unregistered(Access& access, const Revision& revision) {
    // Everything but "registered" counts as unregistered, so temporary rows remain in their
    // creator's hands.
    return revision.created_by == access.user().id && revision.state != "registered";
}

std::optional<http::Response> check_act(Access& access, const ProjectAccess& project,
                                        const Revision& revision, Act act) {
    // Assumes that visibility has been settled already, which is why reading and sharing have
    // nothing left to check.
    switch (act) {
    case Act::read:
    case Act::share:
        return std::nullopt;
    // No project right stands in for ownership here: even a caller with the edit right is refused
    // on another's row.
    case Act::upload:
        // Writing what was read from a file (the title block) is the uploader's step.
        return own_unregistered(access, revision) ? std::nullopt : std::optional(forbidden());
    case Act::edit:
        // The right is asked for again because the route also let in callers who hold only the
        // upload right.
        return access.may(project, category, "can_edit_documents") ||
                       own_unregistered(access, revision)
                   ? std::nullopt
                   : std::optional(forbidden());
    case Act::remove:
        return access.may(project, category, "can_delete_documents") ||
                       own_unregistered(access, revision)
                   ? std::nullopt
                   : std::optional(forbidden());
    }
    return forbidden();
}

} // namespace

bool permits(Access& access, const ProjectAccess& project, const Revision& revision, Act act) {
    // An empty result from `check_act` means no refusal. Visibility is not part of this answer, so
    // callers check it separately first.
    return !check_act(access, project, revision, act);
}

ostrel::Need project_need(Act act, Field organisation, Field project) {
    return in_project(std::move(organisation), std::move(project))
        .right(std::string(category), keys_for(act));
}

ostrel::Need project_need(Act act) {
    return project_need(act, path("organisationId"), path("projectId"));
}

ostrel::Need revision_need(Act act, Field ids) {
    // The text for an id that cannot be placed is the same as for a hidden revision, so the two
    // read alike.
    return at_records(std::move(ids), locate_revisions)
        .right(std::string(category), keys_for(act))
        .missing_as("Document not found");
}

bool visible(const Revision& revision, const ProjectAccess& viewer, bool sent) {
    // For another organisation both conditions must hold: a registered but unsent revision is
    // hidden, and so is a sent one that is not registered.
    return revision.uploader_organisation_id == viewer.member_organisation_id ||
           (revision.state == "registered" && sent);
}

http::Response refuse(int status, std::string_view text) {
    return json_reply(status, json::object{{"success", false}, {"error", text}, {"message", text}});
}

std::vector<Location> locate_revisions(db::Connection& connection,
                                       const std::vector<std::string>& ids) {
    std::vector<Location> out;
    // Unknown ids add nothing, so the result can be shorter than `ids` and its positions need not
    // match.
    for (const auto& id : ids) {
        auto row = connection.first(
            "SELECT organisation_id, project_id FROM document_revisions WHERE id = $1", {id});
        if (!row) {
            // A revision deleted before is still placed, so deleting it again can succeed.
            row = connection.first(
                "SELECT organisation_id, project_id FROM deleted_document_revisions WHERE id = $1",
                {id});
        }
        if (row) {
            out.push_back({row->text(0), row->text(1), ""});
        }
    }
    return out;
}

FoundResult find_revision(App& app, Scope& scope, std::string_view id, Act act) {
    std::optional<Revision> revision;
    bool sent = false;
    {
        // The connection is held only for these two reads; the access checks come after the block.
        auto connection = app.database->lease();
        revision = load_revision(*connection, id);
        sent = revision && has_mail(*connection, id);
    }
    const ProjectAccess* project = revision ? scope.project_of(revision->project_id) : nullptr;
    // A missing revision leaves `project` null, so the first test also keeps the second from
    // dereferencing an empty optional.
    if (!project || !visible(*revision, *project, sent)) {
        return not_found();
    }
    // Comes after the visibility check on purpose: a 403 here tells the caller that the revision
    // exists.
    if (auto refusal = check_act(scope.caller(), *project, *revision, act)) {
        return std::move(*refusal);
    }
    return Found{std::move(*revision), *project};
}

FoundResult find_revision_in_route(App& app, Scope& scope, const http::Request& request,
                                   std::string_view id_parameter, Act act) {
    auto found = find_revision(app, scope, request.param(id_parameter), act);
    if (const auto* item = std::get_if<Found>(&found)) {
        // Without this comparison, a revision the caller may see elsewhere would open under the
        // address of the wrong project.
        if (item->revision.project_id != request.param("projectId") ||
            item->revision.organisation_id != request.param("organisationId")) {
            return not_found();
        }
    }
    return found;
}

FoundListResult find_revisions(App& app, Scope& scope, Act act) {
    std::vector<Found> out;
    // All or nothing: the first refusal discards what was found so far. An empty id list gives an
    // empty result, and a repeated id gives repeated entries.
    for (const auto& id : scope.ids) {
        auto found = find_revision(app, scope, id, act);
        if (auto* refusal = std::get_if<http::Response>(&found)) {
            return std::move(*refusal);
        }
        out.push_back(std::get<Found>(std::move(found)));
    }
    return out;
}

} // namespace ostrel::documents
