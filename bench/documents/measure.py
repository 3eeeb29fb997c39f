"""Times GET requests with the session of a curl cookie jar; prints the register read's
median and its ratio to the baseline read measured in the same run: the whole page data, and
the first read the register screen makes (current rows and statuses). Both ask for gzip, as
browsers do, so the server's compression is in the figure."""
import http.cookiejar
import statistics
import sys
import time
import urllib.request

jar_path, reps, size, register, baseline = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
jar = http.cookiejar.MozillaCookieJar(jar_path)
jar.load(ignore_discard=True, ignore_expires=True)
opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))


def fetch(url):
    request = urllib.request.Request(url, headers={"Accept-Encoding": "gzip"})
    with opener.open(request) as reply:
        return reply.read()


def median_ms(url):
    fetch(url)  # warm the caches once
    times = []
    for _ in range(reps):
        start = time.perf_counter()
        body = fetch(url)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), len(body)


baseline_ms, _ = median_ms(baseline)
for name, url in (("page data", register), ("first read", register + "?fields=data,documentStatuses")):
    register_ms, register_bytes = median_ms(url)
    verdict = "" if size != 10000 else (" (target ≤ 150 ms: " + ("met" if register_ms <= 150 else "NOT met") + ")")
    print(f"register {name}, {size:,} revisions: {register_ms:.1f} ms, {register_bytes / 1e6:.2f} MB gzipped"
          f" = {register_ms / baseline_ms:.1f}x the project layout read ({baseline_ms:.2f} ms){verdict}")
