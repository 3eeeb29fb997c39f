"""Fills the demo project Riverside Tower with project mail, straight into SQLite.

`fill.py DB COUNT` adds 120 members of four other organisations, COUNT sent mail items in
threads of one to six (half sent by the host's people to the others, half the other way, each
with one to three To and up to two Cc recipients, a status on most, attachments on a third),
one thread of 200 replies, each answering the one before, and eight uploaded files of the
admin's for the send. It prints the ids the measurements need as JSON.
"""
import datetime
import json
import os
import random
import sqlite3
import sys

db = sqlite3.connect(sys.argv[1])
count = int(sys.argv[2])
rng = random.Random(21)
org, project = db.execute(
    "SELECT organisation_id, id FROM projects WHERE name = 'Riverside Tower'").fetchone()
now = "2026-01-01T00:00:00.000Z"
START = datetime.datetime(2024, 1, 1)


def one(sql, *params):
    return db.execute(sql, params).fetchone()


admin_user, admin_member = one(
    "SELECT u.id, ou.id FROM users u JOIN organisation_users ou ON ou.user_id = u.id "
    "WHERE u.email = 'admin@ostrel.test' AND ou.organisation_id = ?", org)


def entries(kind):
    return [row[0] for row in db.execute(
        "SELECT id FROM option_entries WHERE project_id = ? AND kind = ? ORDER BY position",
        (project, kind))]


types, statuses = entries("mail_type"), entries("mail_status")
if not types or not statuses:
    sys.exit("fill.py: the demo project has no mail types or statuses (seed --demo first)")
codes = dict(db.execute("SELECT entry_id, code FROM mail_type_codes"))

# People: the host's own (the admin among them) and 30 of each of four other organisations.
host_people = [(admin_user, admin_member, org, "admin@ostrel.test")]
others = []
for o in range(4):
    oid = f"bench-mail-org-{o}"
    db.execute("INSERT INTO organisations (id, name, account_type, created_at) "
               "VALUES (?, ?, 'guest', ?)", (oid, f"Bench Consultants {o}", now))
    db.execute("INSERT INTO project_organisations (project_id, organisation_id, created_at) "
               "VALUES (?, ?, ?)", (project, oid, now))
for p in range(120):
    own = p < 20
    oid = org if own else f"bench-mail-org-{p % 4}"
    uid, ouid, email = f"bench-mail-user-{p:03d}", f"bench-mail-ou-{p:03d}", f"mail{p}@bench.test"
    db.execute("INSERT INTO users (id, email, first_name, last_name, job_title, verified, "
               "created_at) VALUES (?, ?, ?, ?, 'Engineer', 1, ?)",
               (uid, email, f"Mailfirst{p}", f"Maillast{p}", now))
    db.execute("INSERT INTO organisation_users (id, organisation_id, user_id, created_at) "
               "VALUES (?, ?, ?, ?)", (ouid, oid, uid, now))
    db.execute("INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
               "created_at) VALUES (?, ?, ?, ?, ?)", (f"bench-mail-pu-{p:03d}", project, uid, ouid, now))
    (host_people if own else others).append((uid, ouid, oid, email))

WORDS = ("the level three slab pour is moved to Thursday please confirm the revised "
         "reinforcement drawings and the crane booking before the inspection note that the "
         "facade brackets on grid C need a structural review and the site access changes").split()


def body():
    paragraphs = []
    for _ in range(rng.randint(1, 4)):
        words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(12, 40)))
        paragraphs.append(f"<p>{words.capitalize()}.</p>")
    return "".join(paragraphs)


counters = {}
mail_rows, recipient_rows, attachment_rows = [], [], []


