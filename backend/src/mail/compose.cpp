// Writing mail: the composer's page data, saving drafts and sending, with the numbering, the
// recipients taken from project memberships, the attachments and the notices.
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/outbox.hpp"
#include "documents/revisions.hpp"
#include "documents/scope.hpp"
#include "documents/views.hpp"
#include "mail/lists.hpp"
#include "mail/shared.hpp"
#include "mail/validation.hpp"

#include <set>

namespace ostrel::mail {

// Fills the mail composer and takes its form back. create_page reads over one leased connection
// and gathers the starting form, the lists, people, documents and the trail, whose entries come
// from mail_trail_entry, into one JSON reply. save checks the form's shape first, then opens a
// transaction in which it resolves every id, writes the mail with its recipients and attachments
// and, when sending, draws the number and queues the notices. Helpers inside it stop the request
// by throwing through refuse. The recipient and attachment shapes create_page hands out are the
// ones save reads back.
json::object mail_trail_entry(db::Connection& connection, std::string_view id);

namespace {

// Ample for a long HTML body with its custom fields; pasted images travel as addresses.
constexpr std::uint64_t form_body_limit = 2 * 1024 * 1024;
// That is 1,048,576, half of form_body_limit, so a body at its own limit leaves as much again for
// JSON escaping and the other fields.
constexpr std::size_t body_text_limit = 1024 * 1024;

// Throws instead of returning a response, so helpers several calls deep can end the request from
// inside the transaction callback. Being noreturn, it also lets callers use an optional right
// after testing it, without an else branch.
[[noreturn]] void refuse(int status, std::string_view text) {
    throw http::Refusal(fail(status, text));
}

// One resolved project member. kind is "to" or "cc" and is filled in by read_recipients; the other
// fields come from the membership's rows. organisation_user_id is what identifies a duplicate.
struct Recipient {
    std::string kind;
    std::string user_id;
    std::string organisation_user_id;
    std::string organisation_id;
    std::string email;
};

// The project member an entry names: by membership first, then by the address. The address
// stored is the membership's own, whatever the entry said.
std::optional<Recipient> project_member(db::Connection& connection, std::string_view project_id,
                                        const RecipientEntry& entry) {
    // Ends in "AND ", so each lookup adds only its own condition. Both share the column order that
    // the Recipient at the end reads by index.
    constexpr const char* base =
        "SELECT u.id, ou.id, ou.organisation_id, u.email FROM project_users pu "
        "JOIN organisation_users ou ON ou.id = pu.organisation_user_id "
        "JOIN users u ON u.id = pu.user_id WHERE pu.project_id = $1 AND ";
    std::optional<db::Row> row;
    if (!entry.organisation_user_id.empty()) {
        row = connection.first(std::string(base) + "ou.id = $2",
                               {project_id, entry.organisation_user_id});
    }
    // Reached when the entry has no membership id or when that id is not in this project, so an
    // entry with an outdated id can still be found by its address.
    if (!row && !entry.email.empty()) {
        // One address can belong to several memberships of the project, through different
        // organisations. The one added to the project first is taken.
        row = connection.first(std::string(base) + "LOWER(u.email) = LOWER($2) "
                                                   "ORDER BY pu.created_at LIMIT 1",
                               {project_id, entry.email});
    }
    if (!row) {
        return std::nullopt;
    }
    // kind stays empty here because the lookup does not know which list the entry came from.
    return Recipient{"", row->text(0), row->text(1), row->text(2), row->text(3)};
}

// Turns the form's "to" and "cc" lists into members, all of "to" before "cc" and each in the order
// given. A list that is missing or not an array counts as empty, but a single entry that cannot be
// resolved refuses the whole request.
std::vector<Recipient> read_recipients(db::Connection& connection, std::string_view project_id,
                                       const json::object& form) {
    std::vector<Recipient> out;
    std::set<std::pair<std::string, std::string>> seen;
    for (const char* kind : {"to", "cc"}) {
        auto* list = form.if_contains(kind);
        if (!list || !list->is_array()) {
            continue;
        }
        // The limit holds for each list by itself, so "to" and "cc" together may reach 1000
        // entries.
        if (list->as_array().size() > 500) {
            refuse(400, "Too many recipients");
        }
        for (const auto& value : list->as_array()) {
            if (!value.is_string() || value.as_string().size() > 400) {
                refuse(400, "Invalid recipient");
            }
            auto member =
                project_member(connection, project_id, split_recipient(value.as_string()));
            if (!member) {
                refuse(400, "Recipient " + std::string(split_recipient(value.as_string()).email) +
                                " is not a member of this project");
            }
            // Duplicates are found after resolving, so an address alone and the same address with
            // its membership id count as one person, and the second is dropped. The kind is part
            // of the key, which lets someone stand in both "to" and "cc".
            if (!seen.insert({kind, member->organisation_user_id}).second) {
                continue;
            }
            member->kind = kind;
            out.push_back(std::move(*member));
        }
    }
    return out;
}

// What is filled depends on kind. A mail reference has only reference_id, a document reference
// adds size and content type, and a local file has storage_key, size and content type. Members
// left empty are stored as NULL by save, except name.
struct Attachment {
    std::string kind;
    std::string name;
    std::string reference_id;
    std::string storage_key;
    std::string content_type;
    std::int64_t size = 0;
};

// Missing members and members that are not strings give an empty string, which lets callers try a
// second name for the same value. Text over the limit is refused, not cut.
std::string text_member(const json::object& object, std::string_view name,
                        std::size_t limit = 1000) {
    auto* value = object.if_contains(name);
    if (!value || !value->is_string()) {
        return "";
    }
    if (value->as_string().size() > limit) {
        refuse(400, std::string(name) + " is too long");
    }
    return std::string(value->as_string());
}

// A stored file the sender may attach: their own upload, or a file already attached to a mail
// they can see (a draft being sent, a forward).
bool may_attach_file(db::Connection& tx, const Viewer& viewer, std::string_view key) {
    if (tx.first("SELECT 1 FROM files WHERE storage_key = $1 AND project_id = $2 AND "
                 "uploaded_by = $3",
                 {key, viewer.project_id, viewer.user_id})) {
        return true;
    }
    // visible_params supplies $1 to $3, the numbers given to visible_condition, so the key
    // appended after them must be $4. A change in the number of those parameters has to be
    // followed in both places.
    auto params = visible_params(viewer);
    params.emplace_back(key);
    return tx
        .first("SELECT 1 FROM mail_attachments a JOIN mail_items m ON m.id = a.mail_id "
               "WHERE a.storage_key = $4 AND " +
                   visible_condition(1, 2, 3),
               params)
        .has_value();
}

// Reads the form's attachments in their order, which save stores as their position. Each entry is
// resolved against the database, and size and content type are taken from the stored rows, never
// from what the form claims. One bad entry refuses the whole request.
std::vector<Attachment> read_attachments(db::Connection& tx, const Viewer& viewer,
                                         const ProjectAccess& project, const json::object& form) {
    std::vector<Attachment> out;
    auto* list = form.if_contains("attachments");
    if (!list || !list->is_array()) {
        return out;
    }
    // Counts stored files only; references to mail and documents do not use up the limit.
    std::size_t files = 0;
    for (const auto& value : list->as_array()) {
        if (!value.is_object()) {
            refuse(400, "Invalid attachment");
        }
        const auto& item = value.as_object();
        Attachment a;
        a.kind = text_member(item, "attachmentType", 40);
        // The kind may come under either of two names, with attachmentType winning when both are
        // given.
        if (a.kind.empty()) {
            a.kind = text_member(item, "referenceType", 40);
        }
        a.name = text_member(item, "name", 500);
        if (a.kind == "mail-reference") {
            a.reference_id = text_member(item, "referenceMailId", 100);
            if (a.reference_id.empty()) {
                a.reference_id = text_member(item, "referenceId", 100);
            }
            // A reference is held to the same visibility as opening the mail, so a sender cannot
            // refer to mail they could not read.
            if (!visible_mail(tx, viewer, a.reference_id)) {
                refuse(400, "A referenced mail is not part of this project");
            }
        } else if (a.kind == "document-reference") {
            a.reference_id = text_member(item, "referenceDocumentId", 100);
            if (a.reference_id.empty()) {
                a.reference_id = text_member(item, "referenceId", 100);
            }
            // The revision has to exist, belong to the viewer's project and be visible to them.
            // Whether it has already gone out in mail is handed to that last test, since has_mail
            // is one of its inputs.
            auto revision = documents::load_revision(tx, a.reference_id);
            if (!revision || revision->project_id != viewer.project_id ||
                !documents::visible(*revision, project, documents::has_mail(tx, revision->id))) {
                refuse(400, "A referenced document is not part of this project");
            }
            a.size = revision->size;
            a.content_type = revision->content_type;
        } else {
            // Every other kind, an empty one included, is treated as a stored file, so an unknown
            // kind cannot get past the key checks.
            a.kind = "local";
            a.storage_key = text_member(item, "key", 400);
            if (a.storage_key.empty()) {
                a.storage_key = text_member(item, "storageKey", 400);
            }
            // The key's form is tested before may_attach_file, so a malformed key never reaches
            // those queries.
            if (!attachment_key_ok(a.storage_key) || !may_attach_file(tx, viewer, a.storage_key)) {
                refuse(400, "Invalid attachment key");
            }
            // may_attach_file can accept a key because of a mail it is attached to, without
            // looking at files. This lookup therefore still has to find the file's row in this
            // project, and it supplies the size and type.
            auto file = tx.first("SELECT size, content_type FROM files WHERE storage_key = $1 "
                                 "AND project_id = $2",
                                 {a.storage_key, viewer.project_id});
            if (!file) {
                refuse(400, "Invalid attachment key");
            }
            a.size = file->integer(0);
            a.content_type = file->text(1);
            if (a.size > attachment_bytes_limit) {
                refuse(400, "Attachments may be at most 8 MB each");
            }
            // The count includes the current file, so exactly attachment_limit files pass and the
            // next one is refused.
            if (++files > attachment_limit) {
                refuse(400, "At most 8 files can be attached");
            }
        }
        out.push_back(std::move(a));
    }
    return out;
}

// Builds the stored custom fields by walking the fields defined for the mail type, not the ones
// sent, so ids of another type or unknown ids are left out. Strings over 2000 and values that are
// neither string nor number are left out too, without an error. With nothing kept the result is
// "{}".
std::string custom_fields_text(db::Connection& tx, const json::object& form,
                               std::string_view type_id) {
    json::object kept;
    auto* fields = form.if_contains("customFields");
    if (fields && fields->is_object()) {
        for (const auto& row :
             tx.query("SELECT id FROM mail_custom_fields WHERE mail_type_id = $1", {type_id})) {
            auto* value = fields->as_object().if_contains(row.text(0));
            if (value && value->is_string() && value->as_string().size() <= 2000) {
                kept[row.text(0)] = value->as_string();
            } else if (value && value->is_number()) {
                // Numbers are kept as text, so 12 is stored as "12" and each kept value is a
                // string.
                kept[row.text(0)] = json::serialize(*value);
            }
        }
    }
    return json::serialize(kept);
}

// Draws the next mail number, so it must be called once for each mail sent: every call uses up a
// value. The prefix is the organisation's own, or is derived from its name when none is set.
std::string next_number(db::Connection& tx, const Viewer& viewer, std::string_view type_id) {
    auto organisation = tx.first("SELECT mail_prefix, name FROM organisations WHERE id = $1",
                                 {viewer.organisation_id});
    auto prefix = organisation && !organisation->text(0).empty()
                      ? organisation->text(0)
                      : prefix_of_name(organisation ? organisation->text(1) : "");
    // The counter is keyed by this code and not by the type's id, so types with the same code
    // share one sequence.
    auto code = type_code(tx, type_id);
    // Inserting, increasing and returning happen in one statement, which leaves no moment between
    // reading and writing for another send to get the same value. The first mail for a project,
    // organisation and code gets 1, the next gets 2.
    auto value =
        tx.scalar("INSERT INTO mail_counters (project_id, organisation_id, type_code, last_value) "
                  "VALUES ($1, $2, $3, 1) ON CONFLICT (project_id, organisation_id, type_code) "
                  "DO UPDATE SET last_value = mail_counters.last_value + 1 RETURNING last_value",
                  {viewer.project_id, viewer.organisation_id, code});
    return mail_number(prefix, code, value);
}

// Queues one notice for each address through the same transaction connection that writes the mail.
void notify(App& app, db::Connection& tx, const ProjectAccess& project,
            const std::vector<Recipient>& recipients, const std::string& mail_id,
            const std::string& number, const std::string& subject, const std::string& sender) {
    auto link = app.config.public_url + "/" + project.organisation_id + "/" + project.project_id +
                "/mail/" + mail_id;
    std::set<std::string> sent;
    for (const auto& r : recipients) {
        // Lower case is used only for comparing. Someone in both "to" and "cc" gets a single
        // notice, sent to the address as stored.
        if (!sent.insert(http::lower(r.email)).second) {
            continue;
        }
        queue_mail(tx, r.email, "[" + number + "] " + subject,
                   sender + " sent you " + number + " in " + project.name + ": " + subject +
                       "\n\nOpen it here: " + link + "\n");
    }
}

// Handles "send" and "draft" alike up to the point of writing: both go through the same checks, so
// even a draft needs a known type and a "to" recipient. The transaction returns the id and number
// the reply needs.
http::Response save(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto viewer = viewer_of(scope, project);
    auto action = request.query_or("action");
    if (action != "send" && action != "draft") {
        return fail(400, "Unknown action");
    }
    bool send = action == "send";
    const auto form = read_fields(request);
    // The form's errors are answered before any transaction is opened; the checks inside it are
    // those that need the database.
    auto errors = form_errors(form);
    if (!errors.empty()) {
        return form_failure(errors);
    }
    auto subject = field_text(form, "subject", 1000);
    auto body = field_text(form, "body", body_text_limit);
    auto type_id = field_text(form, "mailType", 100);
    auto status_id = field_text(form, "status", 100);
    auto response_id = field_text(form, "response", 100);
    auto response_date = field_text(form, "responseDate", 100);
    auto parent_id = field_text(form, "parentId", 100);
    auto draft_id = request.query_or("edit");
    // The address wins over the form when both name a draft. If neither does, a new mail is
    // created.
    if (draft_id.empty()) {
        draft_id = field_text(form, "mailId", 100);
    }
    auto sender = scope.caller().user();

    // Carries out of the transaction what the reply is built from.
    struct Saved {
        std::string id;
        std::string number;
    };
    auto saved = app.database->transaction([&](db::Connection& tx) {
        auto org = project.organisation_id;
        // The type, status and response ids come from the form, so each is checked against what
        // this project is offered before it is stored.
        if (!offered(tx, type_id, org, project.project_id, ListKind::type)) {
            refuse(400, "Unknown mail type");
        }
        // Kept for the history row written on sending. It stays empty when no status was chosen,
        // and then no such row is written.
        std::optional<std::string> status_name;
        if (!status_id.empty()) {
            status_name = offered(tx, status_id, org, project.project_id, ListKind::status);
            if (!status_name) {
                refuse(400, "Unknown mail status");
            }
        }
        if (!response_id.empty() &&
            !offered(tx, response_id, org, project.project_id, ListKind::response)) {
            refuse(400, "Unknown mail response");
        }
        auto recipients = read_recipients(tx, project.project_id, form);
        // True for an empty list as well, so a mail with only "cc" recipients and one with none
        // are both refused.
        if (std::none_of(recipients.begin(), recipients.end(),
                         [](const Recipient& r) { return r.kind == "to"; })) {
            refuse(400, "At least one recipient is required");
        }
        auto attachments = read_attachments(tx, viewer, project, form);

        std::string thread_id;
        std::int64_t level = 0;
        std::optional<std::string> parent;
        // An answer joins its parent's thread one level deeper: a parent at level 2 of a thread
        // gives level 3 in the same thread. Without a parent the level stays 0 and the mail starts
        // its own thread.
        if (!parent_id.empty()) {
            auto found = visible_mail(tx, viewer, parent_id);
            // A draft cannot be answered, even by someone who can see it.
            if (!found || found->draft) {
                refuse(400, "The mail answered is not part of this project");
            }
            parent = found->id;
            thread_id = found->thread_id;
            level = found->level + 1;
        }
        std::string id;
        if (!draft_id.empty()) {
            // An unknown id, a mail already sent, a draft of another project and another user's
            // draft all get the same 404.
            auto draft = tx.first("SELECT id FROM mail_items WHERE id = $1 AND project_id = $2 "
                                  "AND is_draft = 1 AND from_user_id = $3",
                                  {draft_id, project.project_id, viewer.user_id});
            if (!draft) {
                refuse(404, "Draft not found");
            }
            id = draft_id;
            db::lock_row(tx, "mail_items", id);
        }
        bool fresh = id.empty();
        if (fresh) {
            id = crypto::random_id();
        }
        // Has to come after the id is settled, because the first mail of a thread uses its own id
        // as the thread's id.
        if (thread_id.empty()) {
            thread_id = id;
        }
        auto now = now_iso();
        // Only sending draws a number. A draft stores an empty one, so saving or abandoning drafts
        // leaves no gaps in the sequence.
        std::string number = send ? next_number(tx, viewer, type_id) : "";
        // Both statements below share this list, so the order must match the placeholders $1 to
        // $19 in each. Optional members go in as NULL when empty, is_draft is 0 for sending and 1
        // for a draft, and the last value is the shared timestamp.
        db::Params values{
            id,
            org,
            project.project_id,
            parent,
            thread_id,
            level,
            number,
            type_id,
            status_id.empty() ? db::Value() : db::Value(status_id),
            response_id.empty() ? db::Value() : db::Value(response_id),
            response_date.empty() ? db::Value() : db::Value(day_of(response_date)),
            subject,
            body,
            custom_fields_text(tx, form, type_id),
            send ? 0 : 1,
            viewer.user_id,
            scope.caller().membership(viewer.organisation_id)
                ? db::Value(scope.caller().membership(viewer.organisation_id)->organisation_user_id)
                : db::Value(),
            viewer.organisation_id,
            now};
        if (fresh) {
            // $19 appears twice, so a new mail starts with equal creation and change times.
            tx.query("INSERT INTO mail_items (id, organisation_id, project_id, parent_id, "
                     "thread_id, level, mail_number, mail_type_id, status_id, response_id, "
                     "response_date, subject, body, custom_fields, is_draft, from_user_id, "
                     "from_organisation_user_id, from_organisation_id, created_at, modified_at) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
                     "$16, $17, $18, $19, $19)",
                     values);
        } else {
            // Sending a draft dates the mail from its sending.
            tx.query("UPDATE mail_items SET parent_id = $4, thread_id = $5, level = $6, "
                     "mail_number = $7, mail_type_id = $8, status_id = $9, response_id = $10, "
                     "response_date = $11, subject = $12, body = $13, custom_fields = $14, "
                     "is_draft = $15, from_organisation_user_id = $17, "
                     "from_organisation_id = $18, modified_at = $19, "
                     "created_at = CASE WHEN $15 = 0 THEN $19 ELSE created_at END "
                     "WHERE id = $1 AND organisation_id = $2 AND project_id = $3 AND "
                     "from_user_id = $16",
                     values);
            // The form is the complete state, so the old recipients and attachments are removed
            // and written again below. This also drops whatever the user took out since the last
            // save.
            tx.query("DELETE FROM mail_recipients WHERE mail_id = $1", {id});
            tx.query("DELETE FROM mail_attachments WHERE mail_id = $1", {id});
        }
        // Positions start at 1 and run on across the kinds: two "to" and one "cc" get 1, 2 and 3.
        // entries_of and form_attachments sort by this column to give back the original order.
        int position = 0;
        for (const auto& r : recipients) {
            tx.query("INSERT INTO mail_recipients (mail_id, kind, position, user_id, "
                     "organisation_user_id, organisation_id, email) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                     {id, r.kind, ++position, r.user_id, r.organisation_user_id, r.organisation_id,
                      r.email});
        }
        position = 0;
        for (const auto& a : attachments) {
            tx.query("INSERT INTO mail_attachments (id, mail_id, position, kind, name, "
                     "reference_id, storage_key, content_type, size) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                     {crypto::random_id(), id, ++position, a.kind, a.name,
                      a.reference_id.empty() ? db::Value() : db::Value(a.reference_id),
                      a.storage_key.empty() ? db::Value() : db::Value(a.storage_key),
                      a.content_type.empty() ? db::Value() : db::Value(a.content_type), a.size});
        }
        // Everything in this block belongs to sending only. A draft leaves no history, marks no
        // document as issued and notifies nobody.
        if (send) {
            // The opening entry of the status history, to which later changes of the status are
            // added.
            if (status_name) {
                tx.query("INSERT INTO mail_status_changes (id, mail_id, status_id, status_name, "
                         "user_id, organisation_id, created_at) "
                         "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                         {crypto::random_id(), id, status_id, *status_name, viewer.user_id,
                          viewer.organisation_id, now});
            }
            // A revision sent in mail is issued: visible across the project, never deleted.
            for (const auto& a : attachments) {
                if (a.kind != "document-reference") {
                    continue;
                }
                // The same document may be attached twice to one mail; the conflict clause then
                // keeps a single reference instead of failing the send.
                tx.query("INSERT INTO document_mail_references (document_id, mail_item_id, "
                         "mail_number, subject, from_user_id, from_organisation_id, sent_at) "
                         "VALUES ($1, $2, $3, $4, $5, $6, $7) "
                         "ON CONFLICT (document_id, mail_item_id) DO NOTHING",
                         {a.reference_id, id, number, subject, viewer.user_id,
                          viewer.organisation_id, now});
            }
            // With neither name set the joined text is a single space, and the sender's address is
            // used instead.
            auto name = sender.first_name + " " + sender.last_name;
            notify(app, tx, project, recipients, id, number, subject,
                   name == " " ? sender.email : name);
        }
        return Saved{id, number};
    });
    auto base = "/" + project.organisation_id + "/" + project.project_id + "/mail/";
    if (send) {
        return ok({{"message", "Mail " + saved.number + " sent successfully"},
                   {"mailId", saved.id},
                   {"mailNumber", saved.number},
                   {"redirectTo", base + saved.id}});
    }
    json::object reply{{"message", "Draft saved successfully"}, {"mailId", saved.id}};
    // The first save of a draft creates an id the page does not know yet, so the reply sends it to
    // the address with "edit" set. The next save then updates that draft instead of creating
    // another. When an existing draft is saved again the ids match and no redirect is given.
    if (saved.id != draft_id) {
        reply["redirectTo"] = base + "create?edit=" + saved.id;
    }
    return ok(std::move(reply));
}

