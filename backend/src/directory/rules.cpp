/*
 * Turns a JSON request body into person fields, checks them, and words names and counts for
 * display. The checks measure strings exactly as given, so read_person has to come first: it does
 * the trimming, and without it a name made of spaces would pass as filled in. Nothing is kept
 * between calls, and an empty error list means the person is acceptable.
 */
#include "directory/rules.hpp"

#include "accounts/passwords.hpp"
#include "organisations/form.hpp"

namespace ostrel::directory {

namespace {

// Both limits are compared with size(), so they count bytes, and a value of exactly the limit
// passes.
constexpr std::size_t email_limit = 255;
constexpr std::size_t name_limit = 100;

} // namespace

PersonFields read_person(const json::object& fields, std::string_view email_field,
                         std::string_view first_field, std::string_view last_field,
                         std::string_view job_field) {
    // Read with room to spare, so that a long value is told apart from a refused body.
    constexpr std::size_t read_limit = 1024;
    // The values are matched to the members of PersonFields by position. All four are strings, so
    // reordering the struct would swap them without a compile error.
    return {
        accounts::normalise_email(organisations::trim(field_text(fields, email_field, read_limit))),
        organisations::trim(field_text(fields, first_field, read_limit)),
        organisations::trim(field_text(fields, last_field, read_limit)),
        organisations::trim(field_text(fields, job_field, read_limit))};
}

FieldErrors person_problems(const PersonFields& person, bool first_name_required,
                            std::string_view email_field, std::string_view first_field) {
    FieldErrors errors;
    // One chain, so an address gets at most one problem: an empty one is reported as missing, not
    // also as invalid.
    if (person.email.empty()) {
        errors.push_back({std::string(email_field), {"Email is required"}});
    } else if (person.email.size() > email_limit) {
        errors.push_back({std::string(email_field), {"Email must be less than 255 characters"}});
    } else if (!accounts::valid_email(person.email)) {
        errors.push_back({std::string(email_field), {"Please enter a valid email address"}});
    }
    if (first_name_required && person.first_name.empty()) {
        errors.push_back({std::string(first_field), {"First name is required"}});
    }
    if (person.first_name.size() > name_limit) {
        errors.push_back(
            {std::string(first_field), {"First name must be less than 100 characters"}});
    }
    if (person.last_name.size() > name_limit) {
        errors.push_back({"lastName", {"Last name must be less than 100 characters"}});
    }
    if (person.job_title.size() > name_limit) {
        errors.push_back({"jobTitle", {"Job title must be less than 100 characters"}});
    }
    return errors;
}

std::string display_name(std::string_view first, std::string_view last, std::string_view email) {
    if (!first.empty() && !last.empty()) {
        return std::string(first) + " " + std::string(last);
    }
    if (!first.empty()) {
        return std::string(first);
    }
    if (!last.empty()) {
        return std::string(last);
    }
    return std::string(email);
}

std::string count_of(std::size_t n, std::string_view one, std::string_view many) {
    // Zero takes the plural, as in "0 people".
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

} // namespace ostrel::directory
