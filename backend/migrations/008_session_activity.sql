-- Idle sessions expire: a session remembers when it was last used. Verification attempts are
-- counted across codes for a window that a new code does not reset.
ALTER TABLE sessions ADD COLUMN last_seen_at TEXT NOT NULL DEFAULT '';
UPDATE sessions SET last_seen_at = created_at;
CREATE INDEX sessions_expiry ON sessions(expires_at);
ALTER TABLE email_codes ADD COLUMN attempts_until TEXT NOT NULL DEFAULT '';
CREATE INDEX one_time_tokens_expiry ON one_time_tokens(expires_at);
