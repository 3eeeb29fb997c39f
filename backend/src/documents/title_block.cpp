/*
 * Reads the fields of a drawing's title block out of plain text. The text is cut into lines and
 * cells, labels such as "REV" are found in the cells, and each label is paired with the value
 * beside or below it. read_title_block then settles each field: number, date, discipline and type
 * can also be found without a label, while title, revision and status come from labels alone. The
 * shape functions (number_description, revision_format, date_format) name the form of a value, and
 * such names in Patterns steer later readings. The patterns are built once, on first use, and no
 * other state is kept between calls.
 */
#include "documents/title_block.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <re2/re2.h>

namespace ostrel::documents {

namespace {

// Every pattern here runs on text from uploaded files, so it is RE2 (linear time, no
// recursion) and bytewise (Latin-1), as the text's bytes are matched one by one.
RE2::Options bytewise(bool ignore_case = false) {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_case_sensitive(!ignore_case);
    options.set_log_errors(false);
    return options;
}

// Calls `each` with the first group of every match of `pattern`, left to right, until it
// returns true.
template <class Each> void each_match(std::string_view text, const RE2& pattern, Each each) {
    re2::StringPiece rest(text.data(), text.size());
    std::string found;
    while (!rest.empty()) {
        auto before = rest.size();
        if (!RE2::FindAndConsume(&rest, pattern, &found)) {
            return;
        }
        if (each(found)) {
            return;
        }
        // An empty match at the front consumes nothing, so one byte is dropped to make sure the
        // loop ends.
        if (rest.size() == before) {
            rest.remove_prefix(1);
        }
    }
}

bool full_match(std::string_view text, const RE2& pattern) {
    return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), pattern);
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string trimmed(std::string_view text) {
    // A leading full stop goes but a trailing one stays: ". Plant Co." gives "Plant Co.". The
    // second search can't fail, since the character found here is outside its set too.
    auto first = text.find_first_not_of(" \t\r\f\v:;,.");
    if (first == std::string_view::npos) {
        return {};
    }
    auto last = text.find_last_not_of(" \t\r\f\v:;,");
    return std::string(text.substr(first, last - first + 1));
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Title blocks are laid out in columns: a run of two or more blanks, or a tab, separates cells.
std::vector<std::string> cells_of(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    std::size_t i = 0;
    auto close = [&](std::size_t end) {
        if (auto cell = trimmed(line.substr(start, end - start)); !cell.empty()) {
            cells.push_back(std::move(cell));
        }
    };
    while (i < line.size()) {
        if (!blank(line[i])) {
            ++i;
            continue;
        }
        auto run = i;
        while (run < line.size() && blank(line[run])) {
            ++run;
        }
        // "A-101  REV B" gives the cells "A-101" and "REV B": the two blanks split, the single one
        // stays inside its cell. One tab is enough to split.
        if (run - i >= 2 || line.substr(i, run - i).find('\t') != std::string_view::npos) {
            close(i);
            start = run;
        }
        i = run;
    }
    // The last cell has no run of blanks after it to close it. Empty cells are dropped, so a
    // cell's index counts only the filled cells before it.
    close(line.size());
    return cells;
}

std::vector<std::vector<std::string>> cells_by_line(std::string_view text) {
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    // A text ending in a newline gives one more, empty, line here, which is dropped like every
    // other line without cells. "The next line" therefore means the next one with content, and no
    // line in the result is empty.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (auto cells = cells_of(text.substr(start, end - start)); !cells.empty()) {
            lines.push_back(std::move(cells));
        }
        start = end + 1;
    }
    return lines;
}

// The values index the array that labelled_values returns, so field_count has to stay last.
enum Field { number, title, revision, date, discipline, type, status, field_count };

