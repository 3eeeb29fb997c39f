"""Fills the demo project Riverside Tower with register revisions, straight into SQLite:
three revisions per number, a status, type and discipline on each, one in fifty obsolete.
`fill.py DB ids` prints "organisationId/projectId" instead."""
import sqlite3
import sys

db = sqlite3.connect(sys.argv[1])
org, project = db.execute(
    "SELECT organisation_id, id FROM projects WHERE name = 'Riverside Tower'").fetchone()
if sys.argv[2] == "ids":
    print(f"{org}/{project}")
    sys.exit(0)

count = int(sys.argv[2])
user, member = db.execute(
    "SELECT u.id, ou.id FROM users u JOIN organisation_users ou ON ou.user_id = u.id "
    "WHERE u.email = 'admin@ostrel.test'").fetchone()
now = "2026-01-01T00:00:00.000Z"
options = {}
for kind, names in (("document_type", ["Drawing", "Report", "Specification"]),
                    ("document_status", ["For Review", "Approved", "For Construction"]),
                    ("document_discipline", ["Architecture", "Structural", "Civil", "Electrical"])):
    options[kind] = []
    for position, name in enumerate(names):
        entry = f"bench-{kind}-{position}"
        db.execute("INSERT INTO option_entries (id, organisation_id, project_id, kind, name, "
                   "position, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   (entry, org, project, kind, name, position, now))
        options[kind].append(entry)

def row(i):
    number = f"RT-{i // 3:06d}"
    pick = lambda kind: options[kind][i % len(options[kind])]
    return (f"bench-{i:07d}", org, project, f"documents/bench-{i}.pdf", f"sheet-{i}.pdf",
            "application/pdf", 100000 + i, number, f"Sheet {i // 3}", str(i % 3 + 1),
            "2026-01-01", pick("document_type"), pick("document_status"),
            pick("document_discipline"), "registered", i + 1, 1 if i % 50 == 0 else 0, user,
            member, org, org, now, now)

db.executemany(
    "INSERT INTO document_revisions (id, organisation_id, project_id, storage_key, file_name, "
    "content_type, size, document_number, title, revision, revision_date, type_id, status_id, "
    "discipline_id, state, register_sequence, obsolete, created_by, "
    "author_organisation_user_id, author_organisation_id, uploader_organisation_id, created_at, "
    "modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    (row(i) for i in range(count)))
db.commit()
