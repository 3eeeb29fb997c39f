/*
 * Pins the rules of the mail form checks with plain GoogleTest cases that need no database or
 * fixture. Tables of good and bad texts are run in loops, with the text under test streamed into
 * the failure message, so that a failing row names itself. The tests share nothing, and expected
 * values are written out in full rather than computed.
 */
#include "mail/validation.hpp"

#include <gtest/gtest.h>

namespace ostrel::mail {
namespace {

TEST(MailValidation, DatesAreYearMonthDayWithAnOptionalTimePart) {
    for (const char* good : {"2026-03-05", "2026-03-05T00:00:00.000Z", "2026-12-31T23:59"}) {
        EXPECT_TRUE(date_format_ok(good)) << good;
    }
    // "2026-3-5" and "20260305" are too short, "2026-03-05 10:00" has a space where only "T" may
    // follow, and "2026-03-0x" ends in a non-digit.
    for (const char* bad : {"05/03/2026", "2026-3-5", "2026-03-05 10:00", "2026-13-01",
                            "2026-00-10", "20260305", "", "2026-03-0x"}) {
        EXPECT_FALSE(date_format_ok(bad)) << bad;
    }
    EXPECT_EQ(day_of("2026-03-05T00:00:00.000Z"), "2026-03-05");
}

TEST(MailValidation, DateRangeBoundsBecomeStoredTimeTexts) {
    struct Case {
        const char* text;
        bool end;
        std::optional<std::string> bound;
    };
    // The refused texts fail at different steps: no zone after the seconds, a space for the "T",
    // hour 25, a dot without digits, a zone without its colon. "2026-03-04T13:00Z" with `end` true
    // shows that `end` changes bare days only.
    const Case cases[] = {
        {"2026-03-05", false, "2026-03-05T00:00:00.000Z"},
        {"2026-03-05", true, "2026-03-05T23:59:59.999Z"},
        // The client's own day: midnight in Sydney is the afternoon before in UTC.
        {"2026-03-05T00:00:00.000+11:00", false, "2026-03-04T13:00:00.000Z"},
        {"2026-03-05T23:59:59.999-05:00", true, "2026-03-06T04:59:59.999Z"},
        {"2026-03-04T13:00:00.000Z", false, "2026-03-04T13:00:00.000Z"},
        {"2026-03-04T13:00Z", true, "2026-03-04T13:00:00.000Z"},
        {"2026-12-31T23:30:00.5+00:00", false, "2026-12-31T23:30:00.500Z"},
        {"2026-03-05T10:00:00", false, std::nullopt},
        {"2026-03-05 10:00:00Z", false, std::nullopt},
        {"2026-03-05T25:00:00Z", false, std::nullopt},
        {"2026-03-05T10:00:00.Z", false, std::nullopt},
        {"2026-03-05T10:00:00+1100", false, std::nullopt},
        {"05/03/2026", false, std::nullopt},
        {"2026-02-45", false, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(range_bound(c.text, c.end), c.bound) << c.text << (c.end ? " (end)" : "");
    }
}

TEST(MailValidation, RecipientsSplitAtTheLastBar) {
    auto entry = split_recipient("odd|name@example.test|ou-1");
    EXPECT_EQ(entry.email, "odd|name@example.test");
    EXPECT_EQ(entry.organisation_user_id, "ou-1");
    entry = split_recipient("plain@example.test");
    EXPECT_EQ(entry.email, "plain@example.test");
    EXPECT_EQ(entry.organisation_user_id, "");
}

TEST(MailValidation, NumbersAndCodes) {
    EXPECT_EQ(mail_number("ACME", "RFI", 1), "ACME-RFI-001");
    EXPECT_EQ(mail_number("ACME", "RFI", 1234), "ACME-RFI-1234");
    // Three paths through type_code_of: one short word kept whole, several words cut to initials,
    // one long word cut to three letters.
    EXPECT_EQ(type_code_of("RFI"), "RFI");
    EXPECT_EQ(type_code_of("Site Instruction"), "SI");
    EXPECT_EQ(type_code_of("Notice"), "NOT");
    EXPECT_EQ(prefix_of_name("Harbour Constructions"), "HARB");
}

TEST(MailValidation, AttachmentKeysHaveTheComposersShape) {
    for (const char* good :
         {"mail-attachments/V1StGXR8_Z5jdHi6B-myT.pdf", "mail-attachments/abc.My Report"}) {
        EXPECT_TRUE(attachment_key_ok(good)) << good;
    }
    // "../x.pdf" fails because its first dot opens the file part, and "a/b.pdf" because a slash is
    // not allowed in the upload id.
    for (const char* bad :
         {"documents/abc.pdf", "mail-attachments/abc", "mail-attachments/.pdf",
          "mail-attachments/abc.", "mail-attachments/a.b.c", "mail-attachments/../x.pdf",
          "mail-attachments/a/b.pdf", "mail-attachments/a.p\\df", "mail-attachments/a.p\ndf"}) {
        EXPECT_FALSE(attachment_key_ok(bad)) << bad;
    }
}

} // namespace
} // namespace ostrel::mail