// The labels, each with the separators after it. Tried in this order at one place, so
// "Revision Date" is a date before "Revision" can claim it.
const std::array<std::pair<Field, std::unique_ptr<RE2>>, field_count>& labels() {
    // Each field needs its row: the array has field_count places, and one left out would hold a
    // null pattern that label_at dereferences. The number row asks for "No", "Number", "Num" or
    // "#" after the noun, so "Drawing A-101" is not taken for a label.
    static const auto all = [] {
        auto pattern = [](const char* text) { return std::make_unique<RE2>(text, bytewise(true)); };
        return std::array<std::pair<Field, std::unique_ptr<RE2>>, field_count>{{
            {date, pattern(R"((?:revision\s+date|rev\.?\s+date|issue\s+date|date)\b[\s:.-]*)")},
            {number,
             pattern(
                 R"((?:drawing|drg|dwg|document|doc|sheet)\.?\s*(?:no\b\.?|number\b|num\b\.?|#)[\s:.#-]*)")},
            {type, pattern(R"((?:document\s+type|doc\.?\s+type|type)\b[\s:.-]*)")},
            {title,
             pattern(R"((?:drawing\s+title|document\s+title|sheet\s+title|title)\b[\s:.-]*)")},
            {revision, pattern(R"((?:revision|rev)\b\.?(?:\s*(?:no\b\.?|number\b))?[\s:.#-]*)")},
            {discipline, pattern(R"(discipline\b[\s:.-]*)")},
            {status, pattern(R"((?:issue\s+status|status|suitability)\b[\s:.-]*)")},
        }};
    }();
    return all;
}

struct Label {
    Field field;
    std::size_t start; // where the label's word begins in the cell
    std::size_t end;   // where its value begins
};

// Inside a cell a word only starts a label when it is written in capitals or ends in a colon,
// as title blocks write them ("DRAWING No. A-101 REV B TITLE Ground Floor Plan"), so that a
// title such as "Site type survey" keeps its words.
bool reads_as_label(std::string_view label) {
    // Only the first word is tested for capitals, but the colon may stand anywhere in the matched
    // label. Inside a cell "REV C" and "Rev: C" both count, while "Rev C" does not.
    auto word = label.substr(0, label.find_first_of(" \t.:#-"));
    bool capitals = std::ranges::none_of(word, [](char c) { return c >= 'a' && c <= 'z'; });
    return capitals || label.find(':') != std::string_view::npos;
}

std::optional<Label> label_at(std::string_view cell, std::size_t at) {
    for (const auto& [field, pattern] : labels()) {
        re2::StringPiece rest(cell.data() + at, cell.size() - at);
        // Consume matches only at the front of `rest` and moves it past the label and its
        // separators, so the distance from the start of the cell is where the value begins.
        if (RE2::Consume(&rest, *pattern)) {
            return Label{field, at, static_cast<std::size_t>(rest.data() - cell.data())};
        }
    }
    return std::nullopt;
}

// The labels written in a cell, in order; a value runs to the next label.
std::vector<Label> labels_in(std::string_view cell) {
    std::vector<Label> found;
    std::size_t at = 0;
    while (at < cell.size()) {
        // A label has to begin a word, so the "date" in "Update" is passed over. At the start of a
        // cell any capitalisation will do; further in, reads_as_label decides.
        bool word_start = at == 0 || blank(cell[at - 1]);
        if (word_start && std::isalpha(static_cast<unsigned char>(cell[at]))) {
            if (auto label = label_at(cell, at);
                label && (at == 0 || reads_as_label(cell.substr(at, label->end - at)))) {
                found.push_back(*label);
                // The search resumes at the value. "DRAWING No. A-101 REV B" gives a number label
                // from 0 to 12 and a revision label from 18 to 22, which leaves "A-101" and "B" as
                // the values.
                at = std::max(label->end, at + 1);
                continue;
            }
        }
        ++at;
    }
    return found;
}

bool starts_with_label(std::string_view cell) {
    return label_at(cell, 0).has_value();
}

// A label's value: the rest of its cell (up to the next label), else the next cell, else the
// cell below it.
std::array<std::optional<std::string>, field_count>
labelled_values(const std::vector<std::vector<std::string>>& lines) {
    std::array<std::optional<std::string>, field_count> found;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (std::size_t c = 0; c < lines[l].size(); ++c) {
            const std::string& cell = lines[l][c];
            auto labels = labels_in(cell);
            for (std::size_t k = 0; k < labels.size(); ++k) {
                const Label& label = labels[k];
                // The first value found for a field is kept. A label without a value leaves the
                // field open, so a later label can still fill it.
                if (found[label.field]) {
                    continue;
                }
                bool last = k + 1 == labels.size();
                auto end = last ? cell.size() : labels[k + 1].start;
                auto value = trimmed(std::string_view(cell).substr(label.end, end - label.end));
                // Only the last label of a cell may look outside it, as an earlier one ends where
                // the next begins. A neighbour that is itself a label is not a value: with
                // "DRAWING No." and "REV" side by side above "A-101" and "B", both labels go on to
                // the cell below.
                if (value.empty() && last && c + 1 < lines[l].size() &&
                    !starts_with_label(lines[l][c + 1])) {
                    value = lines[l][c + 1];
                }
                if (value.empty() && last && l + 1 < lines.size()) {
                    const auto& below = lines[l + 1];
                    // A shorter line below is read at its last cell. Subtracting 1 relies on
                    // cells_by_line leaving out empty lines; a size of 0 would wrap round.
                    const auto& under = below[std::min(c, below.size() - 1)];
                    value = starts_with_label(under) ? std::string() : under;
                }
                if (!value.empty()) {
                    found[label.field] = value;
                }
            }
        }
    }
    return found;
}

