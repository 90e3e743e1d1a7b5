"""Plays whole games of the built program, in a tmux pane or in plain mode,
answering each question from what the screen shows. The screen log is the
clock of the game: snapshot K appears once the K-th prompt is written, so a
driver waits for it (by polling, never by fixed sleeps), checks the screen
against it and only then types the answer."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_e2e import Failure, Tmux, check, has_terminfo, pc_colour  # noqa: E402,F401

TIMEOUT = 20.0
POLL = 0.01  # a poll interval, not a wait for the program

PLAYERS = "How many players (1-6):"
NAME = "Human Player's Name (That's you, that is):"
SLOT = "Trade in which shares (1-8) or 0 to pass:"
BUY = "Buy how many (0 to sell)? "
SELL = "Sell how many? "
PAUSE = "Press RETURN to continue"
YES_NO = "Yes (Y) or No (N) ? "
FINISH = "Press [RETURN] to finish"
NOTICE_TEXT = "Please make the terminal at least 80 x 25"
STOP_NOW = "STOP NOW! For an extra hi-score table!"
INPUT_ENDED = "tickerhouse: input ended; game abandoned, records unchanged"
KINDS = ((PLAYERS, "players"), (NAME, "name"), (SLOT, "slot"), (BUY, "buy"), (SELL, "sell"),
         (PAUSE, "pause"), (YES_NO, "yesno"), (FINISH, "finish"))

RECORD_FILES = ("TICKR4.TXT", "TICKR4.TK4", "TICKR428.TXT", "TICKR456.TXT")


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

    def day(self):
        m = re.search(r"Day +(\d+) \.", self.glyphs[0])
        return int(m.group(1)) if m and self.glyphs[0].startswith("Trading floor:") else None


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
            if i + 51 > complete:
                break
            k, row, col, colour = (int(x) for x in line[2:].split())
            snaps.append(Snapshot(k, row, col, colour, lines[i + 1:i + 26], lines[i + 26:i + 51]))
            i += 51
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


class Policy:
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


def record_state(folder):
    """Name -> bytes of every record file in the folder."""
    state = {}
    for name in RECORD_FILES:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                state[name] = f.read()
    return state


def check_record_files(folder, day_table=None):
    for name, lines in (("TICKR4.TXT", 80), ("TICKR4.TK4", 40)) + \
            (((day_table, 80),) if day_table else ()):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        check(data.endswith(b"\r\n"), "%s does not end with CR LF" % name)
        check(data.count(b"\r\n") == lines and data.count(b"\n") == lines,
              "%s has %d CR LF and %d LF, not %d lines" % (name, data.count(b"\r\n"),
                                                            data.count(b"\n"), lines))
        data.decode("utf-8")


def play_plain(binary, folder, policy, extra=(), stop_before=None, env=None):
    """Plays in plain mode. With stop_before a predicate of a snapshot, closes
    the input at the first prompt it accepts. Gives (status, stderr, snaps)."""
    log = os.path.join(folder, "LOG")
    if os.path.exists(log):
        os.unlink(log)
    err_path = os.path.join(folder, "stderr")
    with open(os.path.join(folder, "stdout"), "wb") as out, open(err_path, "wb") as err:
        proc = subprocess.Popen([binary, "--seed", "7", "--no-delay", "--plain", "--data-dir",
                                 folder, "--screen-log", log] + list(extra),
                                stdin=subprocess.PIPE, stdout=out, stderr=err, env=env)
        k = 0
        try:
            while True:
                k += 1
                snap = wait_snapshot(log, k, alive=lambda: proc.poll() is None)
                if snap is None:
                    break
                if stop_before is not None and stop_before(snap):
                    proc.stdin.close()
                    break
                answer = policy.answer(snap)
                proc.stdin.write((answer + "\n").encode("utf-8"))
                proc.stdin.flush()
                if snap.kind() == "finish":
                    proc.stdin.close()
                    break
            status = proc.wait(timeout=TIMEOUT)
            if status < 0:
                status = 128 - status  # as a shell reports a signal's end
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    with open(err_path, encoding="utf-8", errors="replace") as f:
        return status, f.read(), read_log(log)


def shell_script(workdir, binary, args, env_lines=()):
    """A script for a tmux pane: runs the game, then reports its exit status
    and the terminal modes, then waits."""
    script = os.path.join(workdir, "run.sh")
    with open(script, "w") as f:
        f.write("cd '%s'\n" % workdir)
        f.write("trap : INT\n")
        f.write("export LANG=C.UTF-8\n")
        f.write("unset NO_COLOR ESCDELAY\n")
        for line in env_lines:
            f.write(line + "\n")
        f.write("'%s' %s\n" % (binary, args))
        f.write('echo "EXIT=$?"\n')
        f.write("stty -a | tr ';' '\\n' | tr ' ' '\\n' | grep -E '^-?(icanon|echo|isig)$' "
                "| tr '\\n' ' '; echo STTY-END\n")
        f.write("exec sleep 600\n")
    return "sh '%s'" % script


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def pane_cells(escaped):
    """Rows of (char, PC colour or None, background, blink) from capture-pane -e."""
    rows = [[]]
    fg, bg, bold, blink = None, None, False, False
    pos = 0
    while pos < len(escaped):
        m = SGR.match(escaped, pos)
        if m:
            params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg, bold, blink = None, None, False, False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif p == 5:
                    blink = True
                elif p == 25:
                    blink = False
                elif 30 <= p <= 37:
                    fg = p - 30
                elif p == 39:
                    fg = None
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 40 <= p <= 47:
                    bg = p - 40
                elif p == 49:
                    bg = None
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                    if p == 38:
                        fg = params[i + 2]
                    else:
                        bg = params[i + 2]
                    i += 2
                i += 1
            pos = m.end()
            continue
        ch = escaped[pos]
        pos += 1
        if ch == "\x1b":
            continue
        if ch == "\n":
            rows.append([])
            continue
        colour = fg
        if colour is not None and colour < 8 and bold:
            colour += 8
        rows[-1].append((ch, pc_colour(colour), pc_colour(bg), blink))
    return rows


class PaneGame:
    """A game in a tmux pane, kept in step with its screen log."""

    def __init__(self, tmux, name, workdir, binary, args, env_lines=(), width=80, height=25):
        self.tmux, self.name, self.workdir = tmux, name, workdir
        self.log = os.path.join(workdir, "LOG")
        tmux.start(name, shell_script(workdir, binary, "--screen-log LOG " + args, env_lines),
                   width, height)
        self.k = 0

    def text(self):
        return self.tmux.text(self.name)

    def wait_screen(self, snap):
        """Waits until the pane shows the snapshot's screen with the cursor at
        the answer's place."""
        want = snap.shown()
        deadline = time.monotonic() + TIMEOUT
        while True:
            rows = [r.rstrip() for r in self.text().split("\n")[:25]]
            rows += [""] * (25 - len(rows))
            if rows == want and self.tmux.cursor(self.name) == (snap.row, snap.col):
                return
            if time.monotonic() > deadline:
                diff = [i + 1 for i in range(25) if rows[i] != want[i]]
                raise Failure("prompt %d (%s): the pane differs on rows %s; the pane:\n%s\n"
                              "the game's screen:\n%s" % (snap.k, snap.kind(), diff,
                                                          "\n".join(rows), "\n".join(want)))
            time.sleep(POLL)

    def next(self):
        """Waits for the next prompt and for the pane to show it."""
        self.k += 1
        snap = wait_snapshot(self.log, self.k)
        self.wait_screen(snap)
        return snap

    def type(self, answer):
        if answer:
            self.tmux.keys(self.name, "-l", answer)
        self.tmux.keys(self.name, "Enter")

    def check_colours(self, snap, colour=True):
        """Every visible cell in its colour on black (or no colour at all),
        blinking exactly where the game's colour says so."""
        cells = pane_cells(self.tmux.escaped(self.name))
        for r in range(25):
            for c in range(80):
                code = snap.colours[r][c]
                if code in ".0g":
                    continue
                row = cells[r] if r < len(cells) else []
                check(c < len(row), "prompt %d: row %d is short in the pane" % (snap.k, r + 1))
                ch, fg, bg, blink = row[c]
                value = int(code, 32)
                where = "prompt %d row %d column %d %r" % (snap.k, r + 1, c + 1, ch)
                if colour:
                    check(fg == value & 15, "%s: colour %s, the game's is %d" % (where, fg, value))
                    check(bg == 0, "%s: background %s" % (where, bg))
                else:
                    check(fg is None and bg is None, "%s: coloured %s/%s" % (where, fg, bg))
                check(blink == bool(value & 16), "%s: blink %s" % (where, blink))

    def wait_exit(self):
        screen = self.tmux.wait_for(self.name, "STTY-END")
        m = re.search(r"EXIT=(\d+)", screen)
        check(m is not None, "no exit status:\n" + screen)
        modes = screen[m.end():].split()
        return int(m.group(1)), modes


def check_restored(modes, screen=""):
    for mode in ("icanon", "echo", "isig"):
        check(mode in modes and "-" + mode not in modes,
              "the terminal was not restored (%s): %s\n%s" % (mode, modes, screen))