// --- The composer's page data -------------------------------------------------------------

json::array people_by_organisation(db::Connection& connection, std::string_view project_id) {
    json::array out;
    std::string current;
    for (const auto& row :
         connection.query("SELECT o.id, o.name, u.id, ou.id, u.email, u.first_name, u.last_name, "
                          "u.avatar_url FROM project_users pu "
                          "JOIN organisation_users ou ON ou.id = pu.organisation_user_id "
                          "JOIN organisations o ON o.id = ou.organisation_id "
                          "JOIN users u ON u.id = pu.user_id WHERE pu.project_id = $1 "
                          "ORDER BY o.name, o.id, u.first_name, u.last_name, u.email",
                          {project_id})) {
        // The test for an empty result opens the first group whatever its id, so out.back() below
        // has a group to add to.
        if (out.empty() || current != row.text(0)) {
            current = row.text(0);
            out.push_back(json::object{{"name", row.text(1)}, {"users", json::array()}});
        }
        out.back().as_object()["users"].as_array().push_back(
            json::object{{"id", row.text(2)},
                         {"organisationUserId", row.text(3)},
                         {"email", row.text(4)},
                         {"firstName", row.text(5)},
                         {"lastName", row.text(6)},
                         {"avatarUrl", nullable(row.optional_text(7))},
                         {"avatarStorageKey", nullptr}});
    }
    return out;
}

