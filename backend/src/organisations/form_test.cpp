/*
 * Pins the text rules and the reading rules of Form with accepted and refused inputs side by side.
 * The helpers are called directly, while the last test drives a Form over a JSON object and
 * watches valid() change.
 */
#include "organisations/form.hpp"

#include <gtest/gtest.h>

namespace ostrel::organisations {
namespace {

// Covers the century rule both ways: 2000 is divisible by 400 and has a 29 February, 1900 is
// divisible only by 100 and has none. The later rows fail on the layout before a day is looked up.
TEST(SetupForms, CalendarDatesMustExist) {
    struct Case {
        const char* text;
        bool real;
    };
    for (const auto& c : std::initializer_list<Case>{{"2026-03-05", true},
                                                     {"2028-02-29", true},
                                                     {"2000-02-29", true},
                                                     {"1900-02-29", false},
                                                     {"2026-02-29", false},
                                                     {"2026-04-31", false},
                                                     {"2026-13-01", false},
                                                     {"2026-00-10", false},
                                                     {"2026-3-05", false},
                                                     {"2026-03-05T00:00", false},
                                                     {"05/03/2026", false},
                                                     {"", false}}) {
        EXPECT_EQ(real_date(c.text), c.real) << c.text;
    }
}

TEST(SetupForms, AmountsAreDecimalTextOnly) {
    for (const char* good : {"0", "1250000", "1250000.05", "0.5"}) {
        EXPECT_TRUE(decimal_text(good)) << good;
    }
    for (const char* bad : {"", ".", "1.", ".5", "1.2.3", "-4", "1e6", "1,000", " 1", "NaN"}) {
        EXPECT_FALSE(decimal_text(bad)) << bad;
    }
}

TEST(SetupForms, BusinessNumbersLoseBlanksAndPunctuation) {
    EXPECT_EQ(normalise_business_number(" 51 824-753.556 "), "51824753556");
    EXPECT_EQ(normalise_business_number("ab/12_3"), "AB123");
    EXPECT_EQ(normalise_business_number(""), "");
}

TEST(SetupForms, LengthsCountCharactersAndBlankMeansNone) {
    EXPECT_EQ(text_length("Zoë"), 3u);
    // Form keeps a reference to this object, so it has to outlive the form.
    boost::json::object fields{{"a", "  "}, {"b", " x "}, {"c", nullptr}};
    Form form(fields);
    EXPECT_FALSE(form.optional("a", 5));
    EXPECT_EQ(form.optional("b", 5).value_or(""), "x");
    EXPECT_FALSE(form.optional("c", 5));
    EXPECT_FALSE(form.optional("missing", 5));
    // Blank, null and missing fields give no value and record no message either.
    EXPECT_TRUE(form.valid());
    // With a max of 0 the one-character "x" is too long: the text still comes back, and only
    // valid() shows the failure.
    EXPECT_EQ(form.optional("b", 0).value_or(""), "x");
    EXPECT_FALSE(form.valid());
}

} // namespace
} // namespace ostrel::organisations
