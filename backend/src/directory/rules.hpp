// The directory's rules that need no database: field limits, display names, the text of the
// mails it sends.
#pragma once

#include "core/json.hpp"

#include <string>

namespace ostrel::directory {

struct PersonFields {
    std::string email, first_name, last_name, job_title;
};

// Trimmed fields and the problems with them, by field name. `first_name_required`: new accounts
// need one; an existing account's names are never taken from the request.
PersonFields read_person(const json::object& fields, std::string_view email_field = "email",
                         std::string_view first_field = "firstName",
                         std::string_view last_field = "lastName",
                         std::string_view job_field = "jobTitle");
FieldErrors person_problems(const PersonFields& person, bool first_name_required,
                            std::string_view email_field = "email",
                            std::string_view first_field = "firstName");

// First and last name joined, else whichever exists, else the e-mail address.
std::string display_name(std::string_view first, std::string_view last, std::string_view email);

// "1 person" / "3 people" style counts.
std::string count_of(std::size_t n, std::string_view one, std::string_view many);

} // namespace ostrel::directory
