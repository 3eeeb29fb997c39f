#include "documents/title_block.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <regex>

namespace ostrel::documents {

namespace {

using std::regex_constants::icase;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\f\v:;,.");
    if (first == std::string_view::npos) {
        return {};
    }
    auto last = text.find_last_not_of(" \t\r\f\v:;,");
    return std::string(text.substr(first, last - first + 1));
}

// Title blocks are laid out in columns: a run of two or more blanks separates cells.
std::vector<std::vector<std::string>> cells_by_line(std::string_view text) {
    static const std::regex gap(R"(\s{2,}|\t)");
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string line(text.substr(start, end - start));
        std::vector<std::string> cells;
        for (std::sregex_token_iterator it(line.begin(), line.end(), gap, -1), stop; it != stop;
             ++it) {
            auto cell = trimmed(it->str());
            if (!cell.empty()) {
                cells.push_back(std::move(cell));
            }
        }
        if (!cells.empty()) {
            lines.push_back(std::move(cells));
        }
        start = end + 1;
    }
    return lines;
}

enum Field { number, title, revision, date, discipline, type, status, field_count };

// Checked in this order, so "Revision Date" is a date before "Revision" can claim it.
const std::array<std::pair<Field, std::regex>, field_count>& labels() {
    static const std::array<std::pair<Field, std::regex>, field_count> all = {{
        {date, std::regex(R"(^(?:revision\s+date|rev\.?\s+date|issue\s+date|date)\b[\s:.-]*(.*)$)",
                          icase)},
        {number,
         std::regex(
             R"(^(?:drawing|drg|dwg|document|doc|sheet)\.?\s*(?:no\b\.?|number\b|num\b\.?|#)[\s:.#-]*(.*)$)",
             icase)},
        {type, std::regex(R"(^(?:document\s+type|doc\.?\s+type|type)\b[\s:.-]*(.*)$)", icase)},
        {title,
         std::regex(R"(^(?:drawing\s+title|document\s+title|sheet\s+title|title)\b[\s:.-]*(.*)$)",
                    icase)},
        {revision,
         std::regex(R"(^(?:revision|rev)\b\.?(?:\s*(?:no\b\.?|number\b))?[\s:.#-]*(.*)$)", icase)},
        {discipline, std::regex(R"(^discipline\b[\s:.-]*(.*)$)", icase)},
        {status, std::regex(R"(^(?:issue\s+status|status|suitability)\b[\s:.-]*(.*)$)", icase)},
    }};
    return all;
}

std::optional<std::pair<Field, std::string>> label_of(const std::string& cell) {
    std::smatch match;
    for (const auto& [field, pattern] : labels()) {
        if (std::regex_match(cell, match, pattern)) {
            return std::pair{field, trimmed(match[1].str())};
        }
    }
    return std::nullopt;
}

// A label's value: the rest of its cell, else the next cell, else the cell below it.
std::array<std::optional<std::string>, field_count>
labelled_values(const std::vector<std::vector<std::string>>& lines) {
    std::array<std::optional<std::string>, field_count> found;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (std::size_t c = 0; c < lines[l].size(); ++c) {
            auto label = label_of(lines[l][c]);
            if (!label || found[label->first]) {
                continue;
            }
            auto value = label->second;
            if (value.empty() && c + 1 < lines[l].size() && !label_of(lines[l][c + 1])) {
                value = lines[l][c + 1];
            }
            if (value.empty() && l + 1 < lines.size()) {
                const auto& below = lines[l + 1];
                const auto& cell = below[std::min(c, below.size() - 1)];
                value = label_of(cell) ? std::string() : cell;
            }
            if (!value.empty()) {
                found[label->first] = value;
            }
        }
    }
    return found;
}

// "AB-123" → a pattern for two capitals, a hyphen and three digits.
std::regex shape_of(std::string_view example) {
    std::string pattern = R"((?:^|[^A-Za-z0-9]))";
    std::string body;
    for (char c : example) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            body += "[A-Z]";
        } else if (std::islower(static_cast<unsigned char>(c))) {
            body += "[a-z]";
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            body += "[0-9]";
        } else {
            body += std::string("\\") + c;
        }
    }
    return std::regex(pattern + "(" + body + ")(?:$|[^A-Za-z0-9])");
}

std::optional<std::string> first_match(std::string_view text, const std::regex& pattern,
                                       int group = 1) {
    std::match_results<std::string_view::const_iterator> match;
    if (std::regex_search(text.begin(), text.end(), match, pattern)) {
        return match[group].str();
    }
    return std::nullopt;
}

bool whole_match(std::string_view text, const std::regex& pattern) {
    return std::regex_match(text.begin(), text.end(), pattern);
}

