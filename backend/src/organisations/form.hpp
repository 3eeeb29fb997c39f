// Reading the set-up and settings forms: trimmed texts with their length rules, real
// calendar dates and decimal amounts, with the messages gathered per field so that the
// screens can put each one beside its field.
#pragma once

#include "core/json.hpp"

#include <optional>
#include <string>

namespace ostrel::organisations {

std::string trim(std::string_view text);
// Characters, not bytes: a name of 50 accented letters is 50 long.
std::size_t text_length(std::string_view text);
// Blanks and punctuation removed, letters upper-cased: "12 345-678.9" and "123456789" are one.
std::string normalise_business_number(std::string_view text);
// The 409 for a second organisation of the same name and business number, however it is made.
http::Response identical_organisation();
// YYYY-MM-DD naming a day that exists.
bool real_date(std::string_view text);
// Digits with at most one full stop between digits: "1250000", "1250000.50".
bool decimal_text(std::string_view text);

class Form {
  public:
    explicit Form(const json::object& fields) : fields_(fields) {}

    // The trimmed text; nullopt when absent, null or blank (an empty value means "none").
    std::optional<std::string> optional(std::string_view name, std::size_t max,
                                        std::string too_long = {});
    // Required: trimmed, between min and max characters.
    std::string required(std::string_view name, std::size_t min, std::size_t max,
                         std::string too_short, std::string too_long);
    // A calendar date, or nothing.
    std::optional<std::string> date(std::string_view name);
    bool has(std::string_view name) const { return fields_.contains(name); }

    void add_error(std::string_view field, std::string message);
    bool valid() const { return errors_.empty(); }
    http::Response failure() const { return form_failure(errors_); }

  private:
    const json::object& fields_;
    FieldErrors errors_;
};

// A mail reference prefix: letters and digits, stored upper-case.
std::optional<std::string> read_mail_prefix(Form& form, std::string_view name, std::size_t max);
// A discipline value: the snake-case words of the shared discipline list.
std::optional<std::string> read_discipline(Form& form, std::size_t max);

} // namespace ostrel::organisations
