/*
 * Turns the fields of a request into a set of metadata changes and checks them against the
 * document they are meant for. In the change, an unset value means that the field was not given,
 * while an empty text means that it was given blank. read_change only collects the values;
 * check_change then tidies them in place and returns the first refusal, or nothing when all pass.
 * The values to store are therefore those left in the change after the check, not the ones first
 * read.
 */
#include "documents/metadata.hpp"

#include "documents/options.hpp"
#include "documents/scope.hpp"

#include <chrono>

namespace ostrel::documents {

namespace {

// Whole numbers are taken as text, so 12 becomes "12", and null counts as an empty text. Booleans,
// fractions, arrays and objects are treated as if the field were absent. With Blank::keeps an
// empty text is dropped too, but one made of spaces is not, since nothing is trimmed here.
std::optional<std::string> read_field(const json::object& fields, std::string_view name,
                                      Blank blank) {
    auto it = fields.find(name);
    if (it == fields.end()) {
        return std::nullopt;
    }
    const auto& value = it->value();
    std::string text;
    if (value.is_string()) {
        text = std::string(value.as_string());
    } else if (value.is_int64() || value.is_uint64()) {
        text = json::serialize(value);
    } else if (!value.is_null()) {
        return std::nullopt;
    }
    if (text.empty() && blank == Blank::keeps) {
        return std::nullopt;
    }
    return text;
}

// A text of blanks only must return early, because substr would throw on npos. For "  A-101 " the
// first kept character is at 2 and the last at 6, so 5 characters are copied.
std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Counts bytes, not letters, so an accented letter in UTF-8 uses two or more. A text of exactly
// the limit passes, and an unset one is never too long.
bool too_long(const std::optional<std::string>& text, std::size_t limit) {
    return text && text->size() > limit;
}

// An unset or empty id passes without a query. Any other must be usable for the target's
// organisation and project and be of the right kind, or the answer is a 404 naming what was looked
// for.
std::optional<http::Response> check_option(db::Connection& connection, const Revision& target,
                                           const std::optional<std::string>& id, OptionKind kind,
                                           std::string_view what) {
    if (!id || id->empty() ||
        option_usable(connection, *id, target.organisation_id, target.project_id, kind)) {
        return std::nullopt;
    }
    return refuse(404, std::string(what) + " not found");
}

} // namespace

MetadataChange read_change(const json::object& fields, Blank blank) {
    MetadataChange change;
    change.document_number = read_field(fields, "documentNumber", blank);
    change.title = read_field(fields, "title", blank);
    change.type_id = read_field(fields, "typeId", blank);
    change.revision = read_field(fields, "revision", blank);
    change.revision_date = read_field(fields, "revisionDate", blank);
    change.status_id = read_field(fields, "statusId", blank);
    change.discipline_id = read_field(fields, "disciplineId", blank);
    change.notes = read_field(fields, "notes", blank);
    change.author_organisation_id = read_field(fields, "authorOrganisationId", blank);
    return change;
}

// Takes a date alone or one followed by T or a space and a time. What follows the first ten
// characters is dropped unread, so "2024-02-13T09:30" gives "2024-02-13".
std::optional<std::string> calendar_date(std::string_view text) {
    if (text.size() < 10 || (text.size() > 10 && text[10] != 'T' && text[10] != ' ')) {
        return std::nullopt;
    }
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    // The scan alone would also accept shifted parts: "2024-2-013" yields three numbers, but its
    // character 7 is "0" and not a dash. Since the text itself is returned and not rebuilt from
    // the numbers, the dashes must be in place.
    if (std::sscanf(std::string(text.substr(0, 10)).c_str(), "%4d-%2u-%2u", &year, &month, &day) !=
            3 ||
        text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                     std::chrono::day(day)};
    // Catches days the calendar lacks: 2023-02-29 is refused, 2024-02-29 passes.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::string(text.substr(0, 10));
}

std::optional<http::Response> check_change(db::Connection& connection, const Revision& target,
                                           MetadataChange& change) {
    // Trimming comes before the test, so a number of spaces only is refused as missing. A change
    // that does not mention the number passes.
    if (change.document_number) {
        change.document_number = trimmed(*change.document_number);
        if (change.document_number->empty()) {
            return form_failure({{"documentNumber", {"Document number is required"}}});
        }
    }
    if (change.revision) {
        change.revision = trimmed(*change.revision);
    }
    // The number and the revision are measured after trimming, the title and the notes as they
    // were sent.
    if (too_long(change.document_number, 200) || too_long(change.revision, 50) ||
        too_long(change.title, 1000) || too_long(change.notes, 20000)) {
        return refuse(400, "A field is too long");
    }
    // An empty date is let through as a blank value. A given one is replaced by its ten-character
    // form, so no time of day is left in the change.
    if (change.revision_date && !change.revision_date->empty()) {
        auto date = calendar_date(*change.revision_date);
        if (!date) {
            return form_failure({{"revisionDate", {"Revision date must be a date"}}});
        }
        change.revision_date = *date;
    }
    if (auto refusal =
            check_option(connection, target, change.type_id, OptionKind::type, "Document type")) {
        return refusal;
    }
    if (auto refusal = check_option(connection, target, change.status_id, OptionKind::status,
                                    "Document status")) {
        return refusal;
    }
    if (auto refusal = check_option(connection, target, change.discipline_id,
                                    OptionKind::discipline, "Document discipline")) {
        return refusal;
    }
    // The author must be one of the organisations linked to the target's project. An empty value
    // is let through without a query.
    const auto& organisation = change.author_organisation_id;
    if (organisation && !organisation->empty() &&
        !connection.first("SELECT 1 FROM project_organisations WHERE project_id = $1 AND "
                          "organisation_id = $2",
                          {target.project_id, *organisation})) {
        return refuse(404, "Organisation not found");
    }
    return std::nullopt;
}

} // namespace ostrel::documents
