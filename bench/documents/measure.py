"""Times GET requests with the session of a curl cookie jar; prints the register read's
median and its ratio to the baseline read measured in the same run."""
import http.cookiejar
import statistics
import sys
import time
import urllib.request

jar_path, reps, size, register, baseline = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
jar = http.cookiejar.MozillaCookieJar(jar_path)
jar.load(ignore_discard=True, ignore_expires=True)
opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))


def median_ms(url):
    opener.open(url).read()  # warm the caches once
    times = []
    for _ in range(reps):
        start = time.perf_counter()
        body = opener.open(url).read()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), len(body)


register_ms, register_bytes = median_ms(register)
baseline_ms, _ = median_ms(baseline)
verdict = "" if size != 10000 else (" (target ≤ 150 ms: " + ("met" if register_ms <= 150 else "NOT met") + ")")
print(f"register page data, {size:,} revisions: {register_ms:.1f} ms, {register_bytes / 1e6:.1f} MB"
      f" = {register_ms / baseline_ms:.1f}x the project layout read ({baseline_ms:.2f} ms){verdict}")
