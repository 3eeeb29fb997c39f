-- What the organisation and project set-up screens keep. Business numbers are stored
-- normalised (no blanks or punctuation, upper case), so that one company typed two ways is
-- still one company.
ALTER TABLE organisations ADD COLUMN description TEXT;
ALTER TABLE organisations ADD COLUMN business_number TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN discipline TEXT;
ALTER TABLE organisations ADD COLUMN mail_prefix TEXT;
ALTER TABLE organisations ADD COLUMN photo TEXT;
ALTER TABLE organisations ADD COLUMN created_by TEXT;
-- Two organisations with the same name and business number cannot be told apart.
CREATE UNIQUE INDEX organisations_identity ON organisations (LOWER(name), business_number);

-- Counted per person and day; kept apart from organisations so that deleting one does not
-- hand the allowance back.
CREATE TABLE organisation_creations (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL
);
CREATE INDEX organisation_creations_user ON organisation_creations (user_id, created_at);

CREATE TABLE organisation_offices (
    organisation_id TEXT PRIMARY KEY REFERENCES organisations(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    street_address1 TEXT,
    street_address2 TEXT,
    city TEXT,
    state TEXT,
    postal_code TEXT,
    country TEXT,
    modified_at TEXT NOT NULL
);

-- Project details. The value is kept as the decimal text it was given: never a float.
ALTER TABLE projects ADD COLUMN project_value TEXT;
ALTER TABLE projects ADD COLUMN project_type TEXT;
ALTER TABLE projects ADD COLUMN project_status TEXT;
ALTER TABLE projects ADD COLUMN project_stage TEXT;
ALTER TABLE projects ADD COLUMN project_category TEXT;
ALTER TABLE projects ADD COLUMN start_date TEXT;
ALTER TABLE projects ADD COLUMN end_date TEXT;
ALTER TABLE projects ADD COLUMN project_owner TEXT;
ALTER TABLE projects ADD COLUMN project_manager TEXT;
ALTER TABLE projects ADD COLUMN street_address1 TEXT;
ALTER TABLE projects ADD COLUMN street_address2 TEXT;
ALTER TABLE projects ADD COLUMN city TEXT;
ALTER TABLE projects ADD COLUMN state TEXT;
ALTER TABLE projects ADD COLUMN postal_code TEXT;
ALTER TABLE projects ADD COLUMN country TEXT;
ALTER TABLE projects ADD COLUMN time_zone TEXT;
ALTER TABLE projects ADD COLUMN latitude TEXT;
ALTER TABLE projects ADD COLUMN longitude TEXT;
ALTER TABLE projects ADD COLUMN photo TEXT;

CREATE TABLE project_admins (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    organisation_user_id TEXT NOT NULL REFERENCES organisation_users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL,
    UNIQUE (project_id, organisation_user_id)
);

-- Logos and cover photos: each is a stored file of its organisation (project '' for the
-- organisation's own), one per kind, so that a new photo never replaces the logo.
CREATE TABLE organisation_images (
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL DEFAULT '',
    kind TEXT NOT NULL CHECK (kind IN ('logo', 'photo')),
    file_id TEXT NOT NULL REFERENCES files(id) ON DELETE CASCADE,
    extension TEXT NOT NULL,
    content_type TEXT NOT NULL,
    PRIMARY KEY (organisation_id, project_id, kind)
);

ALTER TABLE organisation_applications ADD COLUMN message TEXT;
ALTER TABLE organisation_applications ADD COLUMN admin_response TEXT;
ALTER TABLE organisation_applications ADD COLUMN date_reviewed TEXT;
ALTER TABLE organisation_applications ADD COLUMN reviewed_by TEXT;
ALTER TABLE organisation_applications ADD COLUMN project_id TEXT REFERENCES projects(id) ON DELETE CASCADE;
ALTER TABLE organisation_applications ADD COLUMN initiated_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL;
CREATE INDEX organisation_applications_owner ON organisation_applications (organisation_id, status);

-- Stored objects whose records are gone: written in the transaction that removes the
-- records, removed after it commits, and finished by the clean-up pass after a crash.
CREATE TABLE stored_object_removals (
    id TEXT PRIMARY KEY,
    tenant TEXT NOT NULL,
    object_key TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('object', 'upload')),
    created_at TEXT NOT NULL
);
