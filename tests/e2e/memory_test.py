#!/usr/bin/env python3
"""The program's memory follows what the game needs, never its input: with
record files of 64 MiB of empty lines (LF, CR LF, lone CR), an input line of
256 MiB and an endless input of NUL bytes, its peak stays under 32 MB.
usage: memory_test.py BINARY"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import arguments, check, run_test  # noqa: E402

PEAK_KB = 32 * 1024
# One player named Ann; "Y" passes at every trade (a number answer that is no
# number is 0), stops at the first question and goes through every pause.
ANSWERS = b"1\nAnn\n" + b"Y\n" * 300


def write_repeated(path, chunk, times, before=b"", after=b""):
    # In pieces: a forked child starts with this process's memory counted in
    # its peak.
    with open(path, "wb") as f:
        f.write(before)
        for _ in range(times):
            f.write(chunk)
        f.write(after)


def run(binary, folder, stdin, seconds=None):
    """Runs a game in plain mode; gives its exit status and peak memory in
    kilobytes. After `seconds` it is ended with SIGTERM."""
    proc = subprocess.Popen([binary, "--seed", "7", "--plain", "--no-delay", "--new",
                             "--data-dir", folder], stdin=stdin, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if seconds is not None:
        time.sleep(seconds)
        proc.send_signal(signal.SIGTERM)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    return proc.returncode, usage.ru_maxrss


def main():
    binary, = arguments(1, __doc__)
    with tempfile.TemporaryDirectory(prefix="tickerhouse-memory-") as workdir:
        answers = os.path.join(workdir, "answers")
        with open(answers, "wb") as f:
            f.write(ANSWERS)

        for end in (b"\n", b"\r\n", b"\r"):
            folder = os.path.join(workdir, "files%d" % len(end) + ("cr" if end == b"\r" else ""))
            os.mkdir(folder)
            for name in ("TICKR4.TXT", "TICKR4.TK4", "TICKR428.TXT", "TICKR456.TXT"):
                write_repeated(os.path.join(folder, name), end * ((1 << 20) // len(end)), 64)
            with open(answers, "rb") as stdin:
                status, peak = run(binary, folder, stdin)
            check(status == 0, "record files of empty lines %r: status %d" % (end, status))
            check(peak < PEAK_KB, "record files of empty lines %r: peak %d kB" % (end, peak))
            print("passed: record files of 64 MiB of %r lines, peak %d kB" % (end, peak))

        folder = os.path.join(workdir, "line")
        os.mkdir(folder)
        line = os.path.join(workdir, "line-input")
        write_repeated(line, b"x" * (1 << 20), 256, b"1\n", b"\n" + ANSWERS)
        with open(line, "rb") as stdin:
            status, peak = run(binary, folder, stdin)
        check(status == 0, "a 256 MiB input line: status %d" % status)
        check(peak < PEAK_KB, "a 256 MiB input line: peak %d kB" % peak)
        print("passed: a 256 MiB input line, peak %d kB" % peak)

        with open("/dev/zero", "rb") as stdin:
            status, peak = run(binary, folder, stdin, seconds=2)
        check(status == -signal.SIGTERM, "endless NUL input: status %d" % status)
        check(peak < PEAK_KB, "endless NUL input: peak %d kB" % peak)
        print("passed: endless NUL input for 2 seconds, peak %d kB" % peak)
    return 0


if __name__ == "__main__":
    run_test(main)
