#!/usr/bin/env python3
"""GET /api/layout latency while the server is busy with other people's work.

Four anonymous clients push large bodies at the storage upload, and four signed-in clients
upload fresh PDFs, register them and ask for their thumbnails. Meanwhile one client asks for
/api/layout again and again; the script prints that call's p50 and p99 (target: p99 <= 50 ms)
and how much of the other work got done.

Usage: layout_under_load.py SERVER_BINARY WORK_DIR SECONDS
"""
import http.client
import json
import os
import socket
import subprocess
import sys
import threading
import time

SERVER, WORK, SECONDS = sys.argv[1], sys.argv[2], float(sys.argv[3])
BODY_MB = int(os.environ.get("BENCH_BODY_MB", "64"))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def drawing_pdf(label, pages=6):
    """A PDF of line drawings and text, some work to draw but small to send."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for page in range(pages):
        lines = []
        for i in range(400):
            x, y = (i * 37 + page * 11) % 800, (i * 53 + page * 7) % 560
            lines.append(f"{x} {y} m {(x * 3) % 840} {(y * 5) % 590} l S")
        text = f"BT /F1 18 Tf 60 540 Td ({label} page {page + 1}) Tj ET"
        content = "0.3 w\n" + "\n".join(lines) + "\n" + text
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources "
                       f"<< /Font << /F1 3 0 R >> >> /Contents {len(objects) + 2} 0 R >>")
        kids.append(f"{len(objects)} 0 R")
        objects.append(f"<< /Length {len(content)} >>\nstream\n{content}\nendstream")
    objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {pages} >>"
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n{body}\nendobj\n".encode()
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += (f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n"
            ).encode()
    return out


class Api:
    def __init__(self, port, cookie=None):
        self.port, self.cookie = port, cookie
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120)

    def call(self, method, path, body=None, headers=None):
        headers = dict(headers or {})
        if self.cookie:
            headers["Cookie"] = f"ostrel_session={self.cookie}"
        try:
            self.connection.request(method, path, body=body, headers=headers)
            reply = self.connection.getresponse()
            data = reply.read()
        except (http.client.HTTPException, OSError):
            self.connection.close()
            self.connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
            raise
        if reply.getheader("Connection", "").lower() == "close":
            self.connection.close()
        return reply.status, data, reply


def sign_in(port):
    api = Api(port)
    status, _, reply = api.call("POST", "/api/auth/login",
                                json.dumps({"email": "admin@ostrel.test",
                                            "password": "Ostrel-demo-1"}),
                                {"Content-Type": "application/json"})
    assert status == 200, status
    cookie = reply.getheader("Set-Cookie").split(";")[0].split("=", 1)[1]
    return Api(port, cookie)


def main():
    port = free_port()
    data = os.path.join(WORK, "data")
    os.makedirs(data, exist_ok=True)
    subprocess.run([SERVER, "seed", "--demo", "--data-dir", data], check=True,
                   stderr=subprocess.DEVNULL)
    log = open(os.path.join(WORK, "server.log"), "w")
    server = subprocess.Popen([SERVER, "serve", "--listen", f"127.0.0.1:{port}", "--data-dir", data,
                               "--log-requests", "off"], stderr=log)
    try:
        for _ in range(300):
            try:
                if Api(port).call("GET", "/api/health")[0] == 200:
                    break
            except OSError:
                time.sleep(0.1)
        run(port)
    finally:
        server.terminate()
        server.wait()


def run(port):
    admin = sign_in(port)
    layout = json.loads(admin.call("GET", "/api/layout")[1])
    project = layout["header"]["projects"][0]
    organisation, project_id = project["organisationId"], project["projectId"]
    stop = threading.Event()
    counts = {"thumbnails": 0, "thumbnail failures": 0, "bodies": 0}
    lock = threading.Lock()

    def count(name):
        with lock:
            counts[name] += 1

    def anonymous_pusher(number):
        chunk = b"x" * (1024 * 1024)
        while not stop.is_set():
            try:
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
                c.putrequest("POST", f"/api/files/storage?key=documents/anon-{number}.bin"
                                     f"&organisationId={organisation}&projectId={project_id}")
                c.putheader("Content-Type", "multipart/form-data; boundary=b")
                c.putheader("Content-Length", str(BODY_MB * len(chunk)))
                c.endheaders()
                for _ in range(BODY_MB):
                    if stop.is_set():
                        break
                    c.send(chunk)
                c.getresponse().read()
                count("bodies")
            except (http.client.HTTPException, OSError):
                pass  # refused part-way: that is what the server should do
            finally:
                c.close()

    def thumbnail_asker(number):
        api = Api(port, admin.cookie)
        serial = 0
        while not stop.is_set():
            serial += 1
            pdf = drawing_pdf(f"client {number} upload {serial}")
            body = (b"--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"d.pdf\"\r\n"
                    b"Content-Type: application/pdf\r\n\r\n" + pdf + b"\r\n--b--\r\n")
            key = f"documents/bench-{number}-{serial}.pdf"
            try:
                status, reply, _ = api.call(
                    "POST", f"/api/files/storage?key={key}&contentType=application/pdf"
                            f"&organisationId={organisation}&projectId={project_id}",
                    body, {"Content-Type": "multipart/form-data; boundary=b"})
                if status != 200:
                    count("thumbnail failures")
                    continue
                document = json.loads(reply)["documentId"]
                api.call("POST", "/api/documents/register/create",
                         json.dumps({"documentId": document, "organisationId": organisation}),
                         {"Content-Type": "application/json"})
                status, _, _ = api.call(
                    "GET", f"/api/{organisation}/{project_id}/documents/{document}/thumbnail")
                count("thumbnails" if status == 200 else "thumbnail failures")
            except (http.client.HTTPException, OSError):
                count("thumbnail failures")

    threads = [threading.Thread(target=anonymous_pusher, args=(i,)) for i in range(4)]
    threads += [threading.Thread(target=thumbnail_asker, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    time.sleep(1.0)  # let the load build up
    measurer = Api(port, admin.cookie)
    latencies = []
    finish = time.monotonic() + SECONDS
    while time.monotonic() < finish:
        started = time.perf_counter()
        status, _, _ = measurer.call("GET", "/api/layout")
        latencies.append((time.perf_counter() - started) * 1000)
        assert status == 200, status
        time.sleep(0.01)
    stop.set()
    for thread in threads:
        thread.join()
    latencies.sort()
    p50 = latencies[len(latencies) // 2]
    p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))]
    print(f"GET /api/layout under load: {len(latencies)} calls, p50 {p50:.1f} ms, "
          f"p99 {p99:.1f} ms (target: p99 <= 50 ms)")
    print(f"meanwhile: {counts['thumbnails']} thumbnails of fresh PDFs "
          f"({counts['thumbnail failures']} failed), {counts['bodies']} anonymous "
          f"{BODY_MB} MB bodies answered")


if __name__ == "__main__":
    main()
