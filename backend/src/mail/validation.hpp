// The checks on a mail form that need no database: the texts are the ones the composer shows.
#pragma once

#include "core/json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::mail {

inline constexpr std::size_t subject_limit = 200; // characters
inline constexpr std::size_t attachment_limit = 8;
inline constexpr std::int64_t attachment_bytes_limit = 8 * 1024 * 1024;
inline constexpr std::int64_t image_bytes_limit = 5 * 1024 * 1024;

// YYYY-MM-DD, optionally followed by "T" and anything: the day is what is kept.
bool date_format_ok(std::string_view text);
// The calendar day of an accepted date text ("2026-03-05T00:00:00.000Z" -> "2026-03-05").
std::string day_of(std::string_view text);

// One end of a date range filter as a stored time text ("2026-03-05T13:00:00.000Z"), so it
// compares with created_at as text. Takes an instant with "Z" or an offset (the client sends
// the start and the end of its own calendar days) or a bare day, read as that UTC day from
// its first millisecond (`end` false) or to its last (`end` true). nullopt when unreadable.
std::optional<std::string> range_bound(std::string_view text, bool end);

// Characters, not bytes: a subject of 200 accented letters is 200 long.
std::size_t character_count(std::string_view utf8);

// "{email}|{organisationUserId}": split at the last bar, since an address may hold one.
struct RecipientEntry {
    std::string email;
    std::string organisation_user_id; // "" when the entry has no bar
};
RecipientEntry split_recipient(std::string_view entry);

// Field errors of the form's own rules, in the order the form shows them.
FieldErrors form_errors(const json::object& form);

// "ACME" + "RFI" + 7 -> "ACME-RFI-007". Numbers past 999 keep all their digits.
std::string mail_number(std::string_view prefix, std::string_view type_code, std::int64_t value);
// The code a mail type adds to its numbers when it has none of its own: a short name in
// capitals ("RFI"), else the initials of a longer name ("Site Instruction" -> "SI"), else the
// first three letters of one long word ("Notice" -> "NOT").
std::string type_code_of(std::string_view name);
// An organisation without a mail prefix numbers with the first letters of its name.
std::string prefix_of_name(std::string_view name);

// Only the shape the composer uploads under: mail-attachments/{upload id}.{extension}, the
// upload id plain letters, digits, '-' and '_', the extension without dots or separators.
bool attachment_key_ok(std::string_view key);

} // namespace ostrel::mail
