-- Reusable mail text: templates of an organisation (all its projects), of one project, or of
-- one user (every project they take part in), and each user's signatures.

CREATE TABLE mail_text_templates (
    id TEXT PRIMARY KEY,
    organisation_id TEXT REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
    user_id TEXT REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    content TEXT NOT NULL DEFAULT '',
    -- A JSON list of mail type ids the template is offered for; NULL offers it for every type.
    mail_type_ids TEXT,
    created_at TEXT NOT NULL,
    -- A personal template belongs to its user alone; the others to an organisation, and a
    -- project's also to that project.
    CHECK ((user_id IS NOT NULL AND organisation_id IS NULL AND project_id IS NULL) OR
           (user_id IS NULL AND organisation_id IS NOT NULL))
);
CREATE INDEX mail_text_templates_owner ON mail_text_templates(organisation_id, project_id);
CREATE INDEX mail_text_templates_user ON mail_text_templates(user_id);

CREATE TABLE mail_signatures (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    content TEXT NOT NULL,
    is_default_new INTEGER NOT NULL DEFAULT 0,
    is_default_reply INTEGER NOT NULL DEFAULT 0,
    is_default_forward INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);
CREATE INDEX mail_signatures_user ON mail_signatures(user_id, name);
-- At most one signature of a user is the default of each context.
CREATE UNIQUE INDEX mail_signatures_default_new ON mail_signatures(user_id) WHERE is_default_new = 1;
CREATE UNIQUE INDEX mail_signatures_default_reply ON mail_signatures(user_id) WHERE is_default_reply = 1;
CREATE UNIQUE INDEX mail_signatures_default_forward ON mail_signatures(user_id) WHERE is_default_forward = 1;
