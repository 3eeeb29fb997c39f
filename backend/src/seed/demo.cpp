/*
 * Fills a database with two organisations, two projects, permission templates and four people who
 * cover different levels of access. seed_demo looks for the administrator's address and returns
 * early if it is there; otherwise it hashes the passwords, opens one transaction and does its
 * inserts through a Builder bound to that transaction. Builder methods hand back the ids they
 * generate and later calls take them as arguments, which fixes the order: organisations, projects
 * and templates, users, organisation memberships, then project memberships. Demo mail, a pending
 * application and a promotion code are added at the end of the same transaction.
 */
#include "seed/demo.hpp"

#include "accounts/passwords.hpp"
#include "app.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "mail/demo.hpp"
#include "permissions/rights.hpp"

namespace ostrel {

namespace {

// Shared by the four demo people and repeated as the default password of Client::login in the test
// client, so the two must change together.
constexpr const char* demo_password = "Ostrel-demo-1";

struct Builder {
    // Borrowed from the transaction callback, so a Builder must not be kept after that callback
    // ends.
    db::Connection& tx;
    // Read once per Builder, so the rows it stamps carry one identical created_at.
    std::string now = now_iso();

    std::string organisation(const char* name, const char* type) {
        // Making the id here, not in the database, lets it be returned without reading the row
        // back.
        auto id = crypto::random_id();
        tx.query("INSERT INTO organisations (id, name, account_type, created_at) VALUES ($1, $2, "
                 "$3, $4)",
                 {id, name, type, now});
        return id;
    }

    std::string user(const char* email, const char* first, const char* last,
                     const std::string& organisation_id, const std::string& password_hash) {
        auto id = crypto::random_id();
        // $6 is used twice: the given organisation becomes both the active and the primary one.
        // The two literal 1s mark the person as verified and past onboarding from the start.
        tx.query("INSERT INTO users (id, email, password_hash, first_name, last_name, verified, "
                 "onboarding_complete, "
                 "active_organisation_id, primary_organisation_id, created_at) "
                 "VALUES ($1, $2, $3, $4, $5, 1, 1, $6, $6, $7)",
                 {id, email, password_hash, first, last, organisation_id, now});
        return id;
    }

    // A template holding every permission of `scope` whose category is in `categories`
    // (all categories when empty), or exactly `keys` when given.
    std::string template_of(const std::string& organisation_id, const char* scope, const char* name,
                            std::vector<std::string> categories, std::vector<std::string> keys = {},
                            const std::string& project_id = {}) {
        auto id = crypto::random_id();
        // The template row goes in before its items, which carry its id. An empty project_id is
        // stored as NULL, not as empty text; no call below passes one, so the demo templates are
        // all stored that way.
        tx.query("INSERT INTO permission_templates (id, organisation_id, project_id, scope, name, "
                 "created_at) "
                 "VALUES ($1, $2, $3, $4, $5, $6)",
                 {id, organisation_id, project_id.empty() ? db::Value() : db::Value(project_id),
                  scope, name, now});
        for (const auto& permission : rights::catalogue()) {
            // `scope` is a plain pointer, so one side is wrapped in a string_view to compare the
            // text and not two addresses.
            if (std::string_view(permission.scope) != scope) {
                continue;
            }
            // An empty list matches each category, which is how the owner templates receive the
            // whole of their scope.
            bool by_category =
                categories.empty() ||
                std::ranges::find(categories, permission.category) != categories.end();
            // Once `keys` is given, `categories` is no longer consulted. For Budget Manager,
            // {"can_manage_budget"} admits just the project permissions of that name, and
            // "contracts" adds nothing.
            bool wanted =
                keys.empty() ? by_category : std::ranges::find(keys, permission.name) != keys.end();
            // The single category "none" without keys asks for an empty template: its row is
            // inserted and its id returned, but it gets no items.
            if (wanted && !(keys.empty() && categories.size() == 1 && categories[0] == "none")) {
                tx.query("INSERT INTO permission_template_items (template_id, permission_id) "
                         "VALUES ($1, $2)",
                         {id, rights::permission_id(permission.scope, permission.category,
                                                    permission.name)});
            }
        }
        return id;
    }

    // Adds one permission to a template that already exists. template_of cannot mix a whole
    // category with single keys, because keys replace the categories, so such a mix is built by
    // calling this afterwards.
    void grant(const std::string& template_id, const char* scope, const char* category,
               const char* key) {
        tx.query("INSERT INTO permission_template_items (template_id, permission_id) "
                 "VALUES ($1, $2)",
                 {template_id, rights::permission_id(scope, category, key)});
    }

    // Returns the id of the membership, which is not the user's id; project_member needs both. A
    // null `template_id` makes a member without an organisation template.
    std::string member(const std::string& organisation_id, const std::string& user_id,
                       const db::Value& template_id, bool admin) {
        auto id = crypto::random_id();
        tx.query("INSERT INTO organisation_users (id, organisation_id, user_id, template_id, "
                 "is_admin, created_at) "
                 "VALUES ($1, $2, $3, $4, $5, $6)",
                 {id, organisation_id, user_id, template_id, admin, now});
        return id;
    }

    std::string project(const std::string& organisation_id, const char* name, const char* code) {
        auto id = crypto::random_id();
        tx.query("INSERT INTO projects (id, organisation_id, name, code, description, created_at) "
                 "VALUES ($1, $2, $3, $4, $5, $6)",
                 {id, organisation_id, name, code, std::string("Demo project ") + name, now});
        // The owning organisation is entered as a participant too, so callers add only the other
        // organisations, as is done for Kestrel on Riverside.
        take_part(id, organisation_id);
        return id;
    }

