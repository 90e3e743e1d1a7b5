#!/usr/bin/env python3
"""Computer traders in a real terminal (tmux), at their pace: while a
computer types its name, the person's keys are dropped and F1 opens the
help page, over which the computer waits until the page is closed; then the
computer types on, and Ctrl-C ends the game as always. Exits 77 (skipped)
when tmux is missing; 1 in CI."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import arguments, check, read_log, wait_snapshot  # noqa: E402
from tmux_pane import PaneGame, in_tmux  # noqa: E402

HELP_TITLE = "How to play Tickerhouse"


def scenario(tmux, binary, workdir):
    game = PaneGame(tmux, "computers", workdir, binary,
                    "--seed 7 --computers 1 --data-dir '%s'" % workdir)
    game.next()
    game.type("2")
    game.next()
    game.type("Ann")
    snap = game.next()
    check(snap.kind() == "name", "no name question for the computer")
    # The computer thinks, then types: meanwhile the person's keys go nowhere.
    game.tmux.keys(game.name, "-l", "x9")
    game.tmux.keys(game.name, "Enter")
    game.tmux.keys(game.name, "F1")
    game.tmux.wait_for(game.name, HELP_TITLE)
    # Over the page the computer waits: no answer comes while it is up.
    time.sleep(3)
    check(len(read_log(game.log)) == 3 and read_log(game.log)[2].answer is None,
          "the computer answered while the help page was up")
    check(HELP_TITLE in game.text(), "the help page went away by itself")
    game.tmux.keys(game.name, "Escape")
    snap = game.next()
    check(snap.kind() == "slot", "no trading floor after the computer's name")
    # Nor did they wait for the person's own turn: it stands unanswered.
    time.sleep(1)
    snaps = read_log(game.log)
    check(len(snaps) == 4 and snaps[3].answer is None,
          "keys typed during the computer's turn answered the person's")
    name = wait_snapshot(game.log, 3).answer
    check(name == "Computer Trader 1", "the computer's name was typed as %r" % name)
    status, modes = game.interrupt()
    check(status == 130, "Ctrl-C gave %d" % status)
    game.check_given_back(modes)
    game.close()


def main():
    binary, = arguments(1, "usage: computers_e2e.py BINARY")
    binary = os.path.abspath(binary)

    def run(tmux, workdir):
        scenario(tmux, binary, workdir)
        print("passed: keys dropped and the help page held a computer's turn")

    return in_tmux("tickerhouse-computers-", run)


if __name__ == "__main__":
    sys.exit(main())
