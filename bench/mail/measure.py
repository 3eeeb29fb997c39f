"""Times the mail backend on loopback with the session of a curl cookie jar, each figure next to
the project layout read of the same server in the same run:
  - the inbox page data, whole and the screen's first read (asking for gzip, as browsers do, so
    the compression is in the figure);
  - the mail page of the newest and of the first item of a 200-item thread;
  - sending a mail to 100 recipients with 8 attachments (the notices are queued in the send's
    transaction; their delivery happens after the reply and is not in the figure).
  measure.py JAR BASE_URL IDS_JSON REPS"""
import http.cookiejar
import json
import statistics
import sys
import time
import urllib.request

jar_path, base, ids_path, reps = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
with open(ids_path) as f:
    ids = json.load(f)
jar = http.cookiejar.MozillaCookieJar(jar_path)
jar.load(ignore_discard=True, ignore_expires=True)
opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
scope = f"{ids['organisationId']}/{ids['projectId']}"


def call(url, body=None):
    headers = {"Accept-Encoding": "gzip"}
    data = None
    if body is not None:
        data = json.dumps(body).encode()
        headers["Content-Type"] = "application/json"
    request = urllib.request.Request(base + url, data=data, headers=headers)
    with opener.open(request) as reply:
        return reply.read()


def median_ms(url, body=None, check=None):
    call(url, body)  # warm the caches once
    times = []
    for _ in range(reps):
        start = time.perf_counter()
        reply = call(url, body)
        times.append((time.perf_counter() - start) * 1000)
        if check:
            check(reply)
    return statistics.median(times), len(reply)


def verdict(ms, target):
    return f"(target ≤ {target} ms: {'met' if ms <= target else 'NOT met'})"


baseline_ms, _ = median_ms(f"/api/project/{scope}/layout")
ratio = lambda ms: f"{ms / baseline_ms:.1f}x the project layout read ({baseline_ms:.2f} ms)"

# The inbox screen paints its first page from the newest 100 and reads the whole inbox after.
inbox = f"/api/project/{scope}/mail/inbox"
for name, url in (("whole page data", inbox), ("first read (newest 100)", inbox + "?limit=100")):
    inbox_ms, inbox_bytes = median_ms(url)
    print(f"mail inbox {name}, {ids['mailItems']:,} mail items: {inbox_ms:.1f} ms, "
          f"{inbox_bytes / 1e6:.2f} MB gzipped = {ratio(inbox_ms)} {verdict(inbox_ms, 150)}")

for label, mail in (("its newest item (199 earlier mails)", ids["threadLast"]),
                    ("its first item", ids["threadFirst"])):
    ms, size = median_ms(f"/api/project/{scope}/mail/{mail}")
    print(f"mail page of a 200-item thread, {label}: {ms:.1f} ms, {size / 1e3:.0f} kB = "
          f"{ratio(ms)} {verdict(ms, 100)}")

form = {
    "mailType": ids["mailType"],
    "status": ids["status"],
    "to": ids["recipients"][:80],
    "cc": ids["recipients"][80:100],
    "subject": "Issue of the level 3 drawings",
    "body": "<p>Please find the revised drawings attached.</p>" * 10,
    "isDraft": False,
    "customFields": {},
    "attachments": ids["attachments"],
}


def sent(reply):
    if not json.loads(reply).get("success"):
        raise SystemExit(f"bench mail: the send failed: {reply[:300]!r}")


send_ms, _ = median_ms(f"/api/projects/{ids['projectId']}/mail?action=send", form, sent)
print(f"mail send to 100 recipients with 8 attachments: {send_ms:.1f} ms = {ratio(send_ms)} "
      f"{verdict(send_ms, 100)}")
