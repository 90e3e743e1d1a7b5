"""The built program in a real terminal: a private tmux server, the colours
of a captured pane, and a game in a pane kept in step with its screen log.
Waits by polling the pane, never by fixed sleeps."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from screen_log import KEY_LINE, TIMEOUT, Failure, check, wait_snapshot

SKIP = 77  # the exit status of a test that cannot run here
POLL = 0.01  # a poll interval, not a wait for the program


class Tmux:
    def __init__(self, workdir):
        self.socket = "tickerhouse-e2e-%d" % os.getpid()
        self.conf = os.path.join(workdir, "tmux.conf")
        term = "tmux-256color" if has_terminfo("tmux-256color") else "screen"
        with open(self.conf, "w") as f:
            f.write('set -g default-terminal "%s"\n' % term)
            f.write("set -g status off\n")

    def run(self, *args, check=True):
        result = subprocess.run(
            ["tmux", "-L", self.socket, "-f", self.conf] + list(args),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            encoding="utf-8", errors="replace")
        if check and result.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def start(self, name, command, width=80, height=25):
        self.run("new-session", "-d", "-s", name, "-x", str(width), "-y", str(height),
                 command)

    def keys(self, name, *keys):
        self.run("send-keys", "-t", name, *keys)

    def text(self, name):
        return self.run("capture-pane", "-p", "-t", name)

    def escaped(self, name):
        return self.run("capture-pane", "-p", "-e", "-t", name)

    def cursor(self, name):
        out = self.run("display-message", "-p", "-t", name, "#{cursor_y} #{cursor_x}")
        y, x = out.split()
        return int(y) + 1, int(x) + 1

    def resize(self, name, width, height):
        self.run("resize-window", "-t", name, "-x", str(width), "-y", str(height))

    def wait(self, name, predicate, what):
        if os.environ.get("E2E_TRACE"):
            print("waiting for", what, file=sys.stderr)
        deadline = time.monotonic() + TIMEOUT
        while True:
            screen = self.text(name)
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for %s; the pane shows:\n%s" % (what, screen))
            time.sleep(POLL)

    def wait_for(self, name, text):
        return self.wait(name, lambda s: text in s, repr(text))

    def kill(self):
        self.run("kill-server", check=False)


def in_ci():
    return os.environ.get("CI", "") not in ("", "0", "false")


def skipped(why):
    """The exit status of a test that lacks `why`: a skip, except in CI,
    which installs every tool the tests use, so that there a missing one
    fails rather than passing unseen."""
    if in_ci():
        print("FAILED: %s (CI must provide it)" % why, file=sys.stderr)
        return 1
    print("%s: skipped" % why)
    return SKIP


def lacks_tmux():
    """True where tmux is missing and a test may go on without its terminal
    half; in CI a missing tmux is a failure."""
    if shutil.which("tmux") is not None:
        return False
    if in_ci():
        raise Failure("tmux is not installed (CI must provide it)")
    print("tmux is not installed: the terminal half skipped")
    return True


def has_terminfo(name):
    return subprocess.run(["infocmp", name], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def need_terminfo(name):
    """True where the terminal type is known; a case that needs one that is
    not is left out, except in CI (ncurses-base has them all)."""
    if has_terminfo(name):
        return True
    if in_ci():
        raise Failure("no terminfo for %s (CI must provide it)" % name)
    print("no terminfo for %s: that case skipped" % name)
    return False


def in_tmux(prefix, body, label=""):
    """Runs body(tmux, workdir) on a private tmux server with a fresh folder
    and gives its exit status: 1 for a Failure, which it prints, and SKIP
    where tmux is missing."""
    if shutil.which("tmux") is None:
        return skipped("tmux is not installed")
    with tempfile.TemporaryDirectory(prefix=prefix) as workdir:
        tmux = Tmux(workdir)
        try:
            # Keeps the server up between sessions, so none starts while the
            # last one's server is going down.
            tmux.start("keeper", "exec sleep 600")
            return body(tmux, workdir) or 0
        except Failure as failure:
            print("FAILED%s:" % label, failure, file=sys.stderr)
            return 1
        finally:
            tmux.kill()


# The terminal numbers red, green, blue in the low bits; the PC the other way.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def pc_colour(ansi):
    if ansi is None or ansi >= 16:
        return ansi
    return ANSI_TO_PC[ansi & 7] + (ansi & 8)


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def pane_cells(escaped):
    """The rows of a pane captured with its escapes, each a list of its
    cells as (char, PC colour 0-15 or None, background, blink): bright
    colours by their own codes or by bold on the dark ones. Attributes carry
    over from one row to the next."""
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


def visible_cells(escaped):
    """The cells of a captured pane as a player sees them: a blank's
    foreground and blinking do not show (curses may clear a run of blanks
    with the terminal's erase, which keeps no colour but the background),
    nor do blanks at the end of a row on the black background."""
    rows = []
    for row in pane_cells(escaped):
        cells = [(" ", None, bg if bg else 0, False) if ch == " " else (ch, fg, bg, blink)
                 for ch, fg, bg, blink in row]
        while cells and cells[-1] == (" ", None, 0, False):
            cells.pop()
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def shell_script(workdir, binary, args, env_lines=()):
    """A script for a tmux pane: runs the game, then reports its exit status
    and the terminal modes, then waits."""
    script = os.path.join(workdir, "run.sh")
    with open(script, "w") as f:
        f.write("cd '%s'\n" % workdir)
        # Ctrl-C reaches the whole pane; the shell lives on to report.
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


def check_restored(modes, screen=""):
    for mode in ("icanon", "echo", "isig"):
        check(mode in modes and "-" + mode not in modes,
              "the terminal was not restored (%s): %s\n%s" % (mode, modes, screen))


HELP_TITLE = "How to play Tickerhouse"
CHART_TITLE = "Market index (FTSE)"
# Ways to look at the pages, each closed another way.
PAGE_VISITS = (([("F1", HELP_TITLE)], "Escape"),
               ([("Tab", HELP_TITLE)], "Enter"),
               ([("F2", CHART_TITLE)], "F2"),
               ([("F2", CHART_TITLE), ("F1", HELP_TITLE)], "F1"),
               ([("Tab", HELP_TITLE), ("F2", CHART_TITLE)], "Escape"))

# The rows of the title's stripes and the two colours each alternates.
TITLE_STRIPES = ((1, {10, 15}), (2, {9, 14}), (6, {9, 14}), (7, {10, 15}))


class PaneGame:
    """A game in a tmux pane, kept in step with its screen log."""

    def __init__(self, tmux, name, workdir, binary, args, env_lines=(), width=80, height=25):
        self.tmux, self.name, self.workdir = tmux, name, workdir
        self.log = os.path.join(workdir, "LOG")
        tmux.start(name, shell_script(workdir, binary, "--screen-log LOG " + args, env_lines),
                   width, height)
        self.k = 0

    @classmethod
    def attach(cls, tmux, name, workdir):
        """A game started in the pane some other way, with its screen log
        LOG in workdir."""
        game = cls.__new__(cls)
        game.tmux, game.name, game.workdir = tmux, name, workdir
        game.log = os.path.join(workdir, "LOG")
        game.k = 0
        return game

    def text(self):
        return self.tmux.text(self.name)

    def wait_row(self, row, line, what):
        """Waits until the row reads the line, blanks stripped."""
        return self.tmux.wait(self.name, lambda s: s.split("\n")[row - 1].rstrip() == line, what)

    def size(self):
        out = self.tmux.run("display-message", "-p", "-t", self.name,
                            "#{pane_width} #{pane_height}")
        width, height = out.split()
        return int(width), int(height)

    def wait_rows(self, game_rows, cursor, what):
        """Waits until the pane shows the game's rows 1 to 24, blanks
        stripped, with the cursor at (row, column); below them the key line
        on row 25 where the pane has one, and nothing else."""
        _, height = self.size()
        want = (list(game_rows[:24]) + [""] * 24)[:24]
        if height > 24:
            want += [KEY_LINE] + [""] * (height - 25)
        want = want[:height]
        deadline = time.monotonic() + TIMEOUT
        while True:
            rows = [r.rstrip() for r in self.text().split("\n")[:len(want)]]
            rows += [""] * (len(want) - len(rows))
            if rows == want and self.tmux.cursor(self.name) == cursor:
                return
            if time.monotonic() > deadline:
                diff = [i + 1 for i in range(len(want)) if rows[i] != want[i]]
                raise Failure("%s: the pane differs on rows %s (cursor at %s, not %s); the pane:"
                              "\n%s\nthe game's screen:\n%s"
                              % (what, diff, self.tmux.cursor(self.name), cursor,
                                 "\n".join(rows), "\n".join(want)))
            time.sleep(POLL)

    def wait_screen(self, snap):
        """Waits until the pane shows the snapshot's screen with the cursor at
        the answer's place."""
        self.wait_rows(snap.shown(), (snap.row, snap.col), "prompt %d (%s)" % (snap.k, snap.kind()))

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

    def play_to(self, player, place):
        """Plays until the place: "floor" (the first trade, unanswered),
        "news" (the first news, unanswered), "stop" (the stop question
        answered "Y") or "results" (the first line of the results shown)."""
        while True:
            snap = self.next()
            kind = snap.kind()
            if place == "floor" and kind == "slot":
                return snap
            if place == "news" and kind == "pause" and snap.heading("News"):
                return snap
            self.type(player.answer(snap))
            if place in ("stop", "results") and kind == "yesno" and player.stopped():
                if place == "results":
                    # The first result line comes 3 seconds after the heading.
                    self.tmux.wait_for(self.name, " The results:")
                return snap

    def cells(self):
        return pane_cells(self.tmux.escaped(self.name))

    def type_part(self, snap, typed):
        """Types part of an answer and waits for its echo after the prompt."""
        if not typed:
            return
        prefix = snap.shown()[snap.row - 1].ljust(80)[:snap.col - 1] + typed
        self.tmux.keys(self.name, "-l", typed)
        self.tmux.wait(self.name, lambda s: s.split("\n")[snap.row - 1].startswith(prefix),
                       "the echo of %r" % typed)

    def visit_page(self, steps, close):
        """Opens pages over the game: steps is a list of (key, the title the
        page then shows); close is the key that closes the last. The pane
        must come back exactly as it was, colours and cursor included."""
        before = self.tmux.escaped(self.name)
        seen = visible_cells(before)
        cursor = self.tmux.cursor(self.name)
        for key, title in steps:
            self.tmux.keys(self.name, key)
            self.tmux.wait(self.name, lambda s: s.startswith(title), "%s giving %r" % (key, title))
            check(self.text().split("\n")[23].startswith("Esc, Enter"),
                  "the page does not say how to close it")
        self.tmux.keys(self.name, close)
        deadline = time.monotonic() + TIMEOUT
        while (visible_cells(self.tmux.escaped(self.name)) != seen
               or self.tmux.cursor(self.name) != cursor):
            if time.monotonic() > deadline:
                raise Failure("after %s and %s the pane is not as it was:\n%s\nbefore:\n%s"
                              % ([k for k, _ in steps], close, self.text(), before))
            time.sleep(POLL)

    def check_colours(self, snap, colour=True):
        """Every visible cell in its colour on black (or no colour at all),
        blinking exactly where the game's colour says so."""
        cells = self.cells()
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

    def check_title(self, snap, colour=True):
        """The title's stripes of dashes: with colour each cell in the game's
        colour on black, each stripe alternating its own two colours."""
        cells = self.cells()
        for row, pair in TITLE_STRIPES:
            line = cells[row - 1][:80]
            check(len(line) == 80, "title row %d has %d cells" % (row, len(line)))
            check("".join(c[0] for c in line) == "-" * 80, "title row %d" % row)
            if not colour:
                continue
            for col, (ch, fg, bg, _) in enumerate(line):
                want = int(snap.colours[row - 1][col], 32)
                check(fg == want, "title row %d column %d in colour %s, the screen has %d"
                      % (row, col + 1, fg, want))
                check(bg == 0, "title row %d column %d background %s" % (row, col + 1, bg))
            seen = {c[1] for c in line}
            check(seen == pair, "title row %d in colours %s" % (row, sorted(seen)))

    def wait_exit(self):
        """The game's exit status and the terminal modes after it."""
        screen = self.tmux.wait_for(self.name, "STTY-END")
        m = re.search(r"EXIT=(\d+)", screen)
        check(m is not None, "no exit status:\n" + screen)
        modes = screen[m.end():].split()
        return int(m.group(1)), modes

    def interrupt(self):
        """Ctrl-C; the exit status and the terminal modes after it."""
        self.tmux.keys(self.name, "C-c")
        return self.wait_exit()

    def check_given_back(self, modes):
        """The terminal as the game found it: its modes, the cursor shown,
        the normal screen."""
        check_restored(modes, self.text())
        flags = self.tmux.run("display-message", "-p", "-t", self.name,
                              "#{cursor_flag} #{alternate_on}").split()
        check(flags == ["1", "0"], "cursor shown / alternate screen: %s" % flags)

    def close(self):
        self.tmux.run("kill-session", "-t", self.name)
