-- Payment methods as the payment provider hands them back: only the provider's id and what
-- a person may be shown (brand, last four digits), never the card number.
CREATE TABLE billing_payment_methods (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    brand TEXT NOT NULL,
    last4 TEXT NOT NULL,
    exp_month INTEGER NOT NULL,
    exp_year INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    used_at TEXT,
    used_by_organisation_id TEXT
);
CREATE INDEX billing_payment_methods_user ON billing_payment_methods (user_id);

CREATE TABLE billing_promotion_codes (
    code TEXT PRIMARY KEY,
    description TEXT NOT NULL,
    percent_off INTEGER NOT NULL CHECK (percent_off BETWEEN 1 AND 100),
    expires_at TEXT,
    active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE billing_subscriptions (
    organisation_id TEXT PRIMARY KEY REFERENCES organisations(id) ON DELETE CASCADE,
    plan TEXT NOT NULL,
    payment_method_id TEXT NOT NULL,
    promotion_code TEXT,
    created_by TEXT NOT NULL,
    created_at TEXT NOT NULL
);
