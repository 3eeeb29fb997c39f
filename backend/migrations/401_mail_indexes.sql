-- A thread is read in its order through its own index. Without the order in it, a thread's
-- read can take the project's index instead and walk every mail of the project.
DROP INDEX mail_items_thread;
CREATE INDEX mail_items_thread_order ON mail_items(thread_id, created_at, id);
