#!/usr/bin/env python3
"""The program's memory follows what the game needs, never its input: with
record files of 64 MiB of empty lines (LF, CR LF, lone CR), an input line of
256 MiB, an endless input of NUL bytes, saved games of 64 MiB of empty lines
or of one line, saves that claim more days than any save may, with index
files of 64 MiB of empty lines, and a save of the most days a save may claim,
continued, its peak stays under 32 MB.
usage: memory_test.py BINARY"""

import os
import shutil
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


def run(binary, folder, stdin, seconds=None, choice="--new"):
    """Runs a game in plain mode; gives its exit status and peak memory in
    kilobytes. After `seconds` it is ended with SIGTERM."""
    proc = subprocess.Popen([binary, "--seed", "7", "--plain", "--no-delay", choice,
                             "--data-dir", folder], stdin=stdin, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if seconds is not None:
        time.sleep(seconds)
        proc.send_signal(signal.SIGTERM)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    return proc.returncode, usage.ru_maxrss


FNV_START = 14695981039346656037


def add_to_checksum(hash, line):
    """The save's checksum (FNV-1a, 64 bits) with one more line."""
    for byte in line + b"\n":
        hash = ((hash ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return hash


def write_save(first_day_save, path, day, indexed, index_lines=True):
    """A save like the one of the first day, gone on to `day`, with its day +
    1 index entries: the first `indexed` in the index file beside it (written
    only with `index_lines`), the rest in the save. Sealed as the game seals
    it: line count, checksum and closing line."""
    with open(first_day_save, "rb") as f:
        lines = f.read().split(b"\r\n")[:-1]
    head = []
    for line in lines[:next(i for i, l in enumerate(lines) if l.startswith(b"history "))]:
        if line.startswith(b"day "):
            line = b"day %d" % day
        elif line.startswith(b"daysToDividend "):
            line = b"daysToDividend %d" % ((3 - day) % 4)
        head.append(line)
    random = next(line for line in lines if line.startswith(b"random "))
    entry = b"43480000"  # 200.0
    index_check = FNV_START
    if index_lines:
        with open(path + ".idx", "wb") as f:
            for d in range(indexed):
                line = b"index %d %s" % (d, entry)
                index_check = add_to_checksum(index_check, line)
                f.write(line + b"\r\n")
    body = head + [b"history %d" % (day + 1), b"indexed %d" % indexed,
                   b"indexCheck %016x" % index_check]
    body += [b"index %d %s" % (d, entry) for d in range(indexed, day + 1)]
    body += [random, b"lines %d" % (len(body) + 4)]
    check = FNV_START
    for line in body:
        check = add_to_checksum(check, line)
    with open(path, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in body))
        f.write(b"check %016x\r\nend of saved game\r\n" % check)


def check_saves(binary, workdir):
    """Hostile saves are set aside at small cost; the longest a save may be
    is continued at small cost."""
    folder = os.path.join(workdir, "first-day")
    os.mkdir(folder)
    # The input ends on the first day: its save stays.
    proc = subprocess.run([binary, "--seed", "7", "--plain", "--no-delay", "--new",
                           "--data-dir", folder], input=b"1\nAnn\n",
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    first_day = os.path.join(folder, "TICKR4.SAV")
    check(os.path.exists(first_day), "no save after the first day (status %d)" % proc.returncode)
    # The damaged save's message waits for RETURN.
    damaged_answers = os.path.join(workdir, "damaged-answers")
    with open(damaged_answers, "wb") as f:
        f.write(b"\n" * 10 + ANSWERS)

    def empty_lines(path):
        write_repeated(path, b"\n" * (1 << 20), 64)

    def one_line(path):
        write_repeated(path, b"x" * (1 << 20), 64)

    def too_many_days(path):
        # Claims ten million days, and an index file of 64 MiB of empty lines.
        write_save(first_day, path, 9_999_999, 9_999_899, index_lines=False)
        empty_lines(path + ".idx")

    def index_of_empty_lines(path):
        # As many days as a save may claim, but its index file empty lines.
        write_save(first_day, path, 1_000_000, 999_900, index_lines=False)
        empty_lines(path + ".idx")

    for what, make in (("a save of 64 MiB of empty lines", empty_lines),
                       ("a save of one 64 MiB line", one_line),
                       ("a save of ten million days", too_many_days),
                       ("an index file of 64 MiB of empty lines", index_of_empty_lines)):
        folder = os.path.join(workdir, make.__name__)
        os.mkdir(folder)
        # The first save and one beside it: every save is read for the list.
        for name in ("TICKR4.SAV", "TICKR4-2.SAV"):
            make(os.path.join(folder, name))
        with open(damaged_answers, "rb") as stdin:
            status, peak = run(binary, folder, stdin)
        names = sorted(os.listdir(folder))
        check(status == 0, "%s: status %d" % (what, status))
        check("TICKR4.SAV.bad" in names and "TICKR4-2.SAV.bad" in names,
              "%s: not set aside: %s" % (what, names))
        check(peak < PEAK_KB, "%s: peak %d kB" % (what, peak))
        print("passed: %s, set aside, peak %d kB" % (what, peak))
        shutil.rmtree(folder)

    folder = os.path.join(workdir, "longest")
    os.mkdir(folder)
    write_save(first_day, os.path.join(folder, "TICKR4.SAV"), 1_000_000, 999_900)
    resumed_answers = os.path.join(workdir, "resumed-answers")
    with open(resumed_answers, "wb") as f:
        f.write(b"Y\n" * 300)
    with open(resumed_answers, "rb") as stdin:
        status, peak = run(binary, folder, stdin, choice="--resume")
    check(status == 0, "a save of a million days: status %d" % status)
    with open(os.path.join(folder, "TICKR4.TK4"), "rb") as f:
        check(f.read().split(b"\r\n")[11].strip() == b"1", "a save of a million days: not played")
    check(peak < PEAK_KB, "a save of a million days, continued: peak %d kB" % peak)
    print("passed: a save of a million days, continued to its end, peak %d kB" % peak)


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

        check_saves(binary, workdir)
    return 0


if __name__ == "__main__":
    run_test(main)
