#!/usr/bin/env python3
"""Games that overlap in one data folder end as if their records phases had
run one after another:
  together     eight one-player games answer "Y" at the same moment
  interleaved  eight games all start, then end one by one, the last started
               first, so each started before the others had finished
Either way the book counts every player, the overall table holds every
player whose profit earns a place, and the most money is the best of all.
usage: overlap_test.py BINARY MODE"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import (POLL, TIMEOUT, Failure, ScreenPlayer, arguments, check,  # noqa: E402
                        play, run_test)

GAMES = 8


def lines_of(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8").split("\r\n")[:-1]


def number(line):
    return float(line.strip() or 0)


class Game:
    """One plain-mode game of one player with its records in the shared
    folder. Its answers come from the same game played alone first, so
    the games can be driven together without reading their screens."""

    def __init__(self, binary, workdir, n):
        self.binary, self.n = binary, n
        self.name = "Player %d" % n
        self.seed = str(100 + n)
        self.folder = os.path.join(workdir, "game%d" % n)
        os.mkdir(self.folder)
        status, err, snaps = play(binary, self.folder, ScreenPlayer(names=(self.name,), stop_day=12),
                                  seed=self.seed)
        check(status == 0, "%s alone: %d %r" % (self.name, status, err))
        self.answers = [s.answer for s in snaps]
        self.stop = next(i for i, s in enumerate(snaps) if s.kind() == "yesno" and s.answer == "Y")
        self.log = os.path.join(self.folder, "LOG.shared")

    def start(self, shared):
        self.proc = subprocess.Popen(
            [self.binary, "--seed", self.seed, "--no-delay", "--plain", "--new", "--data-dir", shared,
             "--screen-log", self.log], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=open(self.log + ".err", "wb"))
        self.proc.stdin.write("".join(a + "\n" for a in self.answers[:self.stop]).encode())
        self.proc.stdin.flush()

    def wait_at_stop(self):
        """Until the stop question stands on the screen."""
        mark = b"\n@ %d " % (self.stop + 1)
        deadline = time.monotonic() + TIMEOUT
        while True:
            if os.path.exists(self.log):  # not yet, while the program starts
                with open(self.log, "rb") as f:
                    if mark in f.read():
                        return
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise Failure("%s did not reach its stop question" % self.name)
            time.sleep(POLL)

    def stop_now(self):
        self.proc.stdin.write("".join(a + "\n" for a in self.answers[self.stop:]).encode())
        self.proc.stdin.close()

    def wait(self):
        self.proc.wait(timeout=TIMEOUT)
        with open(self.log + ".err", encoding="utf-8") as f:
            err = f.read()
        check(self.proc.returncode == 0, "%s ended with %d %r" % (self.name, self.proc.returncode,
                                                                  err))


def main():
    binary, mode = arguments(2, __doc__)
    with tempfile.TemporaryDirectory(prefix="tickerhouse-overlap-") as workdir:
        shared = os.path.join(workdir, "shared")
        os.mkdir(shared)
        games = [Game(binary, workdir, n) for n in range(GAMES + 1)]
        # Game 0 is an earlier game: the others start from its records.
        first = games.pop(0)
        first.start(shared)
        first.stop_now()
        first.wait()
        players_before = number(lines_of(os.path.join(shared, "TICKR4.TK4"))[11])

        for game in games:
            game.start(shared)
        for game in games:
            game.wait_at_stop()
        if mode == "together":
            for game in games:
                game.stop_now()
            for game in games:
                game.wait()
        else:
            for game in reversed(games):
                game.stop_now()
                game.wait()

        book = lines_of(os.path.join(shared, "TICKR4.TK4"))
        check(number(book[11]) == players_before + GAMES,
              "the book counts %s players, not %d" % (book[11], players_before + GAMES))
        table = lines_of(os.path.join(shared, "TICKR4.TXT"))
        names = [table[4 * i] for i in range(20)]
        # Twenty places for nine players: each one whose result earns a place
        # in a table of his own game alone earns one here.
        placed = [g.name for g in [first] + games
                  if g.name in lines_of(os.path.join(g.folder, "TICKR4.TXT"))]
        check(len(placed) >= 4, "only %s earn a place: the test shows little" % placed)
        print("placed:", placed)
        for name in placed:
            check(name in names, "%s is missing from the table: %r" % (name, names))
        # The most money is the best of all the games played alone.
        best = max(number(lines_of(os.path.join(g.folder, "TICKR4.TK4"))[1])
                   for g in [first] + games)
        check(number(book[1]) == best, "the most money is %s, not %s" % (book[1], best))
        check(not os.path.exists(os.path.join(shared, "TICKR4.LCK")), "the lock file stayed")
        left = [n for n in os.listdir(shared) if ".tmp" in n]
        check(left == [], "temporary files stayed: %s" % left)
        print("passed: %d overlapping games (%s)" % (GAMES, mode))
    return 0


if __name__ == "__main__":
    run_test(main)
