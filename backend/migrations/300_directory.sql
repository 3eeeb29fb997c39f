-- Someone placed in an organisation by a person outside it waits for its administrators; until
-- then the membership carries them into the project that placed them, and nothing more.
CREATE TABLE directory_pending_members (
    organisation_user_id TEXT PRIMARY KEY REFERENCES organisation_users(id) ON DELETE CASCADE,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    requested_by TEXT REFERENCES users(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX directory_pending_members_organisation ON directory_pending_members(organisation_id);

-- An existing account named to administer a new organisation becomes its administrator only
-- when they accept. The token is stored hashed.
CREATE TABLE organisation_admin_invitations (
    id TEXT PRIMARY KEY,
    token_hash TEXT NOT NULL UNIQUE,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    invited_by TEXT REFERENCES users(id) ON DELETE SET NULL,
    project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
    template_id TEXT REFERENCES permission_templates(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    accepted_at TEXT
);
CREATE INDEX organisation_admin_invitations_user ON organisation_admin_invitations(user_id);
