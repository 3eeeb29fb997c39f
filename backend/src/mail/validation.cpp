/*
 * Judges the texts of a mail form and turns them into what is stored or compared: range bounds,
 * mail numbers, type codes and split recipients. The functions share no state and can be called in
 * any order, with one condition: day_of cuts blindly and expects a text that date_format_ok has
 * passed. range_bound runs that same check on the day part before it reads the time and the zone
 * itself. form_errors collects the messages of all failing fields instead of stopping at the
 * first.
 */
#include "mail/validation.hpp"

#include "core/clock.hpp"

#include <cctype>
#include <ctime>

namespace ostrel::mail {

namespace {

bool digits(std::string_view text) {
    // The loop below would accept an empty text, having found no bad character in it.
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool plain_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Digits are kept as well as letters, and the limit counts kept characters only: "A-1 Steel" with
// limit 4 gives "A1ST".
std::string upper_letters(std::string_view text, std::size_t limit) {
    std::string out;
    for (char c : text) {
        if (out.size() == limit) {
            break;
        }
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

} // namespace

bool date_format_ok(std::string_view text) {
    // The length comes first so that indexes 4 and 7 exist; "2026-3-5" has 8 characters and stops
    // here.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    if (!digits(text.substr(0, 4)) || !digits(text.substr(5, 2)) || !digits(text.substr(8, 2))) {
        return false;
    }
    int month = std::stoi(std::string(text.substr(5, 2)));
    int day = std::stoi(std::string(text.substr(8, 2)));
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    return text.size() == 10 || text[10] == 'T';
}

std::string day_of(std::string_view text) {
    return std::string(text.substr(0, 10));
}

namespace {

// The digits at [at, at + count) as a number; -1 when any is not a digit.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
    // Past the end is -1 too, which lets range_bound read a field before it has checked the
    // length.
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<std::string> range_bound(std::string_view text, bool end) {
    if (text.size() < 10 || !date_format_ok(text.substr(0, 10))) {
        return std::nullopt;
    }
    std::tm parts{};
    // tm counts years from 1900 and months from 0: 2026-03 becomes 126 and 2.
    parts.tm_year = digits_at(text, 0, 4) - 1900;
    parts.tm_mon = digits_at(text, 5, 2) - 1;
    parts.tm_mday = digits_at(text, 8, 2);
    if (parts.tm_mday > 31) {
        return std::nullopt;
    }
    std::int64_t millisecond = 0;
    std::int64_t offset_minutes = 0;
    if (text.size() == 10) {
        if (end) {
            parts.tm_hour = 23;
            parts.tm_min = 59;
            parts.tm_sec = 59;
            millisecond = 999;
        }
    } else {
        // THH:MM[:SS[.fff]] then Z or +HH:MM / -HH:MM.
        int hour = digits_at(text, 11, 2);
        int minute = digits_at(text, 14, 2);
        // text[13] is read only once the size is known to be 16 or more, so "2026-03-05T10" is
        // refused without reading past its end.
        if (text[10] != 'T' || hour < 0 || hour > 23 || text.size() < 16 || text[13] != ':' ||
            minute < 0 || minute > 59) {
            return std::nullopt;
        }
        parts.tm_hour = hour;
        parts.tm_min = minute;
        std::size_t at = 16;
        if (at < text.size() && text[at] == ':') {
            int second = digits_at(text, at + 1, 2);
            if (second < 0 || second > 60) {
                return std::nullopt;
            }
            parts.tm_sec = second;
            at += 3;
            if (at < text.size() && text[at] == '.') {
                std::size_t start = ++at;
                // The weights run 100, 10, 1, then 0: ".5" adds 500 and ".1239" adds 123, the
                // fourth digit counting for nothing.
                int scale = 100;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                    millisecond += (text[at] - '0') * scale;
                    scale /= 10;
                    ++at;
                }
                if (at == start) {
                    return std::nullopt;
                }
            }
        }
        // All that remains must be the zone: a time without one leaves "" here and is refused, as
        // is trailing text.
        auto zone = text.substr(at);
        if (zone != "Z") {
            int zone_hours = digits_at(zone, 1, 2);
            int zone_minutes = digits_at(zone, 4, 2);
            if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' ||
                zone_hours < 0 || zone_hours > 14 || zone_minutes < 0 || zone_minutes > 59) {
                return std::nullopt;
            }
            offset_minutes = (zone[0] == '-' ? -1 : 1) * (zone_hours * 60 + zone_minutes);
        }
    }
    // The clock reading is ahead of UTC by the offset, so the offset is taken off: midnight at
    // +11:00 loses 660 minutes and lands at 13:00 the day before. timegm reads the parts as UTC,
    // whatever the server's own zone.
    auto seconds = static_cast<std::int64_t>(timegm(&parts)) - offset_minutes * 60;
    return iso_time(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(seconds * 1000 + millisecond)));
}

std::size_t character_count(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8) {
        // UTF-8 continuation bytes have the form 10xxxxxx; counting the others counts each
        // character once, so a two-byte "é" adds 1.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

RecipientEntry split_recipient(std::string_view entry) {
    auto bar = entry.rfind('|');
    if (bar == std::string_view::npos) {
        return {std::string(entry), ""};
    }
    return {std::string(entry.substr(0, bar)), std::string(entry.substr(bar + 1))};
}

FieldErrors form_errors(const json::object& form) {
    FieldErrors errors;
    // A missing field and one that is not a string both read as "", which the rules below treat as
    // not filled in.
    auto text_of = [&](std::string_view name) -> std::string {
        auto* value = form.if_contains(name);
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    };
    if (text_of("mailType").empty()) {
        errors.push_back({"mailType", {"Please select a mail type"}});
    }
    auto* to = form.if_contains("to");
    bool has_to = false;
    if (to && to->is_array()) {
        for (const auto& entry : to->as_array()) {
            has_to = has_to || (entry.is_string() && !entry.as_string().empty());
        }
    }
    if (!has_to) {
        errors.push_back({"to", {"At least one recipient is required"}});
    }
    auto subject = text_of("subject");
    bool blank = subject.find_first_not_of(" \t\r\n") == std::string::npos;
    // One message at most for the subject, blank first. The 200 in the second text is written out,
    // so it has to change along with subject_limit.
    if (blank) {
        errors.push_back({"subject", {"Subject is required"}});
    } else if (character_count(subject) > subject_limit) {
        errors.push_back({"subject", {"Subject cannot exceed 200 characters"}});
    }
    auto date = text_of("responseDate");
    if (!date.empty() && !date_format_ok(date)) {
        errors.push_back({"responseDate", {"Invalid date format. Must be YYYY-MM-DD or ISO8601"}});
    }
    return errors;
}

std::string mail_number(std::string_view prefix, std::string_view type_code, std::int64_t value) {
    auto digits_text = std::to_string(value);
    if (digits_text.size() < 3) {
        digits_text.insert(0, 3 - digits_text.size(), '0');
    }
    std::string out(prefix);
    // Without a type code the number is just prefix and digits: "ACME-007".
    if (!type_code.empty()) {
        out += "-";
        out += type_code;
    }
    return out + "-" + digits_text;
}

std::string type_code_of(std::string_view name) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < name.size()) {
        auto end = name.find(' ', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (end > start) {
            words.push_back(name.substr(start, end - start));
        }
        start = end + 1;
    }
    // The length is measured before filtering, so "R&D" counts as short and gives "RD".
    if (words.size() == 1 && words[0].size() <= 4) {
        return upper_letters(words[0], 4);
    }
    if (words.size() > 1) {
        std::string initials;
        for (auto word : words) {
            // A word with no letter or digit adds nothing: "Request & Reply" gives "RR".
            initials += upper_letters(word, 1);
        }
        return initials.substr(0, 6);
    }
    return words.empty() ? "MAIL" : upper_letters(words[0], 3);
}

std::string prefix_of_name(std::string_view name) {
    auto prefix = upper_letters(name, 4);
    return prefix.empty() ? "MAIL" : prefix;
}

bool attachment_key_ok(std::string_view key) {
    constexpr std::string_view kind = "mail-attachments/";
    if (!key.starts_with(kind) || key.size() > 300) {
        return false;
    }
    auto rest = key.substr(kind.size());
    auto dot = rest.find('.');
    // Exactly one dot, with text on both sides: "abc", ".pdf", "abc." and "a.b.c" all fail here.
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size() ||
        rest.find('.', dot + 1) != std::string_view::npos) {
        return false;
    }
    for (char c : rest.substr(0, dot)) {
        if (!plain_char(c)) {
            return false;
        }
    }
    // The extension is the file name's own text after its last dot: anything but separators
    // and control characters.
    for (char c : rest.substr(dot + 1)) {
        // Without the cast, the bytes of non-ASCII letters could be negative and fall below 0x20.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace ostrel::mail
