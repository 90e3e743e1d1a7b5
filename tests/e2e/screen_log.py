"""The screen log of the built program, and whole games played in plain mode
by answering each prompt from it. The screen log is the clock of the game:
snapshot K appears once the K-th prompt is written, so a player waits for it
(by polling, never by fixed sleeps), looks at the screen and only then types
the answer."""

import os
import re
import subprocess
import sys
import time

TIMEOUT = 20.0
POLL = 0.005  # a poll interval, not a wait for the program

PLAYERS = "How many players (1-6):"
NAME = "Human Player's Name (That's you, that is):"
SLOT = "Trade in which shares (1-8) or 0 to pass:"
BUY = "Buy how many (0 to sell)? "
SELL = "Sell how many? "
PAUSE = "Press RETURN to continue"
YES_NO = "Yes (Y) or No (N) ? "
FINISH = "Press [RETURN] to finish"
NOTICE_TEXT = "Please make the terminal at least 80 x 24"
KEY_LINE = "F1 or Tab help   F2 chart"  # row 25 of a terminal that has one
STOP_NOW = "STOP NOW! For an extra hi-score table!"
INPUT_ENDED = "tickerhouse: input ended; game abandoned, records unchanged"
KINDS = ((PLAYERS, "players"), (NAME, "name"), (SLOT, "slot"), (BUY, "buy"), (SELL, "sell"),
         (PAUSE, "pause"), (YES_NO, "yesno"), (FINISH, "finish"))

RECORD_FILES = ("TICKR4.TXT", "TICKR4.TK4", "TICKR428.TXT", "TICKR456.TXT")


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def run_test(main, label=""):
    """Runs a test's main and exits with its status; a Failure prints its
    reason and exits 1."""
    try:
        status = main() or 0
    except Failure as failure:
        print("FAILED%s:" % label, failure, file=sys.stderr)
        status = 1
    sys.exit(status)


def arguments(count, usage):
    """The command line's arguments after the script's name; with another
    count of them, the usage and exit status 2."""
    if len(sys.argv) != count + 1:
        print(usage, file=sys.stderr)
        sys.exit(2)
    return sys.argv[1:]


class Snapshot:
    def __init__(self, k, row, col, colour, glyphs, colours):
        self.k, self.row, self.col, self.colour = k, row, col, colour
        self.glyphs, self.colours = glyphs, colours
        self.answer = None

    def prompt(self):
        return self.glyphs[self.row - 1][:self.col - 1]

    def kind(self):
        prompt = self.prompt()
        for text, kind in KINDS:
            if prompt.endswith(text):
                return kind
        raise Failure("no known prompt at the cursor: %r" % prompt)

    def shown(self):
        """The rows as a terminal shows them: cells in colour 0 are blanks."""
        rows = []
        for glyphs, colours in zip(self.glyphs, self.colours):
            rows.append("".join(" " if c in ".0g" else g for g, c in zip(glyphs, colours)).rstrip())
        return rows

    def text(self):
        return "\n".join(self.glyphs)

    def heading(self, text):
        return self.glyphs[0].startswith(text)

    def day(self):
        """The day a trading floor shows; None on any other screen."""
        m = re.search(r"Day +(\d+) \.", self.glyphs[0])
        return int(m.group(1)) if m and self.heading("Trading floor:") else None

    def content(self):
        """All the snapshot holds but its number: two games are the same
        from some prompt on when these are."""
        return self.row, self.col, self.colour, self.glyphs, self.colours, self.answer


SNAPSHOT_LINES = 51  # "@ K ROW COL COLOUR", 25 glyph rows, 25 colour rows


def read_log(path):
    """The whole snapshots of the screen log so far, with their answers."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    # Only whole lines: the file is being written, maybe in the middle of a
    # character.
    lines = data[:data.rfind(b"\n") + 1].decode("utf-8").split("\n")
    complete = len(lines) - 1
    snaps = []
    i = 1
    while i < complete:
        line = lines[i]
        if line.startswith("@ "):
            if i + SNAPSHOT_LINES > complete:
                break
            k, row, col, colour = (int(x) for x in line[2:].split())
            snaps.append(Snapshot(k, row, col, colour, lines[i + 1:i + 26],
                                  lines[i + 26:i + SNAPSHOT_LINES]))
            i += SNAPSHOT_LINES
        elif line.startswith("> ") and snaps:
            snaps[-1].answer = line[2:]
            i += 1
        else:
            i += 1
    return snaps


def wait_snapshot(log, k, alive=None):
    """Snapshot k, once whole; None if the program ends before it."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        snaps = read_log(log)
        if len(snaps) >= k:
            return snaps[k - 1]
        if alive is not None and not alive():
            snaps = read_log(log)
            return snaps[k - 1] if len(snaps) >= k else None
        if time.monotonic() > deadline:
            last = snaps[-1].text() if snaps else "(no snapshot)"
            raise Failure("timed out waiting for prompt %d; the last was:\n%s" % (k, last))
        time.sleep(POLL)