    void take_part(const std::string& project_id, const std::string& organisation_id) {
        tx.query("INSERT INTO project_organisations (project_id, organisation_id, created_at) "
                 "VALUES ($1, $2, $3)",
                 {project_id, organisation_id, now});
    }

    void project_member(const std::string& project_id, const std::string& user_id,
                        const std::string& organisation_user_id, const std::string& template_id) {
        tx.query(
            "INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
            "template_id, created_at) "
            "VALUES ($1, $2, $3, $4, $5, $6)",
            {crypto::random_id(), project_id, user_id, organisation_user_id, template_id, now});
    }
};

} // namespace

void seed_demo(App& app) {
    // This address must stay the same as the one inserted for the administrator below, or a second
    // run would not notice the earlier one.
    if (app.database->first("SELECT id FROM users WHERE email = $1", {"admin@ostrel.test"})) {
        return;
    }
    // One hash per person: equal passwords must still get distinct salts.
    std::vector<std::string> hashes;
    // The count matches hashes[0] to hashes[3] below; another demo person needs another round.
    // Hashing before the transaction starts keeps that work out of it.
    for (int i = 0; i < 4; ++i) {
        hashes.push_back(accounts::hash_password(demo_password));
    }
    app.database->transaction([&](db::Connection& tx) {
        Builder b{tx};
        auto harbour = b.organisation("Harbour Constructions", "host");
        auto kestrel = b.organisation("Kestrel Engineering", "guest");
        auto riverside = b.project(harbour, "Riverside Tower", "RT-01");
        auto northgate = b.project(harbour, "Northgate Depot", "ND-02");
        b.take_part(riverside, kestrel);

        // Empty braces mean no category filter, so an owner template gets everything in its own
        // scope: organisation here, project on the next line.
        auto org_owner = b.template_of(harbour, "organisation", "Organisation Owner", {});
        auto project_owner = b.template_of(harbour, "project", "Project Owner", {});
        auto budget_only = b.template_of(harbour, "project", "Budget Manager", {"contracts"},
                                         {"can_manage_budget"});
        auto documents_only =
            b.template_of(harbour, "project", "Document Contributor", {"documents"});
        // A guest reads the mail sent to them, replies and answers it; mail settings stay with
        // the host.
        b.grant(documents_only, "project", "mail", "can_view_mail");
        // These two grants add single mail permissions to the documents category chosen above.
        b.grant(documents_only, "project", "mail", "can_send_mail");
        auto no_access = b.template_of(harbour, "project", "No Access", {"none"});
        auto kestrel_owner = b.template_of(kestrel, "organisation", "Organisation Owner", {});
        // The ids of the two Member templates are dropped: they exist in each organisation, but no
        // demo person is given one.
        b.template_of(kestrel, "organisation", "Member", {"none"});
        b.template_of(harbour, "organisation", "Member", {"none"});

        auto admin = b.user("admin@ostrel.test", "Alex", "Admin", harbour, hashes[0]);
        auto contracts = b.user("contracts@ostrel.test", "Casey", "Contracts", harbour, hashes[1]);
        auto guest = b.user("guest@ostrel.test", "Gina", "Guest", kestrel, hashes[2]);
        auto norights = b.user("norights@ostrel.test", "Nico", "Norights", harbour, hashes[3]);

        auto admin_membership = b.member(harbour, admin, org_owner, true);
        // Casey and Nico get no organisation template and are not administrators; what sets them
        // apart is the project template each receives below.
        auto contracts_membership = b.member(harbour, contracts, nullptr, false);
        auto guest_membership = b.member(kestrel, guest, kestrel_owner, true);
        auto norights_membership = b.member(harbour, norights, nullptr, false);

        // Alex and Casey join both projects, while Gina and Nico join Riverside alone, the project
        // Kestrel takes part in.
        for (const auto& project : {riverside, northgate}) {
            b.project_member(project, admin, admin_membership, project_owner);
            b.project_member(project, contracts, contracts_membership, budget_only);
        }
        // The guest joins through her Kestrel membership but holds a template that belongs to
        // Harbour, the host.
        b.project_member(riverside, guest, guest_membership, documents_only);
        // Nico is a project member whose template has no items, which differs from not being in
        // the project at all.
        b.project_member(riverside, norights, norights_membership, no_access);

        // Mail within the host: the guest's screens stay empty until someone writes to them.
        mail::seed_demo_mail(tx, harbour, riverside,
                             {admin, admin_membership, harbour, "admin@ostrel.test"},
                             {contracts, contracts_membership, harbour, "contracts@ostrel.test"});

        // Something for the applications page to show, and a code the card form accepts.
        tx.query("INSERT INTO organisation_applications (id, organisation_id, user_id, status, "
                 "message, created_at) VALUES ($1, $2, $3, 'pending', $4, $5)",
                 {crypto::random_id(), harbour, guest,
                  "We are the structural engineers on Riverside Tower.", b.now});
        // The values are literals, so this query needs no parameters; percent_off holds whole
        // percent, 20 for 20%.
        tx.query("INSERT INTO billing_promotion_codes (code, description, percent_off) "
                 "VALUES ('WELCOME20', '20% off your first three months', 20)");
    });
}

} // namespace ostrel
