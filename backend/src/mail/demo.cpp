/*
 * Fills one project with sample mail by running SQL on the connection it is given. The project's
 * default lists are created first, because the type and status ids stored with the templates and
 * mails are then looked up in them by name. Text templates and signatures for the sender follow,
 * and last come two mails in which the two people write to each other. The mail loop carries the
 * thread id, parent id and level from one mail to the next. No transaction is begun or committed
 * here, so that is left to the caller.
 */
#include "mail/demo.hpp"

#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "mail/lists.hpp"
#include "mail/validation.hpp"

namespace ostrel::mail {

namespace {

// Turns the name of a list entry into its id within one project and kind. An entry that is not
// found gives an empty string rather than an error, so the names asked for here have to stay in
// step with those that create_defaults makes.
std::string entry_named(db::Connection& tx, std::string_view project, ListKind kind,
                        std::string_view name) {
    auto row = tx.first("SELECT id FROM option_entries WHERE project_id = $1 AND kind = $2 AND "
                        "name = $3",
                        {project, kind_name(kind), name});
    return row ? row->text(0) : "";
}

// Text templates at each level and two signatures of the sender, so that the composer's
// "Insert template..." and "Change signature..." have something to offer.
void seed_demo_texts(db::Connection& tx, std::string_view host, std::string_view project,
                     std::string_view user, std::string_view rfi_type) {
    // Read once, so that all the templates and signatures carry the same creation time.
    auto now = now_iso();
    struct Template {
        bool organisation;
        bool project;
        bool personal;
        const char* name;
        const char* description;
        const char* content;
        // The text of a JSON array of type ids, or empty, which is stored as null. It owns its
        // text because the one filled value is built at run time, while the other members point at
        // literals.
        std::string types;
    };
    const Template templates[] = {
        {true, false, false, "Acknowledgement", "Confirms receipt",
         "<p>We acknowledge receipt of your correspondence and will respond in due course.</p>",
         ""},
        {true, true, false, "Request for information", "Asks for a clarification by a date",
         "<p>Please provide the following information:</p><ol><li><p></p></li></ol>"
         "<p>A response is requested by the due date shown.</p>",
         "[\"" + std::string(rfi_type) + "\"]"},
        {false, false, true, "Meeting follow-up", "My notes after a site meeting",
         "<p>Thank you for your time at today's site meeting. The actions agreed were:</p>"
         "<ul><li><p></p></li></ul>",
         ""},
    };
    for (const auto& t : templates) {
        // The flags decide which owner columns are filled. The first template stores only the
        // host, the second the host and the project, and the personal one only the user, with host
        // and project left null.
        tx.query("INSERT INTO mail_text_templates (id, organisation_id, project_id, user_id, "
                 "name, description, content, mail_type_ids, created_at) "
                 "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                 {crypto::random_id(), t.personal ? db::Value() : db::Value(host),
                  t.project ? db::Value(project) : db::Value(),
                  t.personal ? db::Value(user) : db::Value(), t.name, t.description, t.content,
                  t.types.empty() ? db::Value() : db::Value(t.types), now});
    }
    const std::pair<const char*, const char*> signatures[] = {
        {"Formal", "<p>Kind regards,</p><p>Alex Admin<br>Project Administrator, Harbour "
                   "Constructions</p>"},
        {"Short", "<p>Thanks, Alex</p>"},
    };
    for (const auto& [name, content] : signatures) {
        tx.query("INSERT INTO mail_signatures (id, user_id, name, content, created_at) "
                 "VALUES ($1, $2, $3, $4, $5)",
                 {crypto::random_id(), user, name, content, now});
    }
}

} // namespace