class ScriptedPlayer:
    """The answers of a scripted game: two players on day 1 (a refused
    player count, a refused slot, a refused buy, a buy), a sale on day 2, a
    pass at every other turn, and "Y" at the n-th stop question."""

    def __init__(self, names=("Ann", "Bob"), stop_at=1, trades=True):
        self.names = list(names)
        self.first = names[0]
        self.stop_at = stop_at
        self.trades = trades
        self.day = 0
        self.questions = 0
        self.player_answers = ["0", str(len(names))] if trades else [str(len(names))]
        self.plan = []

    def answer(self, snap):
        kind = snap.kind()
        if kind == "players":
            return self.player_answers.pop(0) if len(self.player_answers) > 1 \
                else self.player_answers[0]
        if kind == "name":
            return self.names.pop(0)
        if kind == "slot":
            day = snap.day()
            if day != self.day:
                self.day = day
                self.plan = []
                if self.trades and day == 1:
                    self.plan = ["9", "1", "99999", "2"]
                elif self.trades and day == 2:
                    self.plan = ["1", "0", "1"]
            if self.plan and snap.glyphs[18].startswith(self.first + " you have"):
                return self.plan.pop(0)
            return "0"
        if kind in ("buy", "sell"):
            return self.plan.pop(0)
        if kind == "yesno":
            self.questions += 1
            return "Y" if self.questions == self.stop_at else "N"
        return ""

    def stopped(self):
        """Whether the last answer was the "Y" that stops the game."""
        return self.questions == self.stop_at


class ScreenPlayer:
    """Answers each prompt by what the screen shows alone, so a resumed game
    is answered as the uninterrupted one was: trades on most days, "Y" to
    stop from the given day on."""

    def __init__(self, names=("Ann", "Bob, the 2nd"), stop_day=20, trade=True):
        self.names = names
        self.stop_day = stop_day
        self.trade = trade
        self.day = 0
        self.last_prompt = None

    def answer(self, snap):
        if snap.day() is not None:
            self.day = snap.day()
        prompt = snap.glyphs[snap.row - 1].rstrip()
        again = prompt == self.last_prompt
        self.last_prompt = prompt
        if prompt.startswith("How many players"):
            return str(len(self.names))
        if prompt.startswith("Human Player's Name"):
            screen = "".join(snap.glyphs[:snap.row - 1])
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


def play(binary, folder, player, log=None, extra=(), seed="7", cut=None, env=None, delays=False):
    """Plays a game in plain mode with its records in the folder, answering
    every prompt by the player; its output goes to the folder's files stdout
    and stderr, its screen log to log (the folder's LOG unless given).
    cut(player, snapshot), asked once the player has its answer, may give
    "eof" to close the input or a signal number to send instead of the
    answer, or (seconds, signal) to send the signal that long after the
    answer. The game runs with --no-delay unless `delays`. Gives (status,
    stderr, snapshots); the status of a game ended by a signal is minus the
    signal."""
    log = log or os.path.join(folder, "LOG")
    if os.path.exists(log):
        os.unlink(log)
    err_path = os.path.join(folder, "stderr")
    with open(os.path.join(folder, "stdout"), "wb") as out, open(err_path, "wb") as err:
        proc = subprocess.Popen([binary, "--seed", seed] + ([] if delays else ["--no-delay"]) +
                                ["--plain", "--data-dir", folder, "--screen-log", log] +
                                list(extra),
                                stdin=subprocess.PIPE, stdout=out, stderr=err, env=env)
        k = 0
        try:
            while True:
                k += 1
                snap = wait_snapshot(log, k, alive=lambda: proc.poll() is None)
                if snap is None:
                    break
                answer = player.answer(snap)
                what = cut(player, snap) if cut else None
                if what == "eof":
                    proc.stdin.close()
                    break
                if isinstance(what, tuple):
                    proc.stdin.write((answer + "\n").encode("utf-8"))
                    proc.stdin.flush()
                    time.sleep(what[0])  # the point in the game is a time
                    proc.send_signal(what[1])
                    break
                if what is not None:
                    proc.send_signal(what)
                    break
                try:
                    proc.stdin.write((answer + "\n").encode("utf-8"))
                    proc.stdin.flush()
                except BrokenPipeError:
                    break  # it ended before reading the answer; its status tells
                if snap.kind() == "finish":
                    break
            status = proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            try:
                proc.stdin.close()
            except BrokenPipeError:
                pass
    with open(err_path, encoding="utf-8", errors="replace") as f:
        return status, f.read(), read_log(log)


def shell_status(status):
    """A status as a shell reports it: 128 + the signal for one that ended
    the game by a signal."""
    return 128 - status if status < 0 else status


def record_state(folder):
    """Name -> bytes of every record file in the folder."""
    state = {}
    for name in RECORD_FILES:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                state[name] = f.read()
    return state


def write_files(folder, files):
    """Writes name -> bytes into the folder, made if need be."""
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def record_lines(path):
    """The lines of a record file as text; a Failure unless every line ends
    with CR LF and the file is UTF-8."""
    with open(path, "rb") as f:
        data = f.read()
    check(data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n"),
          "%s does not end every line with CR LF" % path)
    try:
        return data.decode("utf-8").split("\r\n")[:-1]
    except UnicodeDecodeError:
        raise Failure("%s is not UTF-8" % path)


def write_record(path, lines):
    """Writes lines of bytes as a record file stands on disk, CR LF after each."""
    with open(path, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in lines))


def check_record_files(folder, day_table=None):
    for name, count in (("TICKR4.TXT", 80), ("TICKR4.TK4", 40)) + \
            (((day_table, 80),) if day_table else ()):
        lines = record_lines(os.path.join(folder, name))
        check(len(lines) == count, "%s has %d lines, not %d" % (name, len(lines), count))
