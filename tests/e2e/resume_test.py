#!/usr/bin/env python3
"""An interrupted game goes on where it stood: the built program in plain mode
with a screen log, answered prompt by prompt by a small player of our own.

A game played in one run is the reference. The same game is cut off on day 9
(by end of input at the day's first prompt, or by SIGTERM or SIGHUP in the
middle of the day), then continued with --resume: from day 9 on, every
snapshot of the screen log must be the reference's. A game that ends leaves
no save behind, and its players are counted once in the statistics."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

SEED = "4242"
TIMEOUT = 20.0
SNAPSHOT_LINES = 51  # "@ K ROW COL COLOUR", 25 glyph rows, 25 colour rows


class Failure(Exception):
    pass


def read_log(path):
    """The snapshots of a screen log: each as (header without K, rows, answer)."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    snapshots = []
    i = 1
    while i < len(lines):
        if not lines[i].startswith("@ "):
            i += 1
            continue
        if i + SNAPSHOT_LINES > len(lines):
            break  # still being written
        header = lines[i].split()
        rows = lines[i + 1:i + SNAPSHOT_LINES]
        answer = None
        j = i + SNAPSHOT_LINES
        if j < len(lines) and lines[j].startswith("> "):
            answer = lines[j][2:]
        snapshots.append((" ".join(header[2:]), tuple(rows), answer))
        i += SNAPSHOT_LINES
    return snapshots


class Player:
    """Answers each prompt by what it asks; the answers depend only on the
    screen, so a resumed game is answered as the uninterrupted one was."""

    def __init__(self):
        self.day = 0
        self.last_prompt = None

    def answer(self, snapshot):
        header, rows, _ = snapshot
        row = int(header.split()[0])
        prompt = rows[row - 1].rstrip()
        heading = re.search(r"Day +(\d+) \.", rows[0])
        if rows[0].startswith("Trading floor:") and heading:
            self.day = int(heading.group(1))
        again = prompt == self.last_prompt
        self.last_prompt = prompt
        if prompt.startswith("How many players"):
            return "2"
        if prompt.startswith("Human Player's Name"):
            return "Ann" if "Ann" not in "".join(rows) else "Bob, the 2nd"
        if prompt.startswith("Trade in which shares"):
            return "0" if again or self.day % 3 == 0 else str(1 + self.day % 4)
        if prompt.startswith("Buy how many"):
            return "0" if again or self.day % 2 == 0 else "3"
        if prompt.startswith("Sell how many"):
            return "0" if again else "1"
        if prompt.startswith("Yes (Y) or No (N)"):
            return "Y" if self.day >= 20 else "N"
        return ""  # Press RETURN, the closing prompt


def play(binary, folder, log, extra=(), stop=None):
    """Runs the game, answering every prompt. `stop(player, snapshot)` may
    return "eof" or a signal number to cut the game off at that prompt."""
    if os.path.exists(log):
        os.remove(log)
    proc = subprocess.Popen(
        [binary, "--seed", SEED, "--plain", "--no-delay", "--data-dir", folder,
         "--screen-log", log] + list(extra),
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    player = Player()
    answered = 0
    deadline = time.monotonic() + TIMEOUT
    while proc.poll() is None:
        if time.monotonic() > deadline:
            proc.kill()
            raise Failure("the game did not finish in time")
        snapshots = read_log(log)
        if len(snapshots) <= answered:
            time.sleep(0.005)
            continue
        snapshot = snapshots[answered]
        answer = player.answer(snapshot)
        cut = stop(player, snapshot) if stop else None
        if cut == "eof":
            proc.stdin.close()
            break
        if cut is not None:
            proc.send_signal(cut)
            break
        proc.stdin.write((answer + "\n").encode("utf-8"))
        proc.stdin.flush()
        answered += 1
    try:
        proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise Failure("the game did not end")
    if proc.stdin and not proc.stdin.closed:
        try:
            proc.stdin.close()
        except BrokenPipeError:
            pass
    return proc.returncode, read_log(log), proc.stderr.read().decode("utf-8", "replace")


def day_of(snapshot):
    heading = re.search(r"Day +(\d+) \.", snapshot[1][0])
    return int(heading.group(1)) if snapshot[1][0].startswith("Trading floor:") and heading else 0


def total_players(folder):
    with open(os.path.join(folder, "TICKR4.TK4"), encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")
    return float(lines[11])  # slot 6's value


def check(condition, what):
    if not condition:
        raise Failure(what)


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as top:
        one = os.path.join(top, "one")
        os.mkdir(one)
        status, reference, _ = play(binary, one, os.path.join(top, "one.log"))
        check(status == 0, "the reference game ended with %d" % status)
        check(not os.path.exists(os.path.join(one, "TICKR4.SAV")), "a finished game left a save")
        check(total_players(one) == 2, "the reference game counted %s players" % total_players(one))
        start = next(i for i, s in enumerate(reference) if day_of(s) == 9)

        cuts = [
            ("end of input at the start of day 9", lambda p, s: "eof" if day_of(s) == 9 else None, 1),
            ("SIGTERM in the news of day 9",
             lambda p, s: signal.SIGTERM if p.day == 9 and "News" in s[1][0] else None,
             -signal.SIGTERM),
            ("SIGHUP in the second turn of day 9",
             lambda p, s: signal.SIGHUP if p.day == 9 and "Bob you have" in "".join(s[1])
             else None, -signal.SIGHUP),
        ]
        for n, (what, stop, expected) in enumerate(cuts):
            folder = os.path.join(top, "cut%d" % n)
            os.mkdir(folder)
            status, _, err = play(binary, folder, os.path.join(folder, "first.log"), stop=stop)
            check(status == expected, "%s: exit %d, not %d (%s)" % (what, status, expected, err))
            check(os.path.exists(os.path.join(folder, "TICKR4.SAV")), "%s: no save" % what)
            check(not os.path.exists(os.path.join(folder, "TICKR4.TK4")),
                  "%s: a record file was written" % what)
            status, resumed, err = play(binary, folder, os.path.join(folder, "second.log"),
                                        extra=["--resume"])
            check(status == 0, "%s: the resumed game ended with %d (%s)" % (what, status, err))
            check(len(resumed) == len(reference) - start,
                  "%s: %d snapshots after resuming, %d expected"
                  % (what, len(resumed), len(reference) - start))
            for k, (got, want) in enumerate(zip(resumed, reference[start:])):
                check(got == want, "%s: snapshot %d after resuming differs" % (what, k + 1))
            check(not os.path.exists(os.path.join(folder, "TICKR4.SAV")),
                  "%s: the finished game left a save" % what)
            check(total_players(folder) == 2, "%s: players counted %s times"
                  % (what, total_players(folder)))
    print("resume: 3 interruptions continued exactly")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)
