// What a route needs before its handler may run, declared where the route is registered:
//
//   routes.add("GET", "/api/project/{organisationId}/{projectId}/layout",
//              in_project(path("organisationId"), path("projectId")), handler);
//   routes.add("POST", "/api/documents/register-status",
//              at_records(body("documentIds"), locate_revisions).right("documents",
//              {"can_edit_documents"}).writes(), handler);
//
// The core resolves the declaration once, before the handler runs (see core/gate.hpp); a route
// registered without one is refused. Record-level rules ("only the uploader's own unregistered
// rows") stay with the feature that owns the records.
#pragma once

#include "core/db.hpp"

#include <boost/json/value.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ostrel {

enum class Audience : std::uint8_t {
    undeclared, // refused: nobody declared who may call it
    anyone,     // no session needed (the route checks its own credential, if any)
    unverified, // a session, verified or not: the calls that verification needs
    verified,   // a session of a verified account
};

enum class Place : std::uint8_t {
    none,         // only the audience is checked
    organisation, // an organisation the caller belongs to
    project,      // a project the caller takes part in
    records,      // the projects or organisations of the records a field names
};

enum class From : std::uint8_t { path, query, body };

// Where a request carries an id: a path template parameter, a query parameter or a member of
// the JSON body (a text, or a list of texts).
struct Field {
    From from = From::path;
    std::string name;
};

inline Field path(std::string name) {
    return {From::path, std::move(name)};
}
inline Field query(std::string name) {
    return {From::query, std::move(name)};
}
inline Field body(std::string name) {
    return {From::body, std::move(name)};
}

// Where one record lives.
struct Location {
    std::string organisation_id;
    std::string project_id;   // "" for organisation-wide records
    std::string storage_kind; // for storage records: the kind whose rights apply
};

// Finds the records named by `ids`, one location per record found (a storage key may name one
// record in each of several tenants).
using Locator =
    std::function<std::vector<Location>(db::Connection&, const std::vector<std::string>& ids)>;
// For bodies whose ids are not one member: reads them from the JSON body.
using IdReader = std::function<std::vector<std::string>(const boost::json::value& body)>;

// Any right in `category` when `keys` is empty, else one of `keys`.
struct Right {
    std::string category;
    std::vector<std::string> keys;
};

struct Need {
    Audience audience = Audience::undeclared;
    Place place = Place::none;
    Field organisation; // organisation and project places; "" name: found from the project
    Field project;      // project place; a project place with an empty value is refused
    Field records;      // records place: the field holding the ids
    Locator locate;     // records place
    IdReader read_ids;  // records place, instead of `records`: the ids are spread in the body
    // Records place: the reachable records are enough, the others are left out of the scope
    // (storage by key, rows saved one by one); none reachable is refused.
    bool any_record = false;
    Field storage_key;             // when set, the category and write keys follow the key's kind
    bool by_kind = false;          // the rights follow the stored file's kind (core/object_key.hpp)
    std::vector<Right> rights;     // any of them; none (and no storage_key): membership alone
    bool write = false;            // storage kinds: the write keys apply, not only the category
    bool host_only = false;        // the caller takes part through the project's host
    bool project_optional = false; // project place: an empty project value means the organisation
    bool participants = false;     // organisation place: taking part in one of its projects will do
    std::string missing = "Not found"; // the 404 text when a record is not reachable

    // Called again, it adds an alternative.
    Need right(std::string category, std::vector<std::string> any_of = {}) const {
        return with([&](Need& n) { n.rights.push_back({std::move(category), std::move(any_of)}); });
    }
    Need writes() const {
        return with([](Need& n) { n.write = true; });
    }
    Need for_host() const {
        return with([](Need& n) { n.host_only = true; });
    }
    Need or_organisation() const {
        return with([](Need& n) { n.project_optional = true; });
    }
    Need or_participants() const {
        return with([](Need& n) { n.participants = true; });
    }
    Need missing_as(std::string text) const {
        return with([&](Need& n) { n.missing = std::move(text); });
    }
    Need by_key_kind(Field key) const {
        return with([&](Need& n) {
            n.storage_key = std::move(key);
            n.by_kind = true;
        });
    }
    // Records place: the records are stored files, and their kinds decide the rights.
    Need by_stored_kind() const {
        return with([](Need& n) { n.by_kind = true; });
    }
    template <class Change> Need with(Change change) const {
        Need copy = *this;
        change(copy);
        return copy;
    }
    bool declared() const { return audience != Audience::undeclared; }
    bool reads_body() const {
        return organisation.from == From::body || project.from == From::body ||
               (place == Place::records && (records.from == From::body || read_ids)) ||
               (!storage_key.name.empty() && storage_key.from == From::body);
    }
};

inline Need audience(Audience who, Place place = Place::none) {
    Need need;
    need.audience = who;
    need.place = place;
    return need;
}

inline Need anyone() {
    return audience(Audience::anyone);
}
inline Need unverified() {
    return audience(Audience::unverified);
}
inline Need signed_in() {
    return audience(Audience::verified);
}

inline Need in_organisation(Field organisation) {
    Need need = audience(Audience::verified, Place::organisation);
    need.organisation = std::move(organisation);
    return need;
}

// `organisation` may be left out (Field{}) for calls that name only the project.
inline Need in_project(Field organisation, Field project) {
    Need need = audience(Audience::verified, Place::project);
    need.organisation = std::move(organisation);
    need.project = std::move(project);
    return need;
}

inline Need at_records(Field records, Locator locate) {
    Need need = audience(Audience::verified, Place::records);
    need.records = std::move(records);
    need.locate = std::move(locate);
    return need;
}

} // namespace ostrel
