#!/usr/bin/env python3
"""The editing keys of a typed answer in a real terminal (tmux): Backspace
whether the terminal sends it as its key code (263) or as the bytes 127 and
8, Left, Esc, a pasted name of 300 characters, a typed "é" (one cell) and a
typed "€" (code page 437 lacks it: ignored). Run on a terminal whose
Backspace key is DEL and on one whose key is BS, so each byte arrives both
ways. Exits 77 (skipped) when tmux is missing; 1 in CI."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import NAME, PLAYERS, arguments, check, wait_snapshot  # noqa: E402
from tmux_pane import PaneGame, in_tmux, need_terminfo  # noqa: E402

PASTE = "".join(chr(ord("A") + i % 26) for i in range(300))


def edit_line(game, snap, steps):
    """Sends each key and waits for the answer line to read as expected,
    with the cursor right after it."""
    for keys, want in steps:
        game.tmux.keys(game.name, *keys)
        game.wait_row(snap.row, NAME + want, "%s giving %r" % (keys, want))
        cursor = game.tmux.cursor(game.name)
        check(cursor == (snap.row, snap.col + len(want)),
              "after %s the cursor is at %s, not column %d" % (keys, cursor,
                                                               snap.col + len(want)))


def scenario(tmux, binary, workdir, term):
    game = PaneGame(tmux, term, workdir, binary, "--seed 7 --no-delay --data-dir '%s'" % workdir,
                    ["export TERM=%s" % term])
    snap = game.next()
    game.type("2")
    snap = game.next()
    check(snap.kind() == "name", "no name question")
    # BS and DEL: one of them is the terminal's Backspace key (a key code
    # through curses), the other arrives as a plain byte.
    edit_line(game, snap, [
        (("-l", "abcd"), "abcd"),
        (("BSpace",), "abc"),
        (("-H", "7f"), "ab"),
        (("-H", "08"), "a"),
        (("-l", "xyz"), "axyz"),
        (("Left",), "axy"),
        (("Escape",), ""),
        (("-l", "D\u00e9"), "D\u00e9"),
        (("-l", "\u20ac"), "D\u00e9"),
        (("-l", "!"), "D\u00e9!"),
    ])
    game.tmux.keys(game.name, "Enter")
    snap = game.next()
    check(snap.kind() == "name", "no second name question")
    game.tmux.keys(game.name, "-l", PASTE)
    game.tmux.keys(game.name, "Enter")
    snap = game.next()
    check(snap.kind() == "slot", "no trading floor after the names")
    names = wait_snapshot(game.log, 2).answer, wait_snapshot(game.log, 3).answer
    check(names[0] == "D\u00e9!", "the first answer was %r" % names[0])
    check(PASTE.startswith(names[1]) and len(names[1]) >= 20,
          "the pasted answer was %r" % names[1])
    check(snap.glyphs[12].rstrip().startswith("D\u00e9!") and snap.glyphs[12][3:26].strip() == "",
          "row 13 reads %r" % snap.glyphs[12])
    check(snap.glyphs[13][:26] == PASTE[:20] + " " * 6, "row 14 reads %r" % snap.glyphs[13])
    status, _ = game.interrupt()
    check(status == 130, "Ctrl-C gave %d" % status)
    game.close()


def scenario_fallback(tmux, binary, workdir, term):
    """A terminal curses cannot drive: one line saying so, then plain mode."""
    game = PaneGame(tmux, term, workdir, binary, "--seed 7 --no-delay --data-dir .",
                    ["export TERM=%s" % term])
    screen = tmux.wait_for(game.name, PLAYERS)
    check(screen.startswith("tickerhouse: ") and "playing in plain mode\n" in screen,
          "TERM=%s:\n%s" % (term, screen))
    tmux.keys(game.name, "C-d")
    status, _ = game.wait_exit()
    check(status == 1, "end of input under TERM=%s gave %d" % (term, status))
    game.close()


def main():
    binary, = arguments(1, "usage: keys_e2e.py BINARY")
    binary = os.path.abspath(binary)

    def terminals(tmux, workdir):
        for term in ("tmux-256color", "screen", "vt100"):
            if not need_terminfo(term):
                continue
            sub = os.path.join(workdir, term)
            os.mkdir(sub)
            scenario(tmux, binary, sub, term)
            print("passed:", term)
        for term in ("dumb", "no-such-terminal"):
            sub = os.path.join(workdir, term)
            os.mkdir(sub)
            scenario_fallback(tmux, binary, sub, term)
            print("passed: fallback from", term)

    return in_tmux("tickerhouse-keys-", terminals)


if __name__ == "__main__":
    sys.exit(main())
