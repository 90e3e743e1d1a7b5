#!/usr/bin/env python3
"""Computer traders through the built program, in plain mode.

- A game of six computers plays to its end on the one line "6", exit 0,
  and leaves no record file (nor its save) behind.
- A game of one person and two computers, the person's answers scripted:
  its screen log's answers, typed on the same seed without --computers,
  give the identical screen log and record files.
- The same game cut off on day 9 (after the computers' turns) and continued
  with --resume --computers 2 plays on as the uninterrupted one did."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import (RECORD_FILES, arguments, check, read_log, record_state,  # noqa: E402
                        run_test)

SEED = "4242"
TIMEOUT = 60


def person_lines(first_day=1, last_day=None, stop_day=28):
    """The person's answers in seat 1 of 3: a buy on day 1, a sale on day 2,
    a pass on every other day, "N" to stop until `stop_day`, then the
    results; from `first_day` (a resumed game has no start-up) to the slot
    answer of `last_day` (an input cut off there)."""
    lines = ["3", "Ann"] if first_day == 1 else []
    for day in range(first_day, stop_day + 1):
        lines += {1: ["1", "5"], 2: ["1", "0", "2"]}.get(day, ["0"])
        if day == last_day:
            return lines
        lines.append("")  # the news
        if day % 4 == 0:
            lines.append("")  # the dividends
        if day in (12, 20, 28, 36, 44, 52, 56) or (day > 56 and day % 8 == 0):
            lines.append("Y" if day == stop_day else "N")
    return lines + [""] * 4 + [""]  # results, tables, statistics; the end screen


def run(binary, folder, lines, extra=(), log="LOG", env=None):
    log = os.path.join(folder, log)
    proc = subprocess.run([binary, "--seed", SEED, "--plain", "--no-delay", "--data-dir", folder,
                           "--screen-log", log] + list(extra),
                          input="".join(line + "\n" for line in lines).encode("utf-8"),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT, env=env)
    return proc.returncode, proc.stderr.decode("utf-8", "replace"), log


def log_body(path):
    """The screen log after its header line."""
    with open(path, "rb") as f:
        data = f.read()
    return data[data.index(b"\n") + 1:]


def computers_only(binary, top):
    folder = os.path.join(top, "alone")
    os.mkdir(folder)
    env = dict(os.environ)
    env.pop("TICKERHOUSE_DATA_DIR", None)
    # As a person starts it: in the data folder, with nothing but the one line.
    proc = subprocess.run([binary, "--computers", "6", "--plain", "--no-delay"], cwd=folder,
                          input=b"6\n", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=TIMEOUT, env=env)
    out = proc.stdout.decode("utf-8")
    check(proc.returncode == 0, "six computers ended with %d (%s)" % (proc.returncode,
                                                                       proc.stderr))
    check(os.listdir(folder) == [], "six computers left files: %s" % os.listdir(folder))
    check("Computer Trader 6 you have" in out, "no result line of the sixth computer")
    check(out.count("A game of computers only: no record file is changed.") == 1,
          "the results screen does not say that no record file changes")
    check(out.rstrip().endswith("Press [RETURN] to finish"), "the game did not reach its end")


def replayed_without_computers(binary, top):
    mixed = os.path.join(top, "mixed")
    typed = os.path.join(top, "typed")
    os.mkdir(mixed)
    os.mkdir(typed)
    status, err, log = run(binary, mixed, person_lines(), ["--computers", "2"])
    check(status == 0, "one person and two computers ended with %d (%s)" % (status, err))
    snaps = read_log(log)
    answers = [s.answer for s in snaps]
    check(all(a is not None for a in answers), "a snapshot without its answer")
    check(sum(1 for s in snaps if "Computer Trader" in "".join(s.glyphs[18:19])) > 20,
          "the computers had no turns")
    check(any(s.prompt().startswith("Buy how many") and s.glyphs[18].startswith("Computer")
              for s in snaps), "no computer bought anything")
    mixed_files = record_state(mixed)
    check(sorted(mixed_files) == sorted(("TICKR4.TXT", "TICKR4.TK4", "TICKR428.TXT")),
          "the game wrote %s" % sorted(mixed_files))
    check(b"Computer Trader 2" in mixed_files["TICKR4.TXT"],
          "the computer is not in the overall table")

    status, err, typed_log = run(binary, typed, answers)
    check(status == 0, "the typed replay ended with %d (%s)" % (status, err))
    check(log_body(typed_log) == log_body(log), "the typed replay's screen log differs")
    check(record_state(typed) == mixed_files, "the typed replay's record files differ")
    return snaps, mixed_files


def resumed(binary, top, reference, reference_files):
    folder = os.path.join(top, "resumed")
    os.mkdir(folder)
    status, err, _ = run(binary, folder, person_lines(last_day=9), ["--computers", "2"],
                         log="first.log")
    check(status == 1, "the game cut off on day 9 ended with %d (%s)" % (status, err))
    check(os.path.exists(os.path.join(folder, "TICKR4.SAV")), "the cut game left no save")
    check(not any(os.path.exists(os.path.join(folder, f)) for f in RECORD_FILES),
          "the cut game wrote a record file")
    status, err, log = run(binary, folder, person_lines(first_day=9),
                           ["--computers", "2", "--resume"], log="second.log")
    check(status == 0, "the resumed game ended with %d (%s)" % (status, err))
    start = next(i for i, s in enumerate(reference) if s.day() == 9)
    got = read_log(log)
    check(len(got) == len(reference) - start,
          "%d snapshots after resuming, %d expected" % (len(got), len(reference) - start))
    for k, (a, b) in enumerate(zip(got, reference[start:])):
        check(a.content() == b.content(), "snapshot %d after resuming differs:\n%s\n---\n%s"
              % (k + 1, a.text(), b.text()))
    check(record_state(folder) == reference_files, "the resumed game's record files differ")
    check(not os.path.exists(os.path.join(folder, "TICKR4.SAV")), "the resumed game left a save")


def main():
    binary, = arguments(1, "usage: computers_test.py BINARY")
    with tempfile.TemporaryDirectory() as top:
        computers_only(binary, top)
        reference, files = replayed_without_computers(binary, top)
        resumed(binary, top, reference, files)
    print("computers: six computers played to the end with no record file; one person and two "
          "computers replayed by typing to the byte; a resumed game played on the same")
    return 0


if __name__ == "__main__":
    run_test(main)