def add_mail(number, parent, thread, level, sender, recipients, attach, minute):
    mid = f"bench-mail-{number:06d}"
    type_id = rng.choice(types)
    key = (sender[2], codes.get(type_id, "GEN"))
    counters[key] = counters.get(key, 0) + 1
    # A prefix of its own, so that no number here meets one the server gives.
    prefix = "BENCHH" if sender[2] == org else f"BENCH{sender[2][-1]}"
    stamp = (START + datetime.timedelta(minutes=minute)).strftime("%Y-%m-%dT%H:%M:%S.000Z")
    status = rng.choice(statuses) if rng.random() < 0.8 else None
    mail_rows.append((mid, org, project, parent, thread, level,
                      f"{prefix}-{key[1]}-{counters[key]:03d}", type_id, status,
                      f"Bench mail {number}: {' '.join(rng.choice(WORDS) for _ in range(6))}",
                      body(), sender[0], sender[1], sender[2], stamp, stamp))
    for position, (kind, person) in enumerate(recipients, 1):
        recipient_rows.append((mid, kind, position, person[0], person[1], person[2], person[3]))
    for position in range(1, attach + 1):
        if rng.random() < 0.5:
            attachment_rows.append((f"{mid}-a{position}", mid, position, "local",
                                    f"site-photo-{number}-{position}.jpg", None,
                                    f"mail-attachments/bench-{number}-{position}.jpg",
                                    "image/jpeg", 250000 + number))
        else:
            attachment_rows.append((f"{mid}-a{position}", mid, position, "mail-reference",
                                    f"Mail: Bench mail {number // 2}", f"bench-mail-{number // 2:06d}",
                                    None, None, 0))
    return mid


def pick_recipients(side):
    people = others if side == "out" else host_people
    chosen = rng.sample(people, rng.randint(1, 3) + rng.randint(0, 2))
    split = max(1, len(chosen) - rng.randint(0, 2))
    return [("to", p) for p in chosen[:split]] + [("cc", p) for p in chosen[split:]]


number = 0
while number < count:
    thread_size = min(rng.randint(1, 6), count - number)
    thread = parent = None
    for level in range(thread_size):
        side = "out" if (number // 7 + level) % 2 == 0 else "in"
        sender = rng.choice(host_people if side == "out" else others)
        attach = rng.randint(1, 3) if rng.random() < 0.33 else 0
        mid = add_mail(number, parent, thread or f"bench-mail-{number:06d}", level, sender,
                       pick_recipients(side), attach, number * 3)
        thread = thread or mid
        parent = mid
        number += 1

# One long thread: 200 replies, each answering the one before, between the admin and others.
long_thread = parent = None
for level in range(200):
    side = "out" if level % 2 == 0 else "in"
    sender = host_people[0] if side == "out" else others[level % len(others)]
    mid = add_mail(count + level, parent, long_thread or f"bench-mail-{count:06d}", level,
                   sender, pick_recipients(side), 1 if level % 4 == 0 else 0, count * 3 + level)
    long_thread = long_thread or mid
    parent = mid

db.executemany(
    "INSERT INTO mail_items (id, organisation_id, project_id, parent_id, thread_id, level, "
    "mail_number, mail_type_id, status_id, subject, body, is_draft, from_user_id, "
    "from_organisation_user_id, from_organisation_id, created_at, modified_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)", mail_rows)
db.executemany(
    "INSERT INTO mail_recipients (mail_id, kind, position, user_id, organisation_user_id, "
    "organisation_id, email) VALUES (?, ?, ?, ?, ?, ?, ?)", recipient_rows)
db.executemany(
    "INSERT INTO mail_attachments (id, mail_id, position, kind, name, reference_id, "
    "storage_key, content_type, size) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", attachment_rows)

# The admin's eight uploads for the send, with their bytes: the server's clean-up removes
# records whose bytes are missing.
uploads = []
objects = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "objects", org)
os.makedirs(objects, exist_ok=True)
uploaded = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")
for f in range(8):
    key, file_id = f"mail-attachments/bench-send-{f}.pdf", f"bench-send-file-{f}"
    with open(os.path.join(objects, file_id), "wb") as out:
        out.write(b"%PDF-1.4\n" + b"0" * (900000 + f - 9))
    db.execute("INSERT INTO files (id, organisation_id, project_id, storage_key, file_name, "
               "content_type, size, uploaded_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               (file_id, org, project, key, f"drawing-{f}.pdf", "application/pdf", 900000 + f,
                admin_user, uploaded))
    uploads.append({"attachmentType": "local", "name": f"drawing-{f}.pdf", "size": 900000 + f,
                    "type": "application/pdf", "key": key})
db.commit()

print(json.dumps({
    "organisationId": org,
    "projectId": project,
    "threadFirst": long_thread,
    "threadLast": parent,
    "mailType": types[0],
    "status": statuses[0],
    "recipients": [f"{p[3]}|{p[1]}" for p in (host_people[1:] + others)[:100]],
    "attachments": uploads,
    "mailItems": len(mail_rows),
}))