bool alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether `candidate` has the shape of `example`: capitals where it has capitals, small letters
// where it has small letters, digits where it has digits, and its other characters as they are.
bool same_shape(std::string_view candidate, std::string_view example) {
    // The loop runs over the example's length, so the candidate must be at least as long;
    // first_of_shape passes pieces of equal length.
    for (std::size_t i = 0; i < example.size(); ++i) {
        auto e = static_cast<unsigned char>(example[i]);
        auto c = static_cast<unsigned char>(candidate[i]);
        bool fits = std::isupper(e)   ? std::isupper(c) != 0
                    : std::islower(e) ? std::islower(c) != 0
                    : std::isdigit(e) ? std::isdigit(c) != 0
                                      : c == e;
        if (!fits) {
            return false;
        }
    }
    return true;
}

// The first run of `text` shaped like `example` that stands apart from letters and digits.
std::optional<std::string> first_of_shape(std::string_view text, std::string_view example) {
    if (example.empty() || example.size() > text.size()) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at + example.size() <= text.size(); ++at) {
        auto end = at + example.size();
        // With the example "A-101", the text "XA-101 B-205" gives "B-205", because an X touches
        // the first number. A hyphen does not count as touching, so "A-101" is still found in
        // "A-101-02".
        if ((at > 0 && alnum(text[at - 1])) || (end < text.size() && alnum(text[end]))) {
            continue;
        }
        if (same_shape(text.substr(at, example.size()), example)) {
            return std::string(text.substr(at, example.size()));
        }
    }
    return std::nullopt;
}

// The number table, most particular shape first.
const std::vector<std::pair<std::unique_ptr<RE2>, const char*>>& number_table() {
    static const auto table = [] {
        std::vector<std::pair<std::unique_ptr<RE2>, const char*>> rows;
        auto add = [&](const char* pattern, const char* description) {
            rows.emplace_back(std::make_unique<RE2>(pattern, bytewise()), description);
        };
        add(R"([A-Z]-[0-9]{3})", "Single letter prefix with hyphen and 3 digits");
        add(R"([A-Z]-[0-9]{2})", "Single letter prefix with hyphen and 2 digits");
        add(R"([A-Z]{2}-[0-9]{3})", "Two letter prefix with hyphen and 3 digits");
        add(R"([A-Z]-[0-9]{3}-[0-9]{2})",
            "Letter prefix with hyphen, 3 digits, hyphen, and 2 digit sub-number");
        add(R"([A-Z]{2}-[A-Z]-[0-9]{3})", "Two letter type, letter discipline, and 3 digits");
        // Takes whatever is made of capitals, digits and hyphens, so it has to stay last or it
        // would hide the rows after it. "AB-12" ends up here; a number with small letters matches
        // no row.
        add(R"([A-Z0-9-]+)", "Alphanumeric with hyphens");
        return rows;
    }();
    return table;
}

// A number anywhere in the text: a token of capitals and digits joined by hyphens.
std::optional<std::string> number_in_text(std::string_view text) {
    static const RE2 token(R"((?:^|[^A-Za-z0-9-])([A-Z0-9]+(?:-[A-Z0-9]+)+)(?:$|[^A-Za-z0-9-]))",
                           bytewise());
    std::optional<std::string> found;
    each_match(text, token, [&](const std::string& candidate) {
        // Both are required: "2024-01-15" has no letter and "GROUND-FLOOR" no digit, so neither is
        // taken and the search goes on to the next token.
        bool letter = std::ranges::any_of(candidate, [](char c) { return c >= 'A' && c <= 'Z'; });
        bool digit = std::ranges::any_of(candidate, [](char c) { return c >= '0' && c <= '9'; });
        if (letter && digit) {
            found = candidate;
        }
        return found.has_value();
    });
    return found;
}