// The member count is a subquery rather than a join, so a group without members is still listed,
// with 0.
json::array groups_summary(db::Connection& connection, std::string_view project_id) {
    json::array out;
    for (const auto& row : connection.query(
             "SELECT g.id, g.name, g.description, (SELECT COUNT(*) FROM "
             "distribution_group_members gm WHERE gm.group_id = g.id) FROM distribution_groups g "
             "WHERE g.project_id = $1 ORDER BY g.name, g.id",
             {project_id})) {
        out.push_back(json::object{{"id", row.text(0)},
                                   {"name", row.text(1)},
                                   {"description", nullable(row.optional_text(2))},
                                   {"memberCount", row.integer(3)}});
    }
    return out;
}

// Writes a mail's recipients as "email|organisationUserId", the form in which the composer sends
// them back and read_recipients takes them apart. except_user leaves one person out, which
// reply-all uses for the viewer; when empty, nobody is left out.
json::array entries_of(db::Connection& connection, std::string_view mail_id, std::string_view kind,
                       std::string_view except_user = "") {
    json::array out;
    for (const auto& row :
         connection.query("SELECT email, organisation_user_id, user_id FROM mail_recipients "
                          "WHERE mail_id = $1 AND kind = $2 ORDER BY position",
                          {mail_id, kind})) {
        if (!except_user.empty() && row.text(2) == except_user) {
            continue;
        }
        out.push_back(json::string(row.text(0) + "|" + row.text(1)));
    }
    return out;
}

