// Reading a drawing's title block from the text of its page: number, title, revision,
// revision date, discipline, type and status, helped by the patterns learned from the
// first document of a batch. Pure functions over text, so they are tested without a PDF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::documents {

struct Patterns {
    std::string document_number_example;
    std::string document_number_format;
    std::string revision_example;
    std::string revision_format; // "letter", "number" or "mixed"
    std::string date_format;     // "YYYY-MM-DD", "DD/MM/YYYY", "MM/DD/YYYY" or "text"
    std::string discipline;
    std::string document_type;
};

// The names of the project's lists, so that what is read can be matched to an entry.
struct KnownNames {
    std::vector<std::string> types;
    std::vector<std::string> disciplines;
    std::vector<std::string> statuses;
};

struct Reading {
    std::optional<std::string> document_number;
    std::optional<std::string> title;
    std::optional<std::string> revision;
    std::optional<std::string> revision_date; // YYYY-MM-DD
    std::optional<std::string> discipline;
    std::optional<std::string> type;
    std::optional<std::string> status;
};

Reading read_title_block(std::string_view text, const Patterns& patterns, const KnownNames& names);

// The pattern tables shared with the upload screen's learning step.
std::optional<std::string> number_description(std::string_view number);
std::string revision_format(std::string_view revision);
std::string date_format(std::string_view date);

// A date as written on a drawing, as YYYY-MM-DD. `format` settles d/m against m/d.
std::optional<std::string> parse_date(std::string_view text, std::string_view format = "");

// The list name that `read` stands for: one containing the other, or the same word in
// another form ("Architectural" for "Architecture"), ignoring case.
std::optional<std::string> matching_name(std::string_view read,
                                         const std::vector<std::string>& names);

} // namespace ostrel::documents
