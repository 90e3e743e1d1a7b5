#!/usr/bin/env python3
"""The game in a real terminal: runs the built program in a private tmux
server and checks what a player sees. Waits by polling the pane, never by
fixed sleeps. Exits 77 (skipped) when tmux is missing."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT = 15.0
NOTICE = "Please make the terminal at least 80 x 25"
NAME_PROMPT = "Human Player's Name (That's you, that is):"


class Failure(Exception):
    pass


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
            time.sleep(0.02)  # a poll interval, not a wait for the program

    def wait_for(self, name, text):
        return self.wait(name, lambda s: text in s, repr(text))

    def kill(self):
        self.run("kill-server", check=False)


def has_terminfo(name):
    return subprocess.run(["infocmp", name], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


# The terminal numbers red, green, blue in the low bits; the PC the other way.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def pc_colour(ansi):
    if ansi is None or ansi >= 16:
        return ansi
    return ANSI_TO_PC[ansi & 7] + (ansi & 8)


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cell_colours(escaped):
    """The rows of a captured pane, each a list of its characters with their
    PC colour (0-15) and background: bright colours by their own codes or by
    bold on the dark ones. Attributes carry over from one row to the next."""
    rows = [[]]
    cells = rows[0]
    escaped_row = escaped
    fg, bg, bold = None, None, False
    pos = 0
    while pos < len(escaped_row):
        m = SGR.match(escaped_row, pos)
        if m:
            params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg, bold = None, None, False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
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
        if escaped_row[pos] == "\x1b":
            pos += 1
            continue
        if escaped_row[pos] == "\n":
            cells = []
            rows.append(cells)
            pos += 1
            continue
        colour = fg
        if colour is not None and colour < 8 and bold:
            colour += 8
        cells.append((escaped_row[pos], pc_colour(colour), pc_colour(bg)))
        pos += 1
    return rows


def log_colours(log_path, snapshot):
    """The colour rows of one snapshot of the screen log."""
    with open(log_path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines):
        if line.startswith("@ %d " % snapshot):
            return lines[i + 26:i + 51]
    raise Failure("snapshot %d missing from the screen log" % snapshot)


def check(condition, message):
    if not condition:
        raise Failure(message)


def game_command(binary, workdir, extra, term=None):
    script = os.path.join(workdir, "run.sh")
    with open(script, "w") as f:
        f.write("cd '%s'\n" % workdir)
        # Ctrl-C reaches the whole pane; the shell lives on to report.
        f.write("trap : INT\n")
        f.write("export LANG=C.UTF-8\n")
        f.write("unset NO_COLOR ESCDELAY\n")
        if term:
            f.write("export TERM=%s\n" % term)
        f.write("'%s' --seed 7 --no-delay %s\n" % (binary, extra))
        f.write('echo "EXIT=$?"\n')
        f.write("stty -a | tr ';' '\\n' | tr ' ' '\\n' | grep -E '^-?(icanon|echo|isig)$' "
                "| tr '\\n' ' '; echo STTY-END\n")
        f.write("exec sleep 600\n")
    return "sh '%s'" % script


def stripes_in_colours(tmux, name, log):
    rows = cell_colours(tmux.escaped(name))
    model = log_colours(log, 1)
    for row, pair in ((1, (10, 15)), (2, (9, 14)), (6, (9, 14)), (7, (10, 15))):
        cells = rows[row - 1]
        check(len(cells) >= 80, "row %d has %d cells" % (row, len(cells)))
        seen = set()
        for col in range(80):
            ch, fg, bg = cells[col]
            check(ch == "-", "row %d column %d is %r" % (row, col + 1, ch))
            want = int(model[row - 1][col], 32)
            check(fg == want, "row %d column %d in colour %s, the screen has %d"
                  % (row, col + 1, fg, want))
            check(bg == 0, "row %d column %d background %s"
                  % (row, col + 1, bg))
            seen.add(fg)
        check(seen == set(pair), "row %d colours %s" % (row, sorted(seen)))


def prompt_line(screen, row):
    return screen.split("\n")[row - 1].rstrip()


def scenario_play(tmux, binary, workdir):
    name = "play"
    log = os.path.join(workdir, "LOG")
    tmux.start(name, game_command(binary, workdir, "--screen-log LOG"))
    tmux.wait_for(name, "How many players (1-6):")
    stripes_in_colours(tmux, name, log)
    check(tmux.cursor(name) == (13, 24), "cursor at %s" % (tmux.cursor(name),))

    tmux.keys(name, "2")
    tmux.wait(name, lambda s: prompt_line(s, 13) == "How many players (1-6):2", "echo of 2")
    tmux.keys(name, "Enter")
    tmux.wait_for(name, NAME_PROMPT)
    row = 15
    tmux.keys(name, "-l", "Annx")
    tmux.wait(name, lambda s: prompt_line(s, row) == NAME_PROMPT + "Annx", "echo of Annx")
    check(tmux.cursor(name) == (row, len(NAME_PROMPT) + 5), "cursor after Annx")
    tmux.keys(name, "BSpace")
    tmux.wait(name, lambda s: prompt_line(s, row) == NAME_PROMPT + "Ann", "Backspace")
    tmux.keys(name, "-l", "yz")
    tmux.wait(name, lambda s: prompt_line(s, row) == NAME_PROMPT + "Annyz", "echo of yz")
    tmux.keys(name, "Left")
    tmux.wait(name, lambda s: prompt_line(s, row) == NAME_PROMPT + "Anny", "Left")
    tmux.keys(name, "Escape")
    tmux.wait(name, lambda s: prompt_line(s, row) == NAME_PROMPT, "Esc clearing the line")
    check(tmux.cursor(name) == (row, len(NAME_PROMPT) + 1), "cursor after Esc")
    tmux.keys(name, "-l", "Bob\u00a3")
    tmux.wait(name, lambda s: prompt_line(s, row) == NAME_PROMPT + "Bob\u00a3", "echo of Bob£")
    tmux.keys(name, "Enter")
    tmux.wait(name, lambda s: prompt_line(s, 17) == NAME_PROMPT, "the second name question")
    with open(log, encoding="utf-8") as f:
        check("> Bob\u00a3\n" in f.read(), "the answer Bob£ is not in the screen log")

    # Too small: the notice, and typed keys wait; big enough again: the
    # whole screen at once.
    before = tmux.text(name)
    tmux.run("resize-window", "-t", name, "-x", "70", "-y", "20")
    tmux.wait(name, lambda s: s.startswith(NOTICE), "the size notice")
    tmux.keys(name, "-l", "Q")
    tmux.run("resize-window", "-t", name, "-x", "80", "-y", "25")
    tmux.wait(name, lambda s: s == before, "the screen redrawn after the resize")
    check(NOTICE not in tmux.text(name), "the notice stayed")
    stripes_in_colours(tmux, name, log)

    tmux.keys(name, "-l", "Cy")
    tmux.wait(name, lambda s: prompt_line(s, 17) == NAME_PROMPT + "Cy", "echo of Cy")
    tmux.keys(name, "C-c")
    screen = tmux.wait_for(name, "STTY-END")
    check("EXIT=130" in screen, "Ctrl-C did not end with 130:\n" + screen)
    modes = screen[screen.index("EXIT=130"):].split()
    for mode in ("icanon", "echo", "isig"):
        check(mode in modes and "-" + mode not in modes,
              "the terminal was not restored (%s):\n%s" % (mode, screen))
    tmux.run("kill-session", "-t", name)


def scenario_no_colour(tmux, binary, workdir):
    name = "plainshade"
    tmux.start(name, game_command(binary, workdir, "--no-color"))
    tmux.wait_for(name, "How many players (1-6):")
    rows = cell_colours(tmux.escaped(name))
    for row in (1, 2, 4, 13):
        for ch, fg, bg in rows[row - 1]:
            check(fg is None and bg is None, "colour %s/%s with --no-color on row %d"
                  % (fg, bg, row))
    tmux.keys(name, "C-c")
    check("EXIT=130" in tmux.wait_for(name, "STTY-END"), "--no-color game did not end")
    tmux.run("kill-session", "-t", name)


def scenario_eight_colours(tmux, binary, workdir):
    """A terminal of 8 colours shows the bright half in bold."""
    if not has_terminfo("screen"):
        return
    name = "eight"
    tmux.start(name, game_command(binary, workdir, "--screen-log LOG", term="screen"))
    tmux.wait_for(name, "How many players (1-6):")
    stripes_in_colours(tmux, name, os.path.join(workdir, "LOG"))
    tmux.keys(name, "C-c")
    check("EXIT=130" in tmux.wait_for(name, "STTY-END"), "the 8-colour game did not end")
    tmux.run("kill-session", "-t", name)


def main():
    if len(sys.argv) != 2:
        print("usage: terminal_e2e.py BINARY", file=sys.stderr)
        return 2
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        return SKIP
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="tickerhouse-e2e-") as workdir:
        tmux = Tmux(workdir)
        try:
            # Keeps the server up between scenarios, so none starts while the
            # last one's server is going down.
            tmux.start("keeper", "exec sleep 600")
            for scenario in (scenario_play, scenario_no_colour, scenario_eight_colours):
                sub = os.path.join(workdir, scenario.__name__)
                os.mkdir(sub)
                scenario(tmux, binary, sub)
                print("passed:", scenario.__name__)
        except Failure as failure:
            print("FAILED:", failure, file=sys.stderr)
            return 1
        finally:
            tmux.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