// Uses the member names read_attachments looks for, so the attachments of a draft or a forwarded
// mail can come back in the form unchanged. Any kind that is not a reference is given as a stored
// file with its key.
json::array form_attachments(db::Connection& connection, std::string_view mail_id) {
    json::array out;
    for (const auto& row :
         connection.query("SELECT kind, name, reference_id, storage_key, content_type, size "
                          "FROM mail_attachments WHERE mail_id = $1 ORDER BY position",
                          {mail_id})) {
        auto kind = row.text(0);
        json::object a{{"attachmentType", kind}, {"name", row.text(1)}};
        if (kind == "mail-reference") {
            a["referenceMailId"] = row.text(2);
        } else if (kind == "document-reference") {
            a["referenceDocumentId"] = row.text(2);
            a["size"] = row.integer(5);
        } else {
            a["key"] = row.text(3);
            a["type"] = row.text(4);
            a["size"] = row.integer(5);
        }
        out.push_back(std::move(a));
    }
    return out;
}

// Gives the first query value that is not empty, so the order of the names is their precedence.
std::string first_of(const http::Request& request, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        auto value = request.query_or(name);
        if (!value.empty()) {
            return value;
        }
    }
    return "";
}

// Adds the prefix unless the subject already starts with it in any case: "re: Plan" stays as it is
// for "RE: ", while "RE: Plan" forwarded becomes "FW: RE: Plan".
std::string prefixed(std::string_view prefix, const std::string& subject) {
    if (subject.size() >= prefix.size() &&
        http::lower(subject.substr(0, prefix.size())) == http::lower(prefix)) {
        return subject;
    }
    return std::string(prefix) + subject;
}