void seed_demo_mail(db::Connection& tx, std::string_view host, std::string_view project,
                    const DemoPerson& sender, const DemoPerson& recipient) {
    // The project's own lists: the organisation's stay unset, as a new organisation's are.
    for (auto kind : {ListKind::type, ListKind::status, ListKind::response}) {
        create_defaults(tx, host, project, kind);
    }
    auto notice = entry_named(tx, project, ListKind::type, "Notice");
    auto general = entry_named(tx, project, ListKind::type, "General");
    auto open = entry_named(tx, project, ListKind::status, "Open");
    // The people are held by pointer into the caller's arguments, so an Item must not outlive the
    // call.
    struct Item {
        const DemoPerson* from;
        const DemoPerson* to;
        std::string type;
        std::string code;
        const char* subject;
        const char* body;
    };
    // Order matters: the first item becomes the root of the thread and the next is stored as its
    // reply, with sender and recipient swapped.
    const Item items[] = {
        {&sender, &recipient, notice, "NTC", "Crane lift on Saturday",
         "<p>The tower crane lifts the roof plant on Saturday from 7 am. The loading zone is "
         "closed until noon.</p>"},
        {&recipient, &sender, general, "GEN", "RE: Crane lift on Saturday",
         "<p>Noted. The deliveries are moved to Friday afternoon.</p>"},
    };
    seed_demo_texts(tx, host, project, sender.user_id,
                    entry_named(tx, project, ListKind::type, "RFI"));
    std::string thread = crypto::random_id();
    std::string parent;
    int level = 0;
    for (const auto& item : items) {
        // The root's own id doubles as the thread id, so the first mail has id and thread_id
        // equal. Later mails get a fresh id but keep the same thread.
        auto id = parent.empty() ? thread : crypto::random_id();
        auto prefix = tx.first("SELECT mail_prefix, name FROM organisations WHERE id = $1",
                               {item.from->organisation_id});
        // Takes the next number in a single statement: a new counter starts at 1, an existing one
        // goes up by one, and RETURNING hands back the result. Counters are kept per project,
        // sending organisation and type code, so NTC and GEN count separately.
        auto value = tx.scalar(
            "INSERT INTO mail_counters (project_id, organisation_id, type_code, last_value) "
            "VALUES ($1, $2, $3, 1) ON CONFLICT (project_id, organisation_id, type_code) "
            "DO UPDATE SET last_value = mail_counters.last_value + 1 RETURNING last_value",
            {project, item.from->organisation_id, item.code});
        // An organisation without a prefix of its own gets one worked out from its name. If its
        // row is not found at all, the empty name is used.
        auto number = mail_number(prefix && !prefix->text(0).empty()
                                      ? prefix->text(0)
                                      : prefix_of_name(prefix ? prefix->text(1) : ""),
                                  item.code, value);
        auto now = now_iso();
        // The last parameter is used twice, so created_at and modified_at start out equal. The
        // root has a null parent and level 0, the reply has the root's id as parent and level 1.
        tx.query("INSERT INTO mail_items (id, organisation_id, project_id, parent_id, thread_id, "
                 "level, mail_number, mail_type_id, status_id, subject, body, is_draft, "
                 "from_user_id, from_organisation_user_id, from_organisation_id, created_at, "
                 "modified_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, 0, $12, "
                 "$13, $14, $15, $15)",
                 {id, host, project, parent.empty() ? db::Value() : db::Value(parent), thread,
                  level, number, item.type, open, item.subject, item.body, item.from->user_id,
                  item.from->organisation_user_id, item.from->organisation_id, now});
        // Written after the mail because it refers to the mail's id. Each mail has exactly one
        // recipient, of kind "to" at position 1.
        tx.query("INSERT INTO mail_recipients (mail_id, kind, position, user_id, "
                 "organisation_user_id, organisation_id, email) "
                 "VALUES ($1, 'to', 1, $2, $3, $4, $5)",
                 {id, item.to->user_id, item.to->organisation_user_id, item.to->organisation_id,
                  item.to->email});
        parent = id;
        ++level;
    }
}

} // namespace ostrel::mail
