// The pattern tables and the title-block reader, on text alone.
#include "documents/title_block.hpp"

#include <gtest/gtest.h>

namespace ostrel::documents {
namespace {

// The descriptions are compared as exact text, so rewording one in the table breaks this test.
// `value_or("none")` turns a missing description into an ordinary mismatch. "RT01-ARC-0001" mixes
// letters and digits in its first part, fits none of the narrower shapes above it and gets the
// general description.
TEST(PatternTables, NumberDescriptions) {
    struct Case {
        const char* number;
        const char* description;
    } cases[] = {
        {"A-101", "Single letter prefix with hyphen and 3 digits"},
        {"A-10", "Single letter prefix with hyphen and 2 digits"},
        {"AB-123", "Two letter prefix with hyphen and 3 digits"},
        {"A-101-02", "Letter prefix with hyphen, 3 digits, hyphen, and 2 digit sub-number"},
        {"DR-A-101", "Two letter type, letter discipline, and 3 digits"},
        {"RT01-ARC-0001", "Alphanumeric with hyphens"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_description(c.number).value_or("none"), c.description) << c.number;
    }
    // A number outside the table gives no description at all, not the general one: here a slash as
    // separator, then small letters in the prefix.
    EXPECT_FALSE(number_description("2024/5"));
    EXPECT_FALSE(number_description("ab-123"));
}

// Spaces around a revision are ignored, and small letters count as letters. For dates, a part
// above 12 settles the order: in "02/13/2024" the 13 can only be a day, so the month comes first.
// "05/06/2024" could be either and is taken as day first.
TEST(PatternTables, RevisionAndDateFormats) {
    EXPECT_EQ(revision_format(" b "), "letter");
    EXPECT_EQ(revision_format("12"), "number");
    EXPECT_EQ(revision_format("P2"), "mixed");
    struct Case {
        const char* date;
        const char* format;
    } cases[] = {{"2024-02-13", "YYYY-MM-DD"}, {"13/02/2024", "DD/MM/YYYY"},
                 {"02/13/2024", "MM/DD/YYYY"}, {"05/06/2024", "DD/MM/YYYY"},
                 {"5/6/2024", "DD/MM/YYYY"},   {"13 Feb 2024", "text"}};
    for (const auto& c : cases) {
        EXPECT_EQ(date_format(c.date), c.format) << c.date;
    }
}

// An empty format gives no hint, so "05/06/2024" falls back to day first, 5 June; the hint
// "MM/DD/YYYY" turns the same text into 6 May. The last two rows expect no date, which
// `value_or("")` shows as an empty string: February has no day 31, and "rev B" holds no date.
TEST(PatternTables, DatesAsCalendarDates) {
    struct Case {
        const char* text;
        const char* format;
        const char* date;
    } cases[] = {
        {"2024-02-13", "", "2024-02-13"},
        {"13/02/2024", "", "2024-02-13"},
        {"02/13/2024", "", "2024-02-13"},
        {"05/06/2024", "", "2024-06-05"},
        {"05/06/2024", "MM/DD/YYYY", "2024-05-06"},
        {"5.6.2024", "", "2024-06-05"},
        {"13 Feb 2024", "", "2024-02-13"},
        {"February 13, 2024", "", "2024-02-13"},
        {"31/02/2024", "", ""},
        {"rev B", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_date(c.text, c.format).value_or(""), c.date) << c.text;
    }
}

TEST(PatternTables, ListNamesMatchOtherFormsOfTheWord) {
    std::vector<std::string> disciplines{"General", "Architecture", "Structural", "Electrical"};
    EXPECT_EQ(matching_name("ARCHITECTURAL", disciplines).value_or(""), "Architecture");
    EXPECT_EQ(matching_name("structure", disciplines).value_or(""), "Structural");
    EXPECT_EQ(matching_name("Electrical Services", disciplines).value_or(""), "Electrical");
    EXPECT_FALSE(matching_name("Hydraulic", disciplines));
    // Every string contains the empty one, so a plain containment check would match "General"
    // here. An empty reading has to be refused before the names are compared.
    EXPECT_FALSE(matching_name("", disciplines));
}

// Filled by position, in the order types, disciplines, statuses. The tests below share these
// lists, and expected values use the spelling of the lists, not that of the sheet.
const KnownNames names{{"Drawing", "Specification", "Report"},
                       {"General", "Architecture", "Structural"},
                       {"For Review", "Approved"}};

// Two cells share a line, a label may lack its colon (DATE), and the value of STATUS stands on the
// line below it. The discipline is read as "Architectural" and returned as the list's
// "Architecture".
TEST(TitleBlock, LabelledCellsBesideAndBelowTheirLabels) {
    auto text = "GROUND FLOOR PLAN\n"
                "PROJECT: Riverside Tower          DRAWING NO:   A-101\n"
                "TITLE: Ground Floor Plan          REV:   C\n"
                "DATE   13/02/2024                 DISCIPLINE: Architectural\n"
                "STATUS\n"
                "For Review\n";
    auto reading = read_title_block(text, {}, names);
    EXPECT_EQ(reading.document_number.value_or(""), "A-101");
    EXPECT_EQ(reading.title.value_or(""), "Ground Floor Plan");
    EXPECT_EQ(reading.revision.value_or(""), "C");
    EXPECT_EQ(reading.revision_date.value_or(""), "2024-02-13");
    EXPECT_EQ(reading.discipline.value_or(""), "Architecture");
    EXPECT_EQ(reading.type.value_or(""), "Drawing") << "the word Drawing on the sheet";
    EXPECT_EQ(reading.status.value_or(""), "For Review");
}

// The text offers several candidates for each field, so the patterns decide. SK-12 comes first but
// has two digits where ST-101 has three; "number" passes over P1 to reach 3; the date format makes
// 02/03 the third of February. "Report" is nowhere on the sheet and can only come from the learned
// type.
TEST(TitleBlock, LearnedPatternsPickTheRightCandidates) {
    auto text = "JOB 2024-77   SK-12\n"
                "Structural notes   ST-204\n"
                "Revision   P1 3\n"
                "Issued 02/03/2024\n";
    Patterns patterns;
    patterns.document_number_example = "ST-101";
    patterns.revision_format = "number";
    patterns.date_format = "MM/DD/YYYY";
    patterns.document_type = "Report";
    auto reading = read_title_block(text, patterns, names);
    EXPECT_EQ(reading.document_number.value_or(""), "ST-204")
        << "the first token of the learned shape: two capitals, hyphen, three digits";
    EXPECT_EQ(reading.revision.value_or(""), "3");
    EXPECT_EQ(reading.revision_date.value_or(""), "2024-02-03");
    EXPECT_EQ(reading.discipline.value_or(""), "Structural");
    EXPECT_EQ(reading.type.value_or(""), "Report");

    // The same text without patterns shows what they changed: P1 is the first value after its
    // label, and 02/03 is read as 2 March. 2024-77 is passed over although it stands before SK-12.
    auto unguided = read_title_block(text, {}, names);
    EXPECT_EQ(unguided.document_number.value_or(""), "SK-12");
    EXPECT_EQ(unguided.revision.value_or(""), "P1");
    EXPECT_EQ(unguided.revision_date.value_or(""), "2024-03-02");
}

// A value ends where the next label begins, even after a single space, so the first two rows must
// read alike. An empty string in the table means that the field must stay unread, as with the
// title in the fourth row.
TEST(TitleBlock, LabelledFieldsWithinOneLine) {
    struct Case {
        const char* text;
        const char* number;
        const char* revision;
        const char* title;
    } cases[] = {
        // As the page's text comes out of a PDF: one line, single spaces.
        {"DRAWING No. A-101 REV B TITLE Ground Floor Plan", "A-101", "B", "Ground Floor Plan"},
        {"DRAWING No. A-101  REV B  TITLE Ground Floor Plan", "A-101", "B", "Ground Floor Plan"},
        {"TITLE: Roof Plan REV: C DWG NO: S-200", "S-200", "C", "Roof Plan"},
        {"Project Riverside Tower DRAWING No. A-102 REVISION 3", "A-102", "3", ""},
        // Inside a value, a word in small letters is part of it, not a new label.
        {"TITLE: Site type and status survey  REV: A", "", "A", "Site type and status survey"},
    };
    for (const auto& c : cases) {
        auto reading = read_title_block(c.text, {}, names);
        EXPECT_EQ(reading.document_number.value_or(""), c.number) << c.text;
        EXPECT_EQ(reading.revision.value_or(""), c.revision) << c.text;
        EXPECT_EQ(reading.title.value_or(""), c.title) << c.text;
    }
}

// Each case puts its bulk elsewhere: before the label on the same line, in 20,000 labels without a
// value, in the learned example and after the number, and in spaces before a number without a
// label. A-103 must be read although it does not have the shape of the example.
TEST(TitleBlock, HostileTextIsReadWithoutBlowingUp) {
    // Long lines and long learned examples: a backtracking matcher overflows its stack here.
    std::string long_line(200'000, 'A');
    long_line += "  DRAWING NO: A-101";
    std::string repeated;
    for (int i = 0; i < 20'000; ++i) {
        repeated += "REV ";
    }
    Patterns long_example;
    long_example.document_number_example = std::string(100'000, '9');
    struct Case {
        std::string text;
        Patterns patterns;
        const char* number;
    } cases[] = {
        {long_line, {}, "A-101"},
        {repeated + "\nDRAWING NO: A-102", {}, "A-102"},
        {"DRAWING NO: A-103 " + std::string(100'000, '-'), long_example, "A-103"},
        {std::string(100'000, ' ') + "12-AB", {}, "12-AB"},
    };
    for (const auto& c : cases) {
        auto reading = read_title_block(c.text, c.patterns, names);
        EXPECT_EQ(reading.document_number.value_or(""), c.number);
    }
}

// With empty patterns there is no learned type to fall back on, so even the type must stay unset.
TEST(TitleBlock, NothingToReadGivesNothing) {
    auto reading = read_title_block("meeting minutes\nall present", {}, names);
    EXPECT_FALSE(reading.document_number);
    EXPECT_FALSE(reading.revision);
    EXPECT_FALSE(reading.revision_date);
    EXPECT_FALSE(reading.type);
}

} // namespace
} // namespace ostrel::documents
