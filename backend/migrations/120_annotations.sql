-- Markup drawn over a document revision's pages. The geometry and style travel as the client
-- sent them (a JSON object of bounded size) and are kept as text.
CREATE TABLE document_annotations (
    id TEXT PRIMARY KEY,
    organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    document_id TEXT NOT NULL REFERENCES document_revisions(id) ON DELETE CASCADE,
    annotation_type TEXT NOT NULL,
    page_number INTEGER NOT NULL,
    annotation_data TEXT NOT NULL,
    content TEXT NOT NULL DEFAULT '',
    color TEXT NOT NULL DEFAULT '',
    opacity INTEGER NOT NULL DEFAULT 100,
    created_by TEXT NOT NULL REFERENCES users(id),
    modified_by TEXT NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL,
    modified_at TEXT NOT NULL
);
CREATE INDEX document_annotations_document ON document_annotations(document_id, page_number);
