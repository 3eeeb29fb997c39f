"""Deletes a project of COUNT revisions and their files while wrk reads GET /api/layout as a
signed-in user of another organisation, and compares that read's p99 with the same wrk run
without a delete. Project A is deleted first on its own: it sizes the wrk runs so that the
delete of project B fills most of its run. Target: p99 during the delete <= 50 ms.
Usage: measure.py BASE DATA_DIR ORG PROJECT_A PROJECT_B CONNECTIONS"""
import http.cookiejar
import json
import math
import os
import subprocess
import sys
import time
import urllib.request

base, data, org, project_a, project_b = sys.argv[1:6]
connections = int(sys.argv[6])


def session(email):
    jar = http.cookiejar.CookieJar()
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
    body = json.dumps({"email": email, "password": "Ostrel-demo-1"}).encode()
    opener.open(urllib.request.Request(base + "/api/auth/login", body,
                                       {"Content-Type": "application/json"})).read()
    cookie = next(c for c in jar if c.name == "ostrel_session")
    return opener, f"{cookie.name}={cookie.value}"


def delete(opener, project):
    request = urllib.request.Request(base + "/api/projects/delete",
                                     json.dumps({"projectId": project}).encode(),
                                     {"Content-Type": "application/json"}, method="DELETE")
    start = time.perf_counter()
    reply = json.loads(opener.open(request).read())
    seconds = time.perf_counter() - start
    if not reply.get("success"):
        sys.exit(f"delete of {project} failed: {reply}")
    return seconds


def wrk_start(seconds, cookie):
    return subprocess.Popen(
        ["wrk", "-t2", f"-c{connections}", f"-d{seconds}s", "--latency", "-H", f"Cookie: {cookie}",
         base + "/api/layout"], stdout=subprocess.PIPE, text=True)


def to_ms(text):
    for unit, factor in (("us", 0.001), ("ms", 1.0), ("s", 1000.0)):
        if text.endswith(unit):
            return float(text[:-len(unit)]) * factor
    raise ValueError(text)


def wrk_result(process):
    out, _ = process.communicate()
    p50 = p99 = None
    requests = errors = 0
    for line in out.splitlines():
        fields = line.split()
        if fields[:1] == ["50%"]:
            p50 = to_ms(fields[1])
        if fields[:1] == ["99%"]:
            p99 = to_ms(fields[1])
        if "requests in" in line:
            requests = int(fields[0])
        if line.strip().startswith("Non-2xx"):
            errors = int(fields[-1])
    if p99 is None or errors:
        sys.exit(f"wrk failed ({errors} non-2xx):\n{out}")
    return p50, p99, requests


def objects_left(project_prefix):
    folder = os.path.join(data, "objects", org)
    return sum(1 for name in os.listdir(folder) if name.startswith(project_prefix))


admin, _ = session("admin@ostrel.test")
_, reader = session("guest@ostrel.test")
first = delete(admin, project_a)
seconds = max(3, math.ceil(first * 1.3) + 1)

quiet = wrk_result(wrk_start(seconds, reader))
running = wrk_start(seconds, reader)
time.sleep(0.3)
second = delete(admin, project_b)
busy = wrk_result(running)

left = objects_left("bdel-a-") + objects_left("bdel-b-")
print(f"project delete: {first * 1000:.0f} ms (A, alone), {second * 1000:.0f} ms (B, under wrk); "
      f"stored objects left: {left}")
print(f"GET /api/layout p99 over {seconds} s, wrk -c{connections}: without delete "
      f"{quiet[1]:.1f} ms (p50 {quiet[0]:.1f}, {quiet[2]} requests), during delete "
      f"{busy[1]:.1f} ms (p50 {busy[0]:.1f}, {busy[2]} requests); ratio {busy[1] / quiet[1]:.2f}; "
      f"target <= 50 ms: {'met' if busy[1] <= 50 else 'MISSED'}")
sys.exit(0 if left == 0 else 1)