// The text templates offered in a project: the organisation's, the project's and the caller's
// own. Which of them apply to the chosen type is the composer's choice, as the type changes.
json::array text_templates(db::Connection& connection, std::string_view organisation_id,
                           std::string_view project_id, std::string_view user_id) {
    json::array out;
    for (const auto& row : connection.query(
             "SELECT id, name, description, content, mail_type_ids, user_id, project_id, "
             "organisation_id FROM mail_text_templates WHERE user_id = $3 OR (user_id IS NULL "
             "AND organisation_id = $1 AND (project_id IS NULL OR project_id = $2)) "
             "ORDER BY name, id",
             {organisation_id, project_id, user_id})) {
        // Stays null when the column is NULL, cannot be parsed or holds something other than an
        // array. One damaged template therefore does not fail the whole page.
        json::value type_ids = nullptr;
        if (auto stored = row.optional_text(4)) {
            try {
                auto parsed = json::parse(*stored);
                if (parsed.is_array()) {
                    type_ids = std::move(parsed);
                }
            } catch (const std::exception&) {
            }
        }
        out.push_back(json::object{{"id", row.text(0)},
                                   {"name", row.text(1)},
                                   {"description", nullable(row.optional_text(2))},
                                   {"content", row.text(3)},
                                   {"mailTypeIds", std::move(type_ids)},
                                   {"userId", nullable(row.optional_text(5))},
                                   {"projectId", nullable(row.optional_text(6))},
                                   {"organisationId", nullable(row.optional_text(7))}});
    }
    return out;
}

