#!/usr/bin/env python3
"""Replays the corpus of whole games (games/NAME/, made by record.py) and
checks that each comes out the same to the byte: the screen log, the record
files at the end, and the exit status. The games were recorded
once; a difference is a fault in the program, never a reason to record them
again.

usage: replay.py BINARY [NAME ...]   (BINARY may be a wrapper script)

The record files hold the current year, so every game runs under a frozen
calendar (libfaketime)."""

import difflib
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from screen_log import record_state  # noqa: E402

GAMES = os.path.join(HERE, "games")
FROZEN_DATE = "2026-12-24 12:00:00"
FAKETIME_LIBS = ("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                 "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                 "/usr/lib/faketime/libfaketime.so.1")


def faketime_env():
    """The environment of a game under the frozen calendar: the clock starts
    at FROZEN_DATE and runs on from there."""
    lib = next((p for p in FAKETIME_LIBS if os.path.exists(p)), None)
    if lib is None:
        raise SystemExit("replay: libfaketime is missing (Debian package faketime)")
    env = dict(os.environ)
    env["LD_PRELOAD"] = lib
    env["FAKETIME"] = "@" + FROZEN_DATE
    env["FAKETIME_DONT_RESET"] = "1"
    env.pop("TICKERHOUSE_DATA_DIR", None)
    env.pop("NO_COLOR", None)
    env["TZ"] = "UTC"
    return env


def first_difference(name, want, got):
    a = want.decode("utf-8", "replace").splitlines()
    b = got.decode("utf-8", "replace").splitlines()
    diff = list(difflib.unified_diff(a, b, "recorded " + name, "replayed " + name, n=2,
                                     lineterm=""))
    return "\n".join(diff[:40])


def replay(binary, name):
    """The faults of one game's replay, as text; empty when it is the same."""
    game = os.path.join(GAMES, name)
    with open(os.path.join(game, "args")) as f:
        args = f.read().splitlines()
    with open(os.path.join(game, "answers"), "rb") as f:
        answers = f.read()
    with open(os.path.join(game, "status")) as f:
        status = int(f.read())
    faults = []
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "data")
        shutil.copytree(os.path.join(game, "before"), data) \
            if os.path.isdir(os.path.join(game, "before")) else os.mkdir(data)
        log = os.path.join(work, "screen.log")
        real = [a.replace("{data}", data).replace("{log}", log) for a in args]
        run = subprocess.run([binary] + real, input=answers, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, env=faketime_env(), cwd=work, timeout=300)
        if run.returncode != status:
            faults.append("exit status %d, recorded %d (stderr: %s)" %
                          (run.returncode, status, run.stderr.decode("utf-8", "replace")[-300:]))
        with open(os.path.join(game, "screen.log.gz"), "rb") as f:
            want_log = gzip.decompress(f.read())
        got_log = open(log, "rb").read() if os.path.exists(log) else b""
        if got_log != want_log:
            faults.append(first_difference("screen.log", want_log, got_log))
        want = record_state(os.path.join(game, "after"))
        got = record_state(data)
        for file in sorted(set(want) | set(got)):
            if file not in got:
                faults.append("%s is missing at the end" % file)
            elif file not in want:
                faults.append("%s was left at the end, recorded without it" % file)
            elif got[file] != want[file]:
                faults.append(first_difference(file, want[file], got[file]))
    return faults


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1]) if os.sep in sys.argv[1] else sys.argv[1]
    names = sys.argv[2:] or sorted(os.listdir(GAMES))
    failed = 0
    for name in names:
        faults = replay(binary, name)
        print("%-18s %s" % (name, "same" if not faults else "DIFFERENT"))
        for fault in faults:
            print("  " + fault.replace("\n", "\n  "))
        failed += bool(faults)
    print("%d of %d games replayed the same" % (len(names) - failed, len(names)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
