#!/usr/bin/env python3
"""Records the corpus of whole games (games/NAME/) with the given build.
It was run once, with the program as it stood when the corpus was made; the
corpus is what every later build must replay to the byte (replay.py). Never
run it again to make a failing replay pass: a difference is a fault.

usage: record.py BINARY [NAME ...]

Each game is played in plain mode, answered prompt by prompt from the screen
log by a scripted player, under a frozen calendar (the record files hold the
year). What it keeps of each game:
  args          the command line after the program, one argument a line;
                {data} and {log} stand for the data folder and the screen log
  answers       standard input as it was typed
  before/       the data folder at the start
  screen.log.gz the screen log (gzip)
  after/        the record files at the end (the daily save and anything
                else the program keeps there are its own business)
  status        the exit status"""

import gzip
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from screen_log import RECORD_FILES, SNAPSHOT_LINES, Failure, Snapshot, write_files  # noqa: E402
from replay import faketime_env  # noqa: E402

GAMES = os.path.join(HERE, "games")


class Player:
    """Answers like a player who trades at random: buys what it can afford
    (all of it, some, one share), sells, passes, sometimes mistypes; stops at
    the first stop question from `stop_day` on (never, if None). With
    `cut_day`, the input ends at the first trading prompt of that day; with
    `cut_heading`, at the first screen that shows that text."""

    def __init__(self, seed, names, stop_day, trade=0.7, typos=0.0, cut_day=None,
                 cut_heading=None, player_answers=None, choose_save=None):
        self.rng = random.Random(seed)
        self.names = list(names)
        self.stop_day = stop_day
        self.trade = trade
        self.typos = typos
        self.cut_day = cut_day
        self.cut_heading = cut_heading
        self.player_answers = list(player_answers or [str(len(names))])
        self.choose_save = choose_save
        self.day = 0
        self.last_prompt = None
        self.repeats = 0

    def cut(self, snap):
        if self.cut_day is not None and self.day >= self.cut_day and snap.day() is not None:
            return True
        return self.cut_heading is not None and self.cut_heading in snap.text()

    def typo(self):
        return self.rng.random() < self.typos

    def answer(self, snap):
        if snap.day() is not None:
            self.day = snap.day()
        prompt = snap.glyphs[snap.row - 1][:snap.col - 1].rstrip()
        self.repeats = self.repeats + 1 if prompt == self.last_prompt else 0
        self.last_prompt = prompt
        trading = prompt.endswith(("shares (1-8) or 0 to pass:", "(0 to sell)?", "Sell how many?"))
        if self.repeats >= 3 and trading:
            return "0"  # refused three times: the answer that always goes
        screen = "\n".join(snap.glyphs)
        if prompt.endswith("How many players (1-6):"):
            return self.player_answers.pop(0) if len(self.player_answers) > 1 \
                else self.player_answers[0]
        if prompt.endswith("Human Player's Name (That's you, that is):"):
            return self.names.pop(0) if self.names else "Spare"
        if prompt.endswith("Trade in which shares (1-8) or 0 to pass:"):
            if self.typo():
                return self.rng.choice(["9", "-1", "abc", "", "1e9", " 2.5", "\"3\"", "8.6"])
            if self.rng.random() < self.trade:
                return str(self.rng.randint(1, 8))
            return "0"
        if prompt.endswith("Buy how many (0 to sell)?"):
            if self.typo():
                return self.rng.choice(["-5", "x", "1e40", "99999999", "2,5", "0.5"])
            m = re.search(r"You can afford +(\d+) +shares\.", screen)
            afford = int(m.group(1)) if m else 0
            pick = self.rng.random()
            if pick < 0.35 or afford == 0:
                return "0"
            if pick < 0.7:
                return str(afford)
            if pick < 0.9:
                return str(max(1, afford // 3))
            return "1"
        if prompt.endswith("Sell how many?"):
            if self.typo():
                return self.rng.choice(["-2", "many", "1e30"])
            return self.rng.choice(["0", "1", "2", "5", "10", "30", "100"])
        if prompt.endswith("Yes (Y) or No (N) ?"):
            if self.typo():
                return self.rng.choice(["maybe", "", "yes please"])
            return "Y" if self.stop_day is not None and self.day >= self.stop_day else "N"
        if self.choose_save is not None and "?" in prompt and "save" in screen.lower():
            return self.choose_save
        return ""  # Press RETURN, the closing prompt


class LogReader:
    """Reads the screen log as it grows, snapshot by snapshot, without
    reading it again from the start (a long game's log runs to megabytes)."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.pending = []
        self.snaps = []

    def poll(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        end = data.rfind(b"\n") + 1
        self.offset += end
        self.pending += data[:end].decode("utf-8").split("\n")[:-1]
        while self.pending:
            line = self.pending[0]
            if line.startswith("@ "):
                if len(self.pending) < SNAPSHOT_LINES:
                    return
                k, row, col, colour = (int(x) for x in line[2:].split())
                self.snaps.append(Snapshot(k, row, col, colour, self.pending[1:26],
                                           self.pending[26:SNAPSHOT_LINES]))
                del self.pending[:SNAPSHOT_LINES]
            else:
                del self.pending[0]

    def wait(self, k, alive):
        deadline = time.monotonic() + 30
        while True:
            self.poll()
            if len(self.snaps) >= k:
                return self.snaps[k - 1]
            if not alive():
                self.poll()
                return self.snaps[k - 1] if len(self.snaps) >= k else None
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for prompt %d" % k)
            time.sleep(0.002)


def read_tree(folder):
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                files[name] = f.read()
    return files


def record(binary, name, seed, player, before=None, extra=()):
    """Plays one game and stores it under games/NAME."""
    before = before or {}
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "data")
        write_files(data, before)
        log = os.path.join(work, "screen.log")
        args = ["--seed", str(seed), "--plain", "--no-delay", "--data-dir", "{data}",
                "--screen-log", "{log}"] + list(extra)
        real = [a.replace("{data}", data).replace("{log}", log) for a in args]
        answers = []
        proc = subprocess.Popen([binary] + real, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=faketime_env(), cwd=work)
        reader = LogReader(log)
        k = 0
        try:
            while True:
                k += 1
                snap = reader.wait(k, alive=lambda: proc.poll() is None)
                if snap is None:
                    break
                if snap.day() is not None:
                    player.day = snap.day()
                if player.cut(snap):
                    break
                answer = player.answer(snap)
                answers.append(answer)
                try:
                    proc.stdin.write((answer + "\n").encode("utf-8"))
                    proc.stdin.flush()
                except BrokenPipeError:
                    break
            proc.stdin.close()
            status = proc.wait(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        game = os.path.join(GAMES, name)
        shutil.rmtree(game, ignore_errors=True)
        os.makedirs(game)
        with open(os.path.join(game, "args"), "w") as f:
            f.write("".join(a + "\n" for a in args))
        with open(os.path.join(game, "answers"), "wb") as f:
            f.write("".join(a + "\n" for a in answers).encode("utf-8"))
        write_files(os.path.join(game, "before"), before)
        with open(log, "rb") as f, open(os.path.join(game, "screen.log.gz"), "wb") as out:
            out.write(gzip.compress(f.read(), mtime=0))
        write_files(os.path.join(game, "after"),
                    {k: v for k, v in read_tree(data).items() if k in RECORD_FILES})
        with open(os.path.join(game, "status"), "w") as f:
            f.write("%d\n" % status)
        after = read_tree(data)
    print("%-16s status %3d, %5d answers, day %4d, files %s" %
          (name, status, len(answers), player.day, " ".join(sorted(after))))
    return after


def odd_files():
    """Record files an older edition, a text editor or a careless copy left:
    short files, blank and padded lines, code page 437 bytes, a name far
    beyond 20 characters, numbers in unusual forms, extra lines."""
    table = []
    for i in range(20):
        table += ["  Old Timer %d" % i if i % 3 else "Ärger \x81ber", " %d " % (5000 - 250 * i),
                  "1E3" if i == 4 else " 12 ", " 1999 "]
    table[8] = "X" * 300
    table[9] = "   -7.5e1"
    table[13] = ""
    book = ["Nobody"] + [" 0 "] * 3 + ["Somebody 1990", " 17 ", "", " 3.5 "]
    return {
        "TICKR4.TXT": ("\r\n".join(table[:70]) + "\r\n").encode("cp437", "replace"),
        "TICKR4.TK4": ("\n".join(book) + "\nextra line\n").encode("utf-8"),
        "TICKR428.TXT": b" Half a file\r\n 123.456 \r\n",
        "TICKR456.TXT": b"",
    }


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    only = set(sys.argv[2:])

    def want(name):
        return not only or name in only

    kept = {}

    def play(name, seed, player, before=None, extra=()):
        if want(name):
            kept[name] = record(binary, name, seed, player, before, extra)
        return kept.get(name, {})

    first = play("solo-day12", 1, Player(11, ["Ann"], 12))
    play("pair-day28", 7, Player(12, ["Ann", "Bob"], 28), before=first)
    filled = play("trio-day56", 99, Player(13, ["Cat", "Dan, the elder", "Eve"], 56,
                                           typos=0.05), before=first)
    play("six-names", 2024, Player(14, ["Zoë", "  Leading Blanks", "A Name Far Longer Than "
                                        "Twenty Characters", "\"Quoted\"", "£ Pound", "O'Neil"],
                                   12, player_answers=["0", "7", "abc", "6"]))
    play("long-day212", 31337, Player(15, ["Ann", "Bob"], 212, trade=0.9), before=filled)
    play("refusals", 5, Player(16, ["Typo", "Oops"], 20, typos=0.4,
                                player_answers=["", "-1", "2.4", "x2", "2"]))
    play("odd-files", 77, Player(17, ["Odd", "Even", "Third", "Fourth"], 12), before=odd_files())
    cut = play("cut-day9", 8, Player(18, ["Ann", "Bob"], None, cut_day=9), before=filled)
    play("resume-day12", 8, Player(18, ["Ann", "Bob"], 12), before=cut, extra=["--resume"])
    play("new-over-save", 9, Player(19, ["Fay"], 20), before=cut, extra=["--new"])
    play("five-day60", 123, Player(20, ["P1", "P2", "P3", "P4", "P5"], 60, trade=0.5),
         before=filled)
    play("passing-day300", 4, Player(21, ["Idle"], 300, trade=0.0), before=first)
    play("greedy-day44", 4242, Player(22, ["Greedy", "Grasping", "Hoarder"], 44, trade=1.0))
    play("ended-at-results", 6, Player(23, ["Last"], 12, trade=0.3,
                                          cut_heading="High Scores"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
