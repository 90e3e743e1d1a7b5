#!/usr/bin/env python3
"""Serves a built page folder on 127.0.0.1 as a static host would: each file
with its type, compressed where the browser takes it (the .br or .gz made
at build time beside the file), revalidated by its ETag.

usage: web_server.py [--port N] [--log FILE] FOLDER
  --port 0 takes a free port; the first line printed names the address.
  --log FILE: one line per response (path, encoding, bytes sent), for the
  page tests' count of what a visit fetched.
"""
import argparse
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}
# Best first: what each encoding's file ends with.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted(header):
    """The encodings an Accept-Encoding header takes (q=0 refuses one)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if q.startswith("q=") and q[2:].strip() in ("0", "0.0", "0.00", "0.000"):
            continue
        if name:
            taken.add(name.strip().lower())
    return taken


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # connections are kept, as a host keeps them
    server_version = "tickerhouse-page"
    sys_version = ""

    def do_HEAD(self):
        self.respond(body=False)

    def do_GET(self):
        self.respond(body=True)

    def respond(self, body):
        root = self.server.root
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        file = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if not file.startswith(root + os.sep) or not os.path.isfile(file):
            self.send_bytes(404, {"Content-Type": "text/plain; charset=utf-8"}, b"not found\n", body, path)
            return
        kind = TYPES.get(os.path.splitext(file)[1], "application/octet-stream")
        encoding, sent = None, file
        taken = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in taken and os.path.isfile(file + suffix):
                encoding, sent = name, file + suffix
                break
        info = os.stat(sent)
        tag = '"%x-%x-%s"' % (int(info.st_mtime_ns // 1000), info.st_size, encoding or "identity")
        headers = {
            "Content-Type": kind,
            "ETag": tag,
            "Last-Modified": self.date_time_string(int(info.st_mtime)),
            # Always asked again (a 304 when unchanged), so that a new build
            # is seen at once.
            "Cache-Control": "no-cache",
            "Vary": "Accept-Encoding",
        }
        if encoding:
            headers["Content-Encoding"] = encoding
        if tag in [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]:
            self.send_bytes(304, headers, b"", False, path, encoding)
            return
        with open(sent, "rb") as f:
            data = f.read()
        self.send_bytes(200, headers, data, body, path, encoding)

    def send_bytes(self, status, headers, data, body, path, encoding=None):
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        if status != 304:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)
        self.server.note(path, status, encoding, self.header_bytes + (len(data) if body else 0))

    def end_headers(self):
        # The bytes of the status line and headers, for the log.
        self.header_bytes = sum(len(line) for line in self._headers_buffer) + 2
        super().end_headers()

    def log_message(self, format, *args):
        pass  # the log above says what matters


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, root, log):
        super().__init__(("127.0.0.1", port), Handler)
        self.root = os.path.realpath(root)
        self.log = log
        self.lock = threading.Lock()

    def note(self, path, status, encoding, size):
        if self.log is None:
            return
        with self.lock:
            self.log.write("%s %d %s %d\n" % (path, status, encoding or "identity", size))
            self.log.flush()


def main():
    parser = argparse.ArgumentParser(description="Serves the built page on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--log")
    parser.add_argument("folder")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        print("web_server.py: no page in %s (tools/web --build makes it)" % args.folder, file=sys.stderr)
        return 2
    log = open(args.log, "a") if args.log else None
    server = Server(args.port, args.folder, log)
    print("Tickerhouse: http://127.0.0.1:%d/ (Ctrl-C stops the server)" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
