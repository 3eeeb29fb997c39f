-- Project mail. Mail types, statuses and responses are option_entries of kinds 'mail_type',
-- 'mail_status' and 'mail_response', activated per project like the other tools' lists.

-- The short code a mail type contributes to its mail numbers (ACME-RFI-001).
CREATE TABLE mail_type_codes (
    entry_id TEXT PRIMARY KEY REFERENCES option_entries(id) ON DELETE CASCADE,
    code TEXT NOT NULL
);

CREATE TABLE mail_custom_fields (
    id TEXT PRIMARY KEY,
    mail_type_id TEXT NOT NULL REFERENCES option_entries(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    field_type TEXT NOT NULL DEFAULT 'text',
    required INTEGER NOT NULL DEFAULT 0,
    position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX mail_custom_fields_type ON mail_custom_fields(mail_type_id, position);

-- A draft belongs to its author alone until it is sent; then it gets its number and is seen
-- by the sender's and the recipients' organisations.
CREATE TABLE mail_items (
    id TEXT PRIMARY KEY,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    parent_id TEXT REFERENCES mail_items(id) ON DELETE SET NULL,
    thread_id TEXT NOT NULL,
    level INTEGER NOT NULL DEFAULT 0,
    mail_number TEXT NOT NULL DEFAULT '',
    mail_type_id TEXT REFERENCES option_entries(id) ON DELETE SET NULL,
    status_id TEXT REFERENCES option_entries(id) ON DELETE SET NULL,
    response_id TEXT REFERENCES option_entries(id) ON DELETE SET NULL,
    response_date TEXT,
    subject TEXT NOT NULL,
    body TEXT NOT NULL DEFAULT '',
    custom_fields TEXT NOT NULL DEFAULT '{}',
    is_draft INTEGER NOT NULL DEFAULT 1,
    from_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    from_organisation_user_id TEXT,
    from_organisation_id TEXT REFERENCES organisations(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL,
    modified_at TEXT NOT NULL
);
CREATE INDEX mail_items_project ON mail_items(project_id, is_draft, created_at);
CREATE INDEX mail_items_thread ON mail_items(thread_id);
CREATE INDEX mail_items_sender ON mail_items(project_id, from_organisation_id);
CREATE UNIQUE INDEX mail_items_number ON mail_items(project_id, mail_number) WHERE mail_number <> '';

-- The address is the membership's at the time of sending, never a client's text.
CREATE TABLE mail_recipients (
    mail_id TEXT NOT NULL REFERENCES mail_items(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('to', 'cc')),
    position INTEGER NOT NULL,
    user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    organisation_user_id TEXT NOT NULL,
    organisation_id TEXT NOT NULL,
    email TEXT NOT NULL,
    PRIMARY KEY (mail_id, kind, organisation_user_id)
);
CREATE INDEX mail_recipients_organisation ON mail_recipients(organisation_id, mail_id);

CREATE TABLE mail_attachments (
    id TEXT PRIMARY KEY,
    mail_id TEXT NOT NULL REFERENCES mail_items(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('local', 'document-reference', 'mail-reference')),
    name TEXT NOT NULL,
    reference_id TEXT,
    storage_key TEXT,
    content_type TEXT,
    size BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX mail_attachments_mail ON mail_attachments(mail_id, position);
CREATE INDEX mail_attachments_key ON mail_attachments(storage_key);

CREATE TABLE mail_status_changes (
    id TEXT PRIMARY KEY,
    mail_id TEXT NOT NULL REFERENCES mail_items(id) ON DELETE CASCADE,
    status_id TEXT,
    status_name TEXT NOT NULL,
    user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    organisation_id TEXT REFERENCES organisations(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX mail_status_changes_mail ON mail_status_changes(mail_id, created_at);

-- The last number given per project, sending organisation and type code: raised in the send's
-- own transaction, so a rolled-back send leaves no gap and two sends never share a number.
CREATE TABLE mail_counters (
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    organisation_id TEXT NOT NULL,
    type_code TEXT NOT NULL,
    last_value INTEGER NOT NULL,
    PRIMARY KEY (project_id, organisation_id, type_code)
);

CREATE TABLE distribution_groups (
    id TEXT PRIMARY KEY,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX distribution_groups_project ON distribution_groups(project_id, created_at);

CREATE TABLE distribution_group_members (
    id TEXT PRIMARY KEY,
    group_id TEXT NOT NULL REFERENCES distribution_groups(id) ON DELETE CASCADE,
    organisation_user_id TEXT NOT NULL REFERENCES organisation_users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL,
    UNIQUE (group_id, organisation_user_id)
);
