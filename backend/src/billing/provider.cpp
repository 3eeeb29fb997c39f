/*
 * Decides whether a card may be used and whether a promotion code is valid, with no outside
 * service. Callers reach it through provider(), which hands out one shared object. A card is
 * judged by fixed rules and two known numbers, while a promotion is looked up in the database
 * after its code is normalised. Nothing is written here; storing the result is left to the caller.
 */
#include "billing/provider.hpp"

#include "core/clock.hpp"

#include <cctype>
#include <chrono>

namespace ostrel::billing {

namespace {

constexpr std::string_view accepted_card = "4242424242424242";
constexpr std::string_view declined_card = "4000000000000002";

int current_year() {
    // Today is taken in UTC, so month and year change at UTC midnight.
    auto today = std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    return static_cast<int>(today.year());
}

int current_month() {
    auto today = std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    return static_cast<int>(static_cast<unsigned>(today.month()));
}

CardOutcome refused(std::string error) {
    CardOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

} // namespace

CardOutcome StandInProvider::check_card(const CardDetails& card) {
    // The order decides which message a person sees: missing or past details come first, and the
    // number itself is judged last. The number must already be bare digits and the year four
    // digits long.
    if (card.number.size() < 16) {
        return refused("Your card number is incomplete.");
    }
    if (card.exp_month < 1 || card.exp_month > 12 || card.exp_year == 0) {
        return refused("Your card's expiration date is incomplete.");
    }
    // A card is good through its whole last month: one ending 6/2030 passes in June 2030 and is
    // refused in July.
    if (card.exp_year < current_year() ||
        (card.exp_year == current_year() && card.exp_month < current_month())) {
        return refused("Your card's expiration year is in the past.");
    }
    if (card.cvc.size() < 3) {
        return refused("Your card's security code is incomplete.");
    }
    // The card routes compare against this exact text to choose their status, so change both
    // together.
    if (card.number == declined_card) {
        return refused("Your card was declined.");
    }
    if (card.number != accepted_card) {
        return refused("Your card number is invalid.");
    }
    return {true, "", "visa", std::string(card.number.substr(card.number.size() - 4))};
}

std::optional<Promotion> StandInProvider::promotion(db::Connection& connection,
                                                    std::string_view code) {
    // Expiry is compared as text, which works because now_iso() texts sort in time order. A code
    // without an expiry does not lapse, and one expiring at this very instant no longer counts.
    auto row = connection.first("SELECT code, description FROM billing_promotion_codes "
                                "WHERE code = $1 AND active = 1 "
                                "AND (expires_at IS NULL OR expires_at > $2)",
                                {normalise_code(code), now_iso()});
    if (!row) {
        return std::nullopt;
    }
    return Promotion{row->text(0), row->text(1)};
}

PaymentProvider& provider() {
    static StandInProvider stand_in;
    return stand_in;
}

std::string normalise_code(std::string_view code) {
    std::string out;
    // Whitespace inside the code goes too: " spring 10 " becomes "SPRING10". The unsigned type
    // matters, as isspace and toupper are undefined for negative values.
    for (unsigned char c : code) {
        if (!std::isspace(c)) {
            out.push_back(static_cast<char>(std::toupper(c)));
        }
    }
    return out;
}

} // namespace ostrel::billing