// Lists the signatures of this user only, whichever project the composer is open in.
json::array signatures_of(db::Connection& connection, std::string_view user_id) {
    json::array out;
    for (const auto& row :
         connection.query("SELECT id, name, description, content FROM mail_signatures "
                          "WHERE user_id = $1 ORDER BY name, id",
                          {user_id})) {
        out.push_back(json::object{{"id", row.text(0)},
                                   {"name", row.text(1)},
                                   {"description", nullable(row.optional_text(2))},
                                   {"content", row.text(3)}});
    }
    return out;
}

// The body a new mail, reply or forward starts with: the user's default signature for that
// context, in the marked block the composer's "Change signature..." replaces.
std::string signed_body(db::Connection& connection, std::string_view user_id,
                        std::string_view context) {
    // The context only selects one of three fixed column names, so none of its text enters the
    // statement. Anything other than "reply" or "forward" counts as a new mail.
    auto column = context == "reply"     ? "is_default_reply"
                  : context == "forward" ? "is_default_forward"
                                         : "is_default_new";
    // Should several signatures be marked as default for the context, the lowest id wins, so the
    // choice is stable.
    auto row = connection.first(std::string("SELECT id, content FROM mail_signatures WHERE "
                                            "user_id = $1 AND ") +
                                    column + " = 1 ORDER BY id LIMIT 1",
                                {user_id});
    if (!row) {
        return "";
    }
    auto marker = row->text(0);
    // The id without its dashes goes into both class names, so the start and end markers of a
    // block match: "a1-b2" gives mail-sig-start-a1b2 and mail-sig-end-a1b2.
    std::erase(marker, '-');
    return "<p></p><p class=\"mail-sig-start-" + marker + "\" style=\"display:none\"></p>" +
           row->text(1) + "<p class=\"mail-sig-end-" + marker + "\" style=\"display:none\"></p>";
}

// The register's rows for "Select Document": what the caller sees of this project's register,
// and nothing to whoever may not read the register at all.
struct RegisterRows {
    json::value documents = json::array();
    json::value all_documents = json::array();
    json::value revision_history = json::object();
};

