-- One row per revision of a project document. The id is the id of the stored file the
-- revision was uploaded as, so "documentId" means the same thing to storage and register.
-- state: 'provisional' (just uploaded, being completed), 'temporary' (parked),
-- 'registered' (in the register). register_sequence orders registrations within a project:
-- the registered revision with the highest sequence is its number's current revision.
CREATE TABLE document_revisions (
    id TEXT PRIMARY KEY,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    storage_key TEXT NOT NULL,
    file_name TEXT NOT NULL,
    content_type TEXT NOT NULL,
    size BIGINT NOT NULL DEFAULT 0,
    document_number TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    revision TEXT NOT NULL DEFAULT '',
    revision_date TEXT,
    type_id TEXT REFERENCES option_entries(id) ON DELETE SET NULL,
    status_id TEXT REFERENCES option_entries(id) ON DELETE SET NULL,
    discipline_id TEXT REFERENCES option_entries(id) ON DELETE SET NULL,
    notes TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL CHECK (state IN ('provisional', 'temporary', 'registered')),
    register_sequence BIGINT,
    obsolete INTEGER NOT NULL DEFAULT 0,
    created_by TEXT NOT NULL REFERENCES users(id),
    author_organisation_user_id TEXT,
    author_organisation_id TEXT REFERENCES organisations(id) ON DELETE SET NULL,
    page_count INTEGER,
    thumbnail_state TEXT NOT NULL DEFAULT 'pending',
    thumbnail_generated_at TEXT,
    created_at TEXT NOT NULL,
    modified_at TEXT NOT NULL
);
CREATE INDEX document_revisions_project ON document_revisions(project_id, state, document_number);

-- Written by project mail when a revision is sent as an attachment; a revision with a row
-- here has been issued and can no longer be deleted.
CREATE TABLE document_mail_references (
    document_id TEXT NOT NULL REFERENCES document_revisions(id) ON DELETE CASCADE,
    mail_item_id TEXT NOT NULL,
    mail_number TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '',
    from_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    from_organisation_id TEXT REFERENCES organisations(id) ON DELETE SET NULL,
    sent_at TEXT NOT NULL,
    PRIMARY KEY (document_id, mail_item_id)
);
CREATE INDEX document_mail_references_mail ON document_mail_references(mail_item_id);

-- Public share links: only the token's hash is kept.
CREATE TABLE document_public_links (
    token_hash TEXT PRIMARY KEY,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    created_by TEXT NOT NULL REFERENCES users(id),
    expires_at TEXT NOT NULL,
    access_count INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);

CREATE TABLE document_public_link_items (
    token_hash TEXT NOT NULL REFERENCES document_public_links(token_hash) ON DELETE CASCADE,
    document_id TEXT NOT NULL REFERENCES document_revisions(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY (token_hash, document_id)
);