std::optional<std::string> read_number(std::string_view text,
                                       const std::optional<std::string>& labelled,
                                       const Patterns& patterns) {
    // The example's shape is looked for first in the labelled value, then in the whole text, so a
    // fitting number elsewhere wins over a labelled one that does not fit. Without a fit, the
    // labelled value is used as it stands.
    if (const auto& example = patterns.document_number_example; !example.empty()) {
        if (labelled) {
            if (auto fitted = first_of_shape(*labelled, example)) {
                return fitted;
            }
        }
        if (auto fitted = first_of_shape(text, example)) {
            return fitted;
        }
    }
    if (labelled) {
        // Cuts off what follows the number: "A-101 of 12" gives "A-101". A value without a space
        // is kept whole.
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
    static const RE2 word(R"(([A-Za-z0-9]{1,6}))", bytewise());
    std::optional<std::string> first;
    std::optional<std::string> fitting;
    // The first word whose form agrees with the expected one wins; with none expected, that is
    // simply the first word. For the format "number", the value "C 02" gives "02". If nothing
    // fits, the first word is returned, here "C". Runs longer than six characters are tried in
    // pieces.
    each_match(*labelled, word, [&](const std::string& candidate) {
        if (!first) {
            first = candidate;
        }
        if (patterns.revision_format.empty() ||
            revision_format(candidate) == patterns.revision_format) {
            fitting = candidate;
        }
        return fitting.has_value();
    });
    return fitting ? fitting : first;
}

std::optional<std::string> date_in_text(std::string_view text, std::string_view format) {
    static const RE2 shapes(
        R"((\d{4}-\d{2}-\d{2}|\d{1,2}[/.-]\d{1,2}[/.-]\d{4}|\d{1,2}\s+[A-Za-z]{3,9}\.?\s+\d{4}|[A-Za-z]{3,9}\.?\s+\d{1,2},?\s+\d{4}))",
        bytewise());
    std::optional<std::string> found;
    // The shapes only propose candidates and parse_date decides. "Level 12 2024" looks like a
    // month, day and year, but "Level" names no month, so the search moves on.
    each_match(text, shapes, [&](const std::string& candidate) {
        found = parse_date(candidate, format);
        return found.has_value();
    });
    return found;
}

std::optional<int> month_named(std::string_view word) {
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    auto lowered = lower(word);
    if (lowered.size() < 3) {
        return std::nullopt;
    }
    for (int i = 0; i < 12; ++i) {
        // The first three letters decide, so "Sep", "Sept" and "September" all give 9.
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
    // ok() knows the length of each month: 2024-02-29 is kept and 2023-02-29 gives nullopt. The
    // bounds on the year also keep the text at ten characters, well within the buffer.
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
    // A name that is not in the list is returned as read, so callers get nullopt only when there
    // was nothing to read.
    return read;
}

// A list name written somewhere in the text, as a word of its own.
std::optional<std::string> name_in_text(std::string_view text,
                                        const std::vector<std::string>& names) {
    static const RE2 word("([A-Za-z]{3,})", bytewise());
    std::optional<std::string> found;
    each_match(text, word, [&](const std::string& candidate) {
        for (const auto& name : names) {
            // Names with a space are skipped because the text is taken word by word. The word may
            // be at most three letters shorter than the name: "Structure" finds "Structural", but
            // "Arch" does not find "Architectural", although matching_name alone would accept it.
            if (name.find(' ') == std::string::npos && matching_name(candidate, {name}) &&
                candidate.size() + 3 >= name.size()) {
                found = name;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool same_word(const std::string& a, const std::string& b) {
    auto shorter = std::min(a.size(), b.size());
    std::size_t common = 0;
    while (common < shorter && a[common] == b[common]) {
        ++common;
    }
    // The words must share their first five letters, and neither may run more than three past the
    // shared part. "structure" and "structural" share 8 of at most 10 and match; "electrical" and
    // "electronic" share 6, and 6 + 3 falls short of 10. Case counts here, so both come in
    // lowered.
    return common >= 5 && common + 3 >= std::max(a.size(), b.size());
}

} // namespace

std::optional<std::string> number_description(std::string_view number) {
    for (const auto& [pattern, description] : number_table()) {
        if (full_match(number, *pattern)) {
            return description;
        }
    }
    return std::nullopt;
}

std::string revision_format(std::string_view revision) {
    std::string value = trimmed(revision);
    // Raised to capitals so that "b" and "B" are both "letter". Anything else, such as "P01" or an
    // empty value, is "mixed".
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static const RE2 letters("[A-Z]+", bytewise());
    static const RE2 digits("[0-9]+", bytewise());
    if (full_match(value, letters)) {
        return "letter";
    }
    if (full_match(value, digits)) {
        return "number";
    }
    return "mixed";
}

std::string date_format(std::string_view date) {
    static const RE2 iso(R"(\d{4}-\d{2}-\d{2})", bytewise());
    static const RE2 slashed(R"((\d{1,2})/(\d{1,2})/\d{4})", bytewise());
    int first = 0;
    int second = 0;
    if (full_match(date, iso)) {
        return "YYYY-MM-DD";
    }
    if (RE2::FullMatch(re2::StringPiece(date.data(), date.size()), slashed, &first, &second)) {
        // A part above 12 can't be a month: "25/03/2024" is day first and "03/25/2024" month
        // first. When both could be months, as in "03/04/2024", day first is assumed. Dates with
        // dots or month names give "text".
        if (first > 12) {
            return "DD/MM/YYYY";
        }
        if (second > 12) {
            return "MM/DD/YYYY";
        }
        return "DD/MM/YYYY";
    }
    return "text";
}

std::optional<std::string> parse_date(std::string_view text, std::string_view format) {
    // Each pattern allows leading blanks and further text on the same line, so "2024-03-05 issued"
    // is still read as a date.
    static const RE2 iso(R"(\s*(\d{4})-(\d{2})-(\d{2})\b.*)", bytewise());
    static const RE2 numeric(R"(\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})\b.*)", bytewise());
    static const RE2 day_month(R"(\s*(\d{1,2})\s+([A-Za-z]{3,9})\.?\s+(\d{4})\b.*)", bytewise());
    static const RE2 month_day(R"(\s*([A-Za-z]{3,9})\.?\s+(\d{1,2}),?\s+(\d{4})\b.*)", bytewise());
    re2::StringPiece value(text.data(), text.size());
    int year = 0;
    int first = 0;
    int second = 0;
    std::string month_word;
    if (RE2::FullMatch(value, iso, &year, &first, &second)) {
        return as_iso(year, first, second);
    }
    if (RE2::FullMatch(value, numeric, &first, &second, &year)) {
        // The format settles only the dates that can be read both ways. "03/04/2024" is 2024-03-04
        // under MM/DD/YYYY and 2024-04-03 otherwise. "25/03/2024" is read day first and
        // "03/25/2024" month first whatever the format, because 25 is no month.
        bool month_first =
            format == "MM/DD/YYYY" ? second <= 31 && first <= 12 : first <= 12 && second > 12;
        return month_first ? as_iso(year, first, second) : as_iso(year, second, first);
    }
    if (RE2::FullMatch(value, day_month, &first, &month_word, &year)) {
        auto month = month_named(month_word);
        return month ? as_iso(year, *month, first) : std::nullopt;
    }
    if (RE2::FullMatch(value, month_day, &month_word, &first, &year)) {
        auto month = month_named(month_word);
        return month ? as_iso(year, *month, first) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> matching_name(std::string_view read,
                                         const std::vector<std::string>& names) {
    auto wanted = lower(trimmed(read));
    // An empty string is found inside every other, so an empty reading would match the first name
    // in the list. Empty names are skipped below for the same reason.
    if (wanted.empty()) {
        return std::nullopt;
    }
    for (const auto& name : names) {
        auto candidate = lower(name);
        if (candidate.empty()) {
            continue;
        }
        // Either text may contain the other, so "Arch" matches "Architectural" and "Structural
        // drawings" matches "Structural". The earliest match in the list wins, not the closest, so
        // the order of `names` matters. The name is returned as the list spells it.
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
    // The text is searched only when no label gave a value; a labelled date that can't be parsed
    // leaves the field empty.
    reading.revision_date = found[date] ? parse_date(*found[date], patterns.date_format)
                                        : date_in_text(text, patterns.date_format);
    // Three sources in turn: the labelled value, a listed name in the text, then the pattern's own
    // discipline. A labelled value ends the search even when it is not in the list, since
    // known_name hands it back. The type below follows the same order.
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
    // Neither the text nor the patterns are consulted for the status: without a labelled value it
    // stays empty.
    reading.status = known_name(found[status], names.statuses);
    return reading;
}

} // namespace ostrel::documents
