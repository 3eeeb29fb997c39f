-- A completed multipart upload keeps its row until it expires, naming the file it became, so
-- that a retried completion answers the same file instead of "not found".
ALTER TABLE multipart_uploads ADD COLUMN completed_file_id TEXT;
