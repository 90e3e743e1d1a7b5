#!/usr/bin/env python3
"""The game in a real terminal: runs the built program in a private tmux
server and checks what a player sees: the title's colours, the echo and
editing of a typed answer, a resize, Ctrl-C, --no-color, a terminal of 8
colours, a terminal of 80 x 24 and the key line on row 25. Exits 77
(skipped) when tmux is missing; 1 in CI."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import (KEY_LINE, NAME, NOTICE_TEXT, PLAYERS, ScriptedPlayer,  # noqa: E402
                        arguments, check, wait_snapshot)
from tmux_pane import (CHART_TITLE, HELP_TITLE, SGR, PaneGame, check_restored,  # noqa: E402
                       in_tmux, need_terminfo)


def scenario_play(tmux, binary, workdir):
    game = PaneGame(tmux, "play", workdir, binary, "--seed 7 --no-delay")
    tmux.wait_for(game.name, PLAYERS)
    title = wait_snapshot(game.log, 1)
    game.check_title(title)
    check(tmux.cursor(game.name) == (13, 24), "cursor at %s" % (tmux.cursor(game.name),))

    tmux.keys(game.name, "2")
    game.wait_row(13, PLAYERS + "2", "echo of 2")
    tmux.keys(game.name, "Enter")
    tmux.wait_for(game.name, NAME)
    row = 15
    tmux.keys(game.name, "-l", "Annx")
    game.wait_row(row, NAME + "Annx", "echo of Annx")
    check(tmux.cursor(game.name) == (row, len(NAME) + 5), "cursor after Annx")
    tmux.keys(game.name, "BSpace")
    game.wait_row(row, NAME + "Ann", "Backspace")
    tmux.keys(game.name, "-l", "yz")
    game.wait_row(row, NAME + "Annyz", "echo of yz")
    tmux.keys(game.name, "Left")
    game.wait_row(row, NAME + "Anny", "Left")
    tmux.keys(game.name, "Escape")
    game.wait_row(row, NAME, "Esc clearing the line")
    check(tmux.cursor(game.name) == (row, len(NAME) + 1), "cursor after Esc")
    tmux.keys(game.name, "-l", "Bob\u00a3")
    game.wait_row(row, NAME + "Bob\u00a3", "echo of Bob£")
    tmux.keys(game.name, "Enter")
    game.wait_row(17, NAME, "the second name question")
    check(wait_snapshot(game.log, 2).answer == "Bob\u00a3",
          "the answer Bob£ is not in the screen log")

    # Too small: the notice, and typed keys wait; big enough again: the
    # whole screen at once.
    before = game.text()
    tmux.resize(game.name, 70, 20)
    tmux.wait(game.name, lambda s: s.startswith(NOTICE_TEXT), "the size notice")
    tmux.keys(game.name, "-l", "Q")
    tmux.resize(game.name, 80, 25)
    tmux.wait(game.name, lambda s: s == before, "the screen redrawn after the resize")
    check(NOTICE_TEXT not in game.text(), "the notice stayed")
    game.check_title(title)

    tmux.keys(game.name, "-l", "Cy")
    game.wait_row(17, NAME + "Cy", "echo of Cy")
    status, modes = game.interrupt()
    check(status == 130, "Ctrl-C did not end with 130 but %d" % status)
    check_restored(modes, game.text())
    game.close()


def scenario_no_colour(tmux, binary, workdir):
    game = PaneGame(tmux, "plainshade", workdir, binary, "--seed 7 --no-delay --no-color")
    tmux.wait_for(game.name, PLAYERS)
    rows = game.cells()
    for row in (1, 2, 4, 13):
        for ch, fg, bg, _ in rows[row - 1]:
            check(fg is None and bg is None, "colour %s/%s with --no-color on row %d"
                  % (fg, bg, row))
    status, _ = game.interrupt()
    check(status == 130, "--no-color game did not end")
    game.close()


def scenario_eight_colours(tmux, binary, workdir):
    """A terminal of 8 colours shows the bright half in bold."""
    if not need_terminfo("screen"):
        return
    game = PaneGame(tmux, "eight", workdir, binary, "--seed 7 --no-delay", ["export TERM=screen"])
    tmux.wait_for(game.name, PLAYERS)
    game.check_title(wait_snapshot(game.log, 1))
    status, _ = game.interrupt()
    check(status == 130, "the 8-colour game did not end")
    game.close()


def scenario_rows24(tmux, binary, workdir):
    """80 x 24 is enough: the title and the first question, no notice; one
    column less, the notice; 80 x 24 again, the screen at once."""
    game = PaneGame(tmux, "rows24", workdir, binary, "--seed 7 --no-delay", height=24)
    title = game.next()
    before = tmux.wait_for(game.name, PLAYERS)
    check(NOTICE_TEXT[:20] not in before, "a notice at 80 x 24:\n" + before)
    rows = before.split("\n")
    check(rows[3].startswith("             Tickerhouse   v 4.12 "), "the title row: %r" % rows[3])
    check(rows[12].startswith(PLAYERS), "the question row: %r" % rows[12])
    game.check_title(title)
    tmux.resize(game.name, 79, 24)
    tmux.wait(game.name, lambda s: s.startswith(NOTICE_TEXT) and PLAYERS not in s,
              "the notice at 79 x 24")
    tmux.resize(game.name, 80, 24)
    tmux.wait(game.name, lambda s: s == before, "the screen redrawn at 80 x 24")
    check(tmux.cursor(game.name) == (13, 24), "cursor at %s" % (tmux.cursor(game.name),))
    status, _ = game.interrupt()
    check(status == 130, "the 80 x 24 game did not end")
    game.close()


def scenario_key_line(tmux, binary, workdir):
    """On 25 rows, row 25 is the terminal's dim key line; the game's screen
    above it is all the game's."""
    game = PaneGame(tmux, "keyline", workdir, binary, "--seed 7 --no-delay")
    snap = game.next()
    game.wait_screen(snap)
    row25 = tmux.escaped(game.name).split("\n")[24]
    check(SGR.sub("", row25).rstrip() == KEY_LINE, "row 25: %r" % row25)
    params = {p for m in SGR.finditer(row25) for p in m.group(1).split(";")}
    check("2" in params, "the key line is not dim: %r" % row25)
    status, _ = game.interrupt()
    check(status == 130, "the game did not end")
    game.close()