RegisterRows register_rows(db::Connection& connection, Scope& scope, const ProjectAccess& project) {
    RegisterRows out;
    // Tested before anything is read, because the mail right that opens the composer does not
    // cover the register.
    if (!scope.caller().may_use_category(project, "documents")) {
        return out;
    }
    std::string text;
    documents::write_register_payload(text, connection, project.organisation_id, project.project_id,
                                      project.member_organisation_id, {true, true, true, false});
    // The register is written as text, so it is parsed back here to lift out the three members the
    // page needs. They are moved, which avoids copying a large register.
    auto payload = json::parse(text).as_object();
    out.documents = std::move(payload["data"]);
    out.all_documents = std::move(payload["allDocuments"]);
    out.revision_history = std::move(payload["revisionHistory"]);
    return out;
}

// Builds the composer's page for a draft, a reply, a reply to all, a forward or a new mail. When
// the address names several, "edit" wins, then reply, reply-all and forward in that order. The
// branches only change data and trail; the lists after them are the same in every case.
http::Response create_page(App& app, http::Request& request, Scope& scope) {
    const auto& project = *scope.project;
    auto viewer = viewer_of(scope, project);
    auto connection = app.database->lease();
    auto& c = *connection;
    auto org = project.organisation_id;
    // Starts as a blank mail, so each branch sets only what differs and the form has these members
    // in every case.
    json::object data{{"mailType", request.query_or("type")},
                      {"to", json::array()},
                      {"cc", json::array()},
                      {"subject", ""},
                      {"body", ""},
                      {"isDraft", false},
                      {"customFields", json::object()},
                      {"attachments", json::array()}};
    json::array trail;
    // Follows the parent links upward, nearest mail first. Each step checks visibility again,
    // since seeing an answer does not prove the viewer may see what it answers, and the trail ends
    // at the first mail they cannot see. The limit of 1000 steps ends the walk even if the links
    // form a circle.
    auto add_trail = [&](const MailRow& from) {
        std::optional<std::string> id = from.id;
        for (int guard = 0; id && guard < 1000; ++guard) {
            auto found = visible_mail(c, viewer, *id);
            if (!found) {
                break;
            }
            trail.push_back(mail_trail_entry(c, found->id));
            id = found->parent_id;
        }
    };
    auto edit = request.query_or("edit");
    auto reply = first_of(request, {"reply", "replyTo"});
    auto reply_all = first_of(request, {"replyAll", "replyAllTo"});
    auto forward = first_of(request, {"forward", "forwardFrom"});
    // Looks a mail up by id alone, so callers must have passed the id through visible_mail first.
    // The branches read its columns by index, so the order here must not change without them.
    auto row_of = [&](const std::string& id) {
        return c.first("SELECT subject, mail_type_id, from_user_id, from_organisation_user_id, "
                       "body, status_id, response_id, response_date, custom_fields, parent_id "
                       "FROM mail_items WHERE id = $1",
                       {id});
    };
    if (!edit.empty()) {
        auto draft = visible_mail(c, viewer, edit);
        // Sent mail is not opened for editing and gets the same answer as an unknown id.
        if (!draft || !draft->draft) {
            return fail(404, "Draft not found");
        }
        auto row = row_of(draft->id);
        data["mailId"] = draft->id;
        data["isDraft"] = true;
        data["subject"] = row->text(0);
        data["mailType"] = row->text(1);
        data["body"] = row->text(4);
        data["to"] = entries_of(c, draft->id, "to");
        data["cc"] = entries_of(c, draft->id, "cc");
        data["attachments"] = form_attachments(c, draft->id);
        // Status, response and due date are added only when set, so for other drafts the members
        // are missing rather than empty.
        if (!(*row)[5].is_null()) {
            data["status"] = row->text(5);
        }
        if (!(*row)[6].is_null()) {
            data["response"] = row->text(6);
        }
        if (!(*row)[7].is_null()) {
            data["responseDate"] = row->text(7);
        }
        // If the stored text cannot be parsed, the empty object set at the start remains and the
        // draft still opens.
        try {
            data["customFields"] = json::parse(row->text(8));
        } catch (const std::exception&) {
        }
        // The parent is kept in the form even when the viewer can no longer see it; only the trail
        // is then empty.
        if (auto parent = row->optional_text(9)) {
            data["parentId"] = *parent;
            if (auto found = visible_mail(c, viewer, *parent)) {
                add_trail(*found);
            }
        }
    } else if (auto source = !reply.empty()       ? reply
                             : !reply_all.empty() ? reply_all
                                                  : forward;
               !source.empty()) {
        auto original = visible_mail(c, viewer, source);
        if (!original || original->draft) {
            return fail(404, "Mail not found");
        }
        auto row = row_of(original->id);
        data["parentId"] = original->id;
        data["mailType"] = row->text(1);
        // A forward takes the attachments along and leaves the recipients empty. A reply does the
        // opposite: it fills in recipients and leaves the attachments behind.
        if (!forward.empty() && source == forward) {
            data["subject"] = prefixed("FW: ", row->text(0));
            data["attachments"] = form_attachments(c, original->id);
        } else {
            data["subject"] = prefixed("RE: ", row->text(0));
            json::array to;
            auto sender = c.first("SELECT email FROM users WHERE id = $1", {row->text(2)});
            // The author of the original is the first recipient, except when users answer their
            // own mail.
            if (sender && row->text(2) != viewer.user_id) {
                to.push_back(json::string(sender->text(0) + "|" + row->text(3)));
            }
            // Reply-all adds the other recipients without the viewer. If A wrote to B and C with D
            // in copy and B answers all, "to" holds A and C and "cc" holds D. Should the author
            // also be among the recipients, read_recipients drops the repeat on saving.
            if (source == reply_all) {
                for (auto& entry : entries_of(c, original->id, "to", viewer.user_id)) {
                    to.push_back(entry);
                }
                data["cc"] = entries_of(c, original->id, "cc", viewer.user_id);
            }
            data["to"] = std::move(to);
        }
        // The trail begins with the mail being answered, which is also the new mail's parent, and
        // so matches what reopening the saved draft shows.
        add_trail(*original);
        data["body"] = signed_body(c, viewer.user_id,
                                   !forward.empty() && source == forward ? "forward" : "reply");
    } else {
        data["body"] = signed_body(c, viewer.user_id, "new");
    }
    // Attaches the documents named in the address, in addition to any the draft or forward already
    // brought.
    if (auto documents_query = request.query_or("documents"); !documents_query.empty()) {
        auto& attachments = data["attachments"].as_array();
        std::size_t start = 0;
        // The cap of 200 counts the attachments already present as well. A start equal to the
        // length is allowed: it is the empty piece after a trailing comma, which substr accepts.
        while (start <= documents_query.size() && attachments.size() < 200) {
            // For "a,b" the first pass takes "a" and moves start to 2; the second finds no comma,
            // takes "b" and ends the loop.
            auto end = documents_query.find(',', start);
            auto id = documents_query.substr(start, end == std::string::npos ? std::string::npos
                                                                             : end - start);
            auto revision = documents::load_revision(c, id);
            // The same conditions as in read_attachments, but here a document that fails them is
            // skipped, so one bad id does not keep the composer from opening.
            if (revision && revision->project_id == project.project_id &&
                documents::visible(*revision, project, documents::has_mail(c, revision->id))) {
                attachments.push_back(json::object{{"attachmentType", "document-reference"},
                                                   {"name", "Document: " + revision->title + " (" +
                                                                revision->document_number + ")"},
                                                   {"referenceDocumentId", revision->id},
                                                   {"size", revision->size}});
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    // The mail items offered as references are written as text: a project's whole mail is far
    // too much to build as a value tree first.
    auto rows = register_rows(c, scope, project);
    json::object page{
        {"success", true},
        {"form", json::object{{"data", std::move(data)}}},
        {"mailTypes",
         lists_json(c, available(c, org, project.project_id, ListKind::type), ListKind::type)},
        {"mailStatuses",
         lists_json(c, available(c, org, project.project_id, ListKind::status), ListKind::status)},
        {"mailResponses", lists_json(c, available(c, org, project.project_id, ListKind::response),
                                     ListKind::response)},
        {"usersByOrg", people_by_organisation(c, project.project_id)},
        {"distributionGroups", groups_summary(c, project.project_id)},
        {"documents", std::move(rows.documents)},
        {"allDocuments", std::move(rows.all_documents)},
        {"revisionHistory", std::move(rows.revision_history)},
        {"mailTextTemplates", text_templates(c, org, project.project_id, viewer.user_id)},
        {"mailSignatures", signatures_of(c, viewer.user_id)},
        {"mailTrail", std::move(trail)},
        {"hasOrgTemplates", organisation_has_entries(c, org)}};
    // Removes the closing brace of the finished object, appends "items" as text and closes it
    // again, so {"success":true} would become {"success":true,"items":...}. The comma is correct
    // only because the page object is never empty.
    auto body = json::serialize(page);
    body.pop_back();
    body += R"(,"items":)";
    // Only sent mail is offered as a reference; drafts are filtered out here.
    write_list_items(body, c, viewer, "m.is_draft = 0", {}, false);
    body += '}';
    return json_text_reply(200, std::move(body));
}

} // namespace

// people_by_organisation sits in the unnamed namespace and cannot be linked from other source
// files. This wrapper gives it a name that can, and the declaration in front of the definition
// states its signature.
json::array people_of_project(db::Connection& connection, std::string_view project_id);
json::array people_of_project(db::Connection& connection, std::string_view project_id) {
    return people_by_organisation(connection, project_id);
}

void add_compose_routes(Routes& routes) {
    auto& app = routes.app();
    routes.add("GET", "/api/project/{organisationId}/{projectId}/mail/create",
               in_project(path("organisationId"), path("projectId")).right("mail"),
               with(app, create_page));
    // The path has no organisation, so the first argument is an empty Field where the page route
    // names one. The larger body limit is set on this route alone, as it is the one that receives
    // whole mail bodies.
    routes
        .add("POST", "/api/projects/{projectId}/mail",
             in_project(Field{}, path("projectId")).right("mail", {"can_send_mail"}).writes(),
             with(app, save))
        .body_limit = form_body_limit;
}

} // namespace ostrel::mail
