// The calls of the card form: a card becomes a payment method id, and a promotion code is
// checked before paying. Card numbers are checked and forgotten; only brand and last four
// digits are kept.
#include "billing/routes.hpp"

#include "app.hpp"
#include "billing/provider.hpp"
#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "core/gate.hpp"

namespace ostrel::billing {

namespace {

constexpr std::size_t code_limit = 50;

// Keeps the digits and drops spaces and hyphens. Any other character empties the whole result, so
// "4242 4242" gives "42424242" but "4242x" gives "", which check_card then refuses as incomplete.
std::string digits_of(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            out.push_back(c);
        } else if (c != ' ' && c != '-') {
            return "";
        }
    }
    return out;
}

http::Response create_payment_method(App& app, http::Request& request, Access& access) {
    auto fields = read_fields(request);
    CardDetails card;
    card.number = digits_of(field_text(fields, "cardNumber", 40));
    card.exp_month = static_cast<int>(field_integer(fields, "expMonth", 0, 0, 99));
    card.exp_year = static_cast<int>(field_integer(fields, "expYear", 0, 0, 9999));
    // Two-digit years are read as this century: 31 becomes 2031. Zero stays zero, so that
    // check_card can report the date as incomplete.
    if (card.exp_year > 0 && card.exp_year < 100) {
        card.exp_year += 2000;
    }
    card.cvc = digits_of(field_text(fields, "cvc", 8));
    // Only the upper limits are tested here; check_card tests the lower ones.
    if (card.number.size() > 19 || card.cvc.size() > 4) {
        return fail(400, "Your card number is invalid.");
    }
    auto outcome = provider().check_card(card);
    if (!outcome.accepted) {
        // A well-formed card that was declined answers 402 and mistyped details answer 400. The
        // two are told apart by the message text alone.
        return fail(outcome.error == "Your card was declined." ? 402 : 400, outcome.error);
    }
    auto id = "pm_" + crypto::random_id();
    // The row is tied to the caller and starts without a used_at, which is what subscribe() later
    // looks for when it claims the card.
    app.database->query("INSERT INTO billing_payment_methods (id, user_id, brand, last4, "
                        "exp_month, exp_year, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                        {id, access.user().id, outcome.brand, outcome.last4, card.exp_month,
                         card.exp_year, now_iso()});
    return ok({{"paymentMethodId", id}, {"brand", outcome.brand}, {"last4", outcome.last4}});
}

// A bad code is a normal answer with valid set to false, not an error status. Nothing is reserved
// by asking, so subscribe() looks the code up again.
http::Response validate_promotion(App& app, http::Request& request, Access&) {
    auto code = field_text(read_fields(request), "code", code_limit);
    if (normalise_code(code).empty()) {
        return ok({{"valid", false}, {"error", "Enter a promotion code."}});
    }
    // The raw text is passed on because promotion() normalises it itself. The leased connection is
    // a temporary that lives until the end of this statement.
    auto promotion = provider().promotion(*app.database->lease(), code);
    if (!promotion) {
        return ok({{"valid", false}, {"error", "This promotion code is not valid."}});
    }
    return ok(
        {{"valid", true}, {"code", promotion->code}, {"description", promotion->description}});
}

} // namespace

// An empty result means success and a response means refusal. The refusal over a promotion code
// comes after the card has been claimed, so the caller must roll the transaction back on any
// response, or the card stays used up.
std::optional<http::Response> subscribe(db::Connection& tx, std::string_view user_id,
                                        std::string_view organisation_id,
                                        std::string_view payment_method_id,
                                        const std::optional<std::string>& promotion_code) {
    if (payment_method_id.empty()) {
        return fail(400, "A payment method is required for a host organisation");
    }
    // Claimed in one statement: two creations racing for one card cannot both win it.
    auto claimed = tx.query("UPDATE billing_payment_methods SET used_at = $3, "
                            "used_by_organisation_id = $4 WHERE id = $1 AND user_id = $2 "
                            "AND used_at IS NULL RETURNING id",
                            {payment_method_id, user_id, now_iso(), organisation_id});
    // An unknown id, another user's card and a card already used all end here with the same
    // answer.
    if (claimed.empty()) {
        return fail(400, "The payment method is not valid. Please enter your card again.");
    }
    std::optional<std::string> code;
    // A missing code and one of only whitespace both mean no promotion, and the subscription is
    // stored without one.
    if (promotion_code && !normalise_code(*promotion_code).empty()) {
        // Looked up on tx, so the check belongs to the same transaction as the claim and the
        // insert.
        auto promotion = provider().promotion(tx, *promotion_code);
        if (!promotion) {
            return fail(400, "This promotion code is not valid.");
        }
        code = promotion->code;
    }
    tx.query("INSERT INTO billing_subscriptions (organisation_id, plan, payment_method_id, "
             "promotion_code, created_by, created_at) VALUES ($1, 'host', $2, $3, $4, $5)",
             {organisation_id, payment_method_id, code, user_id, now_iso()});
    return std::nullopt;
}

void add_routes(http::Router& router, App& app) {
    Routes routes(router, app);
    // Adapts a handler taking the app, the request and the caller's Access to the shape the router
    // calls. The app is held by reference and must outlive the router.
    auto with = [&app](auto handler) {
        return [&app, handler](http::Request& r, Scope& s) { return handler(app, r, s.caller()); };
    };
    // Only this call inserts a row, so only it is marked writes(); the promotion check is a POST
    // that just reads.
    routes.add("POST", "/api/billing/payment-methods", signed_in().writes(),
               with(create_payment_method));
    routes.add("POST", "/api/billing/validate-promo", signed_in(), with(validate_promotion));
}

} // namespace ostrel::billing