def scenario_pages_at_the_floor(tmux, binary, workdir):
    """At a trading floor with half an answer typed: F1, Tab and F2 each
    show their page, and Esc gives back the pane as it was, colours and
    cursor included; the answer then goes on where it stood."""
    game = PaneGame(tmux, "floorpages", workdir, binary, "--seed 7 --no-delay --data-dir .")
    snap = game.play_to(ScriptedPlayer(), "floor")
    game.wait_screen(snap)
    game.type_part(snap, "1")
    for key, title in (("F1", HELP_TITLE), ("Tab", HELP_TITLE), ("F2", CHART_TITLE)):
        game.visit_page([(key, title)], "Escape")
    game.type("")
    check(game.next().kind() == "buy", "the half answer 1 did not choose slot 1")
    check(wait_snapshot(game.log, game.k - 1).answer == "1", "the answer was not 1")
    status, _ = game.interrupt()
    check(status == 130, "the game did not end")
    game.close()


def main():
    binary, = arguments(1, "usage: terminal_e2e.py BINARY")
    binary = os.path.abspath(binary)

    def scenarios(tmux, workdir):
        for scenario in (scenario_play, scenario_no_colour, scenario_eight_colours,
                         scenario_rows24, scenario_key_line, scenario_pages_at_the_floor):
            sub = os.path.join(workdir, scenario.__name__)
            os.mkdir(sub)
            scenario(tmux, binary, sub)
            print("passed:", scenario.__name__)

    return in_tmux("tickerhouse-e2e-", scenarios)


if __name__ == "__main__":
    sys.exit(main())
