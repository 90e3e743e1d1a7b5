"""Plays the built program in plain mode with a screen log, answering each
prompt as it appears by what the screen asks; shared by the program tests."""

import os
import re
import subprocess
import sys
import time

TIMEOUT = 20.0


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def run_test(main):
    """Runs a test's main: a Failure prints its reason and exits 1."""
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)


SNAPSHOT_LINES = 51  # "@ K ROW COL COLOUR", 25 glyph rows, 25 colour rows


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

    def __init__(self, names=("Ann", "Bob, the 2nd"), stop_day=20, trade=True):
        self.names = names
        self.stop_day = stop_day
        self.trade = trade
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
            return str(len(self.names))
        if prompt.startswith("Human Player's Name"):
            screen = "".join(rows[:row - 1])
            return next((n for n in self.names if n.split(",")[0] not in screen), self.names[-1])
        if prompt.startswith("Trade in which shares"):
            if again or not self.trade or self.day % 3 == 0:
                return "0"
            return str(1 + self.day % 4)
        if prompt.startswith("Buy how many"):
            return "0" if again or self.day % 2 == 0 else "3"
        if prompt.startswith("Sell how many"):
            return "0" if again else "1"
        if prompt.startswith("Yes (Y) or No (N)"):
            return "Y" if self.day >= self.stop_day else "N"
        return ""  # Press RETURN, the closing prompt


def play(binary, folder, log, extra=(), stop=None, player=None, seed="4242"):
    """Runs the game, answering every prompt. `stop(player, snapshot)` may
    return "eof" or a signal number to cut the game off at that prompt."""
    if os.path.exists(log):
        os.remove(log)
    proc = subprocess.Popen(
        [binary, "--seed", seed, "--plain", "--no-delay", "--data-dir", folder,
         "--screen-log", log] + list(extra),
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    player = player or Player()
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
    """The day a trading-floor snapshot shows, or 0."""
    heading = re.search(r"Day +(\d+) \.", snapshot[1][0])
    return int(heading.group(1)) if snapshot[1][0].startswith("Trading floor:") and heading else 0