// The number table, most particular shape first.
const std::vector<std::pair<std::regex, const char*>>& number_table() {
    static const std::vector<std::pair<std::regex, const char*>> table = {
        {std::regex(R"([A-Z]-[0-9]{3})"), "Single letter prefix with hyphen and 3 digits"},
        {std::regex(R"([A-Z]-[0-9]{2})"), "Single letter prefix with hyphen and 2 digits"},
        {std::regex(R"([A-Z]{2}-[0-9]{3})"), "Two letter prefix with hyphen and 3 digits"},
        {std::regex(R"([A-Z]-[0-9]{3}-[0-9]{2})"),
         "Letter prefix with hyphen, 3 digits, hyphen, and 2 digit sub-number"},
        {std::regex(R"([A-Z]{2}-[A-Z]-[0-9]{3})"),
         "Two letter type, letter discipline, and 3 digits"},
        {std::regex(R"([A-Z0-9-]+)"), "Alphanumeric with hyphens"},
    };
    return table;
}

// A number anywhere in the text: a token of capitals and digits joined by hyphens.
std::optional<std::string> number_in_text(std::string_view text) {
    static const std::regex token(
        R"((?:^|[^A-Za-z0-9-])([A-Z0-9]+(?:-[A-Z0-9]+)+)(?:$|[^A-Za-z0-9-]))");
    static const std::regex has_letter("[A-Z]");
    static const std::regex has_digit("[0-9]");
    std::string copy(text);
    for (std::sregex_iterator it(copy.begin(), copy.end(), token), stop; it != stop; ++it) {
        auto candidate = (*it)[1].str();
        if (std::regex_search(candidate, has_letter) && std::regex_search(candidate, has_digit)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> read_number(std::string_view text,
                                       const std::optional<std::string>& labelled,
                                       const Patterns& patterns) {
    if (!patterns.document_number_example.empty()) {
        auto shape = shape_of(patterns.document_number_example);
        if (labelled) {
            if (auto fitted = first_match(" " + *labelled + " ", shape)) {
                return fitted;
            }
        }
        if (auto fitted = first_match(text, shape)) {
            return fitted;
        }
    }
    if (labelled) {
        auto first_word = labelled->substr(0, labelled->find(' '));
        return first_word;
    }
    return number_in_text(text);
}

std::optional<std::string> read_revision(const std::optional<std::string>& labelled,
                                         const Patterns& patterns) {
    if (!labelled) {
        return std::nullopt;
    }
    static const std::regex word(R"([A-Za-z0-9]{1,6})");
    std::string text = *labelled;
    std::optional<std::string> first;
    for (std::sregex_iterator it(text.begin(), text.end(), word), stop; it != stop; ++it) {
        auto candidate = it->str();
        if (!first) {
            first = candidate;
        }
        if (patterns.revision_format.empty() ||
            revision_format(candidate) == patterns.revision_format) {
            return candidate;
        }
    }
    return first;
}

std::optional<std::string> date_in_text(std::string_view text, std::string_view format) {
    static const std::regex shapes(
        R"((\d{4}-\d{2}-\d{2}|\d{1,2}[/.-]\d{1,2}[/.-]\d{4}|\d{1,2}\s+[A-Za-z]{3,9}\.?\s+\d{4}|[A-Za-z]{3,9}\.?\s+\d{1,2},?\s+\d{4}))");
    std::string copy(text);
    for (std::sregex_iterator it(copy.begin(), copy.end(), shapes), stop; it != stop; ++it) {
        if (auto date = parse_date(it->str(), format)) {
            return date;
        }
    }
    return std::nullopt;
}

std::optional<int> month_named(std::string_view word) {
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    auto lowered = lower(word);
    if (lowered.size() < 3) {
        return std::nullopt;
    }
    for (int i = 0; i < 12; ++i) {
        if (lowered.starts_with(months[i])) {
            return i + 1;
        }
    }
    return std::nullopt;
}

std::optional<std::string> as_iso(int year, int month, int day) {
    std::chrono::year_month_day date{std::chrono::year(year),
                                     std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || year < 1900 || year > 2200) {
        return std::nullopt;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return std::string(text);
}

std::optional<std::string> known_name(const std::optional<std::string>& read,
                                      const std::vector<std::string>& names) {
    if (!read) {
        return std::nullopt;
    }
    if (auto known = matching_name(*read, names)) {
        return known;
    }
    return read;
}

// A list name written somewhere in the text, as a word of its own.
std::optional<std::string> name_in_text(std::string_view text,
                                        const std::vector<std::string>& names) {
    static const std::regex word("[A-Za-z]{3,}");
    std::string copy(text);
    for (std::sregex_iterator it(copy.begin(), copy.end(), word), stop; it != stop; ++it) {
        for (const auto& name : names) {
            if (name.find(' ') == std::string::npos && matching_name(it->str(), {name}) &&
                lower(it->str()).size() + 3 >= name.size()) {
                return name;
            }
        }
    }
    return std::nullopt;
}

bool same_word(const std::string& a, const std::string& b) {
    auto shorter = std::min(a.size(), b.size());
    std::size_t common = 0;
    while (common < shorter && a[common] == b[common]) {
        ++common;
    }
    return common >= 5 && common + 3 >= std::max(a.size(), b.size());
}

} // namespace

std::optional<std::string> number_description(std::string_view number) {
    for (const auto& [pattern, description] : number_table()) {
        if (whole_match(number, pattern)) {
            return description;
        }
    }
    return std::nullopt;
}

std::string revision_format(std::string_view revision) {
    std::string value = trimmed(revision);
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static const std::regex letters("[A-Z]+");
    static const std::regex digits("[0-9]+");
    if (whole_match(value, letters)) {
        return "letter";
    }
    if (whole_match(value, digits)) {
        return "number";
    }
    return "mixed";
}

std::string date_format(std::string_view date) {
    static const std::regex iso(R"(\d{4}-\d{2}-\d{2})");
    static const std::regex slashed(R"((\d{1,2})/(\d{1,2})/(\d{4}))");
    std::match_results<std::string_view::const_iterator> match;
    if (whole_match(date, iso)) {
        return "YYYY-MM-DD";
    }
    if (std::regex_match(date.begin(), date.end(), match, slashed)) {
        if (std::stoi(match[1].str()) > 12) {
            return "DD/MM/YYYY";
        }
        if (std::stoi(match[2].str()) > 12) {
            return "MM/DD/YYYY";
        }
        return "DD/MM/YYYY";
    }
    return "text";
}

std::optional<std::string> parse_date(std::string_view text, std::string_view format) {
    static const std::regex iso(R"(\s*(\d{4})-(\d{2})-(\d{2})\b.*)");
    static const std::regex numeric(R"(\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})\b.*)");
    static const std::regex day_month(R"(\s*(\d{1,2})\s+([A-Za-z]{3,9})\.?\s+(\d{4})\b.*)");
    static const std::regex month_day(R"(\s*([A-Za-z]{3,9})\.?\s+(\d{1,2}),?\s+(\d{4})\b.*)");
    std::string value(text);
    std::smatch m;
    if (std::regex_match(value, m, iso)) {
        return as_iso(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
    }
    if (std::regex_match(value, m, numeric)) {
        int first = std::stoi(m[1]);
        int second = std::stoi(m[2]);
        bool month_first =
            format == "MM/DD/YYYY" ? second <= 31 && first <= 12 : first <= 12 && second > 12;
        return month_first ? as_iso(std::stoi(m[3]), first, second)
                           : as_iso(std::stoi(m[3]), second, first);
    }
    if (std::regex_match(value, m, day_month)) {
        auto month = month_named(m[2].str());
        return month ? as_iso(std::stoi(m[3]), *month, std::stoi(m[1])) : std::nullopt;
    }
    if (std::regex_match(value, m, month_day)) {
        auto month = month_named(m[1].str());
        return month ? as_iso(std::stoi(m[3]), *month, std::stoi(m[2])) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> matching_name(std::string_view read,
                                         const std::vector<std::string>& names) {
    auto wanted = lower(trimmed(read));
    if (wanted.empty()) {
        return std::nullopt;
    }
    for (const auto& name : names) {
        auto candidate = lower(name);
        if (candidate.empty()) {
            continue;
        }
        if (candidate.find(wanted) != std::string::npos ||
            wanted.find(candidate) != std::string::npos || same_word(candidate, wanted)) {
            return name;
        }
    }
    return std::nullopt;
}

Reading read_title_block(std::string_view text, const Patterns& patterns, const KnownNames& names) {
    auto found = labelled_values(cells_by_line(text));
    Reading reading;
    reading.document_number = read_number(text, found[number], patterns);
    reading.title = found[title];
    reading.revision = read_revision(found[revision], patterns);
    reading.revision_date = found[date] ? parse_date(*found[date], patterns.date_format)
                                        : date_in_text(text, patterns.date_format);
    reading.discipline = known_name(found[discipline], names.disciplines);
    if (!reading.discipline) {
        reading.discipline = name_in_text(text, names.disciplines);
    }
    if (!reading.discipline && !patterns.discipline.empty()) {
        reading.discipline = known_name(patterns.discipline, names.disciplines);
    }
    reading.type = known_name(found[type], names.types);
    if (!reading.type) {
        reading.type = name_in_text(text, names.types);
    }
    if (!reading.type && !patterns.document_type.empty()) {
        reading.type = known_name(patterns.document_type, names.types);
    }
    reading.status = known_name(found[status], names.statuses);
    return reading;
}

} // namespace ostrel::documents
