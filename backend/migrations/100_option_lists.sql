-- Configurable option lists (types, statuses, disciplines, categories) of every tool. An entry
-- with project_id '' belongs to the organisation and reaches a project only once activated
-- there; an entry with a project_id belongs to that project alone.
CREATE TABLE option_entries (
    id TEXT PRIMARY KEY,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL DEFAULT '',
    kind TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    position INTEGER NOT NULL DEFAULT 0,
    badge_style TEXT NOT NULL DEFAULT 'default',
    created_at TEXT NOT NULL
);
CREATE INDEX option_entries_owner ON option_entries(organisation_id, kind, project_id);

CREATE TABLE option_activations (
    entry_id TEXT NOT NULL REFERENCES option_entries(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    is_active INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (entry_id, project_id)
);
