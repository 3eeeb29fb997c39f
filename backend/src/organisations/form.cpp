/*
 * Turns the raw fields of a submitted form into trimmed text and gathers messages for the fields
 * that break a rule. The methods of Form read a field, lean on the stateless text helpers for the
 * checks and record a failure without stopping, so a handler can read the whole form and ask
 * valid() once at the end. A value can come back although it broke a rule, so it may be used only
 * once valid() holds.
 */
#include "organisations/form.hpp"

#include <algorithm>
#include <cctype>

namespace ostrel::organisations {

namespace {

// Goes to optional_text with every field read; the tighter limit a caller gives is checked later,
// in characters and on the trimmed text.
constexpr std::size_t field_cap = 10'000;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string at_most(std::size_t max) {
    return "Must be at most " + std::to_string(max) + " characters";
}

} // namespace

std::string trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Counts the bytes that start a UTF-8 character. "Zoë" is the four bytes 5A 6F C3 AB; AB is a
// continuation byte, so the length is 3. A letter followed by a separate combining accent counts
// as two.
std::size_t text_length(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Continuation bytes belong to the character before them.
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string normalise_business_number(std::string_view text) {
    std::string out;
    // The bytes are read as unsigned because the cctype functions are undefined for negative
    // values, which a plain char can hold for non-ASCII text.
    for (unsigned char c : text) {
        if (std::isspace(c) || std::ispunct(c)) {
            continue;
        }
        out.push_back(static_cast<char>(std::toupper(c)));
    }
    return out;
}

http::Response identical_organisation() {
    return fail(409, "An organisation with the same name and business number already exists");
}

bool real_date(std::string_view text) {
    // The size test comes first: it keeps the fixed positions used here and in the loops below
    // within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    int parts[3] = {0, 0, 0};
    std::size_t starts[3] = {0, 5, 8};
    std::size_t lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < lengths[i]; ++j) {
            char c = text[starts[i] + j];
            if (c < '0' || c > '9') {
                return false;
            }
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    int year = parts[0], month = parts[1], day = parts[2];
    // The month must be known to lie in 1 to 12 before it indexes the table of days.
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool decimal_text(std::string_view text) {
    auto point = text.find('.');
    auto digits = [](std::string_view part) {
        return !part.empty() &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (point == std::string_view::npos) {
        return digits(text);
    }
    // A second full stop lands in the right-hand part and fails there: "1.2.3" splits into "1" and
    // "2.3". An empty part fails too, which refuses "1." and ".5".
    return digits(text.substr(0, point)) && digits(text.substr(point + 1));
}

std::optional<std::string> Form::optional(std::string_view name, std::size_t max,
                                          std::string too_long) {
    auto text = optional_text(fields_, name, field_cap);
    if (!text) {
        return std::nullopt;
    }
    auto value = trim(*text);
    if (value.empty()) {
        return std::nullopt;
    }
    // An over-long value is reported but still returned, so a result does not mean that the field
    // passed.
    if (text_length(value) > max) {
        add_error(name, too_long.empty() ? at_most(max) : std::move(too_long));
    }
    return value;
}

std::string Form::required(std::string_view name, std::size_t min, std::size_t max,
                           std::string too_short, std::string too_long) {
    // An absent field is read as empty text of length 0, so it is a min of at least 1 that makes
    // the field mandatory.
    auto value = trim(optional_text(fields_, name, field_cap).value_or(""));
    auto length = text_length(value);
    if (length < min) {
        add_error(name, std::move(too_short));
    } else if (length > max) {
        add_error(name, too_long.empty() ? at_most(max) : std::move(too_long));
    }
    return value;
}

std::optional<std::string> Form::date(std::string_view name) {
    auto value = optional(name, 10, "Please select a valid date.");
    if (value && !real_date(*value)) {
        // An over-long text such as "2026-03-05T00:00" has already been given this message by
        // optional(). Clearing the field's entry first keeps the message from appearing twice; it
        // also drops messages recorded earlier for the same field.
        errors_.erase(std::remove_if(errors_.begin(), errors_.end(),
                                     [&](const auto& entry) { return entry.first == name; }),
                      errors_.end());
        add_error(name, "Please select a valid date.");
    }
    return value;
}

void Form::add_error(std::string_view field, std::string message) {
    for (auto& [name, messages] : errors_) {
        if (name == field) {
            messages.push_back(std::move(message));
            return;
        }
    }
    errors_.push_back({std::string(field), {std::move(message)}});
}

std::optional<std::string> read_mail_prefix(Form& form, std::string_view name, std::size_t max) {
    auto prefix = form.optional(
        name, max, "Mail prefix must be at most " + std::to_string(max) + " characters");
    if (!prefix) {
        return std::nullopt;
    }
    std::string upper;
    for (char c : *prefix) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The test follows the upper-casing, so "ab1" gives "AB1", while "a-1" stops at the hyphen
        // with a message and no value.
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            form.add_error(name, "Mail prefix may hold only letters and digits");
            return std::nullopt;
        }
        upper.push_back(c);
    }
    return upper;
}

std::optional<std::string> read_discipline(Form& form, std::size_t max) {
    auto discipline = form.optional("discipline", max);
    bool listed = discipline && std::all_of(discipline->begin(), discipline->end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || c == '_';
                  });
    if (discipline && !listed) {
        form.add_error("discipline", "Choose a discipline from the list");
    }
    return discipline;
}

} // namespace ostrel::organisations
