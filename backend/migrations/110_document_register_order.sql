-- The register is read in number order, newest registration first. An index in that order
-- spares sorting the whole register on every read; it also serves every lookup the old
-- (project, state, number) index did.
CREATE INDEX document_revisions_register_order ON document_revisions(
    project_id, state, document_number, register_sequence DESC, created_at DESC, id);
DROP INDEX document_revisions_project;
