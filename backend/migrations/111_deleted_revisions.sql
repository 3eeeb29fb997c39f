-- Where a deleted revision was, so that deleting it again (the upload screen removes the file,
-- then the revision) answers success to whoever may delete there, and "not found" to others.
CREATE TABLE deleted_document_revisions (
    id TEXT PRIMARY KEY,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    created_by TEXT NOT NULL,
    state TEXT NOT NULL,
    deleted_at TEXT NOT NULL
);

-- The organisation the uploader took part through: the author organisation can be changed
-- later, but who may see an unsent revision cannot.
ALTER TABLE document_revisions ADD COLUMN uploader_organisation_id TEXT;
UPDATE document_revisions SET uploader_organisation_id = author_organisation_id;
