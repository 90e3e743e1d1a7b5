#!/usr/bin/env python3
"""Lays out the page beside the built module: the page's own files (page.js
without its comment lines), the service worker with the list of this
build's files and their digests, and a .gz and a .br of every file, as a
host serves them.

usage: build_page.py SOURCE_FOLDER PAGE_FOLDER
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

WORKER = "sw.js"
COMPRESSED = (".gz", ".br")


def stripped_script(text):
    """A script without its whole-line comments and indentation: what the
    browser need not fetch. Lines that only hold a comment are never inside
    a string in the page's scripts."""
    lines = []
    for line in text.splitlines():
        bare = line.strip()
        if bare and not bare.startswith("//"):
            lines.append(bare)
    return "\n".join(lines) + "\n"


def stripped_style(text):
    """A style sheet without its comments and indentation."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return "\n".join(line.strip() for line in text.splitlines() if line.strip()) + "\n"


def write_if_changed(path, data):
    if os.path.isfile(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def brotli_of(data):
    try:
        import brotli  # python's, where it is installed

        return brotli.compress(data, quality=11)
    except ImportError:
        pass
    if shutil.which("brotli") is None:
        sys.exit("build_page.py: no brotli (Debian: apt-get install brotli; tools/web installs it)")
    return subprocess.run(["brotli", "-c", "-q", "11", "-"], input=data, stdout=subprocess.PIPE,
                          check=True).stdout


def compress(path):
    """path.gz and path.br, remade only when the file is newer."""
    with open(path, "rb") as f:
        data = f.read()
    for suffix, pack in ((".gz", lambda d: gzip.compress(d, compresslevel=9, mtime=0)),
                         (".br", brotli_of)):
        packed = path + suffix
        if os.path.isfile(packed) and os.path.getmtime(packed) >= os.path.getmtime(path):
            continue
        with open(packed, "wb") as f:
            f.write(pack(data))


def main():
    source, out = sys.argv[1:3]
    module = os.path.join(out, "tickerhouse.wasm")
    if not os.path.isfile(module):
        sys.exit("build_page.py: no module in %s" % out)
    for name in sorted(os.listdir(source)):
        if name == WORKER:
            continue
        with open(os.path.join(source, name), "rb") as f:
            data = f.read()
        if name.endswith(".css"):
            data = stripped_style(data.decode("utf-8")).encode("utf-8")
        if name.endswith(".js"):
            text = stripped_script(data.decode("utf-8"))
            # The loading line counts the module's bytes against its size.
            text = text.replace("'@MODULE_BYTES@'", str(os.path.getsize(module)))
            data = text.encode("utf-8")
        write_if_changed(os.path.join(out, name), data)

    # The worker keeps one build: every file but itself, each with its
    # digest, so that it takes none that is not of this build. The large
    # icon is a home screen's, fetched by the browser as it installs the
    # page; the page never needs it, and a first visit does not fetch it.
    files = sorted(n for n in os.listdir(out)
                   if not n.endswith(COMPRESSED) and n not in (WORKER, "icon-512.png")
                   and os.path.isfile(os.path.join(out, n)))
    listed = [[name, digest(os.path.join(out, name))] for name in files]
    build = hashlib.sha256(json.dumps(listed).encode()).hexdigest()[:16]
    with open(os.path.join(source, WORKER), encoding="utf-8") as f:
        worker = stripped_script(f.read())
    worker = worker.replace("'@FILES@'", json.dumps(listed)).replace("@BUILD@", build)
    write_if_changed(os.path.join(out, WORKER), worker.encode("utf-8"))

    for name in os.listdir(out):
        path = os.path.join(out, name)
        if name.endswith(COMPRESSED):
            if not os.path.isfile(path[:-3]):
                os.remove(path)  # its file is gone
        elif os.path.isfile(path):
            compress(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
