-- Where a received part lies in its upload's data file; NULL when the part is kept as a file
-- of its own (its place in the whole was not known when it arrived).
ALTER TABLE multipart_parts ADD COLUMN data_offset BIGINT;
