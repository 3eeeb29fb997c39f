// The payment provider behind organisation subscriptions. Only a stand-in is built here: it
// needs no network, keeps nothing but what a person may be shown, and answers the test cards
// the card form is tried with. A real provider implements the same interface.
#pragma once

#include "core/db.hpp"

#include <optional>
#include <string>

namespace ostrel::billing {

struct CardDetails {
    std::string number; // digits only
    int exp_month = 0;
    int exp_year = 0;
    std::string cvc;
};

struct CardOutcome {
    bool accepted = false;
    std::string error; // when refused: the text the card form shows
    std::string brand;
    std::string last4;
};

struct Promotion {
    std::string code;
    std::string description;
};

class PaymentProvider {
  public:
    virtual ~PaymentProvider() = default;
    virtual CardOutcome check_card(const CardDetails& card) = 0;
    // The promotion behind `code`, when it is one and may be used now.
    virtual std::optional<Promotion> promotion(db::Connection& connection,
                                               std::string_view code) = 0;
};

class StandInProvider final : public PaymentProvider {
  public:
    CardOutcome check_card(const CardDetails& card) override;
    std::optional<Promotion> promotion(db::Connection& connection, std::string_view code) override;
};

// The provider this process uses.
PaymentProvider& provider();

// Upper-cased and trimmed, as codes are stored.
std::string normalise_code(std::string_view code);

} // namespace ostrel::billing
