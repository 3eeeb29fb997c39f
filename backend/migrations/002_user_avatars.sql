-- A user's profile photo: one stored object per user, named by a fresh id on every upload so
-- that an address handed out earlier stops working once the photo is replaced or removed.
CREATE TABLE user_avatars (
    user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    object_id TEXT NOT NULL,
    extension TEXT NOT NULL,
    content_type TEXT NOT NULL,
    size BIGINT NOT NULL,
    created_at TEXT NOT NULL
);
