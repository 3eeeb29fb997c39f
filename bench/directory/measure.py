"""Times the project people page data and, after a change of the template 2,000 people hold,
one holder's next project layout read; checks the layout shows the new rights at once.
Targets: people page <= 100 ms; the layout stays as fast as before the change."""
import http.cookiejar
import json
import statistics
import sys
import time
import urllib.request

base, org, project, template, reps = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])


def session(email):
    jar = http.cookiejar.CookieJar()
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
    body = json.dumps({"email": email, "password": "Ostrel-demo-1"}).encode()
    opener.open(urllib.request.Request(base + "/api/auth/login", body,
                                       {"Content-Type": "application/json"})).read()
    return opener


def timed(opener, path, method="GET", body=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(base + path, data, {"Content-Type": "application/json"},
                                     method=method)
    start = time.perf_counter()
    reply = opener.open(request).read()
    return (time.perf_counter() - start) * 1000, json.loads(reply)


admin, holder = session("admin@ostrel.test"), session("norights@ostrel.test")
people = f"/api/project/{org}/{project}/directory/people"
layout = f"/api/project/{org}/{project}/layout"
times = []
for _ in range(reps):
    ms, reply = timed(admin, people)
    times.append(ms)
count = len(reply["directory"]["users"])
print(f"people page data, {count} people: median {statistics.median(times):.1f} ms, "
      f"max {max(times):.1f} ms (target <= 100 ms)")
before = [timed(holder, layout)[0] for _ in range(reps)]
granted = [{"id": "p.mail.can_view_mail", "value": True}]
timed(admin, f"/api/permissions/template/{template}", "PUT",
      {"name": "Bench Shared", "description": "", "icon": "Users", "permissions": granted})
ms, reply = timed(holder, layout)
fresh = reply["projectPermissions"] == {"mail": ["can_view_mail"]}
after = [ms] + [timed(holder, layout)[0] for _ in range(reps - 1)]
print(f"layout before the change: median {statistics.median(before):.1f} ms; first read after: "
      f"{ms:.1f} ms, median after {statistics.median(after):.1f} ms; new rights at once: {fresh}")
sys.exit(0 if fresh else 1)
