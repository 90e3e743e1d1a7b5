#!/usr/bin/env python3
"""The game in a real terminal: runs the built program in a private tmux
server and checks what a player sees: the title's colours, the echo and
editing of a typed answer, a resize, Ctrl-C, --no-color, a terminal of 8
colours, a terminal of 80 x 24 and the key line on row 25, the window title
and the help's and the chart's pages. Exits 77
(skipped) when tmux is missing; 1 in CI."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import (KEY_LINE, NAME, NOTICE_TEXT, PLAYERS, Failure,  # noqa: E402
                        ScriptedPlayer, arguments, check, wait_snapshot)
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


WINDOW_TITLE = "Tickerhouse: F1 or Tab help, F2 chart"
SHELL_TITLE = "a shell"
# Sets the pane's title before the game, as a shell's prompt may.
SET_SHELL_TITLE = "printf '\\033]2;%s\\007'" % SHELL_TITLE


def wait_pane_title(game, want, what):
    def titled(_):
        return game.tmux.run("display-message", "-p", "-t", game.name,
                             "#{pane_title}").rstrip("\n") == want
    try:
        game.tmux.wait(game.name, titled, what)
    except Failure as failure:
        got = game.tmux.run("display-message", "-p", "-t", game.name, "#{pane_title}")
        raise Failure("%s: the window title is %r, not %r\n%s" % (what, got.rstrip("\n"), want,
                                                                  failure))


def play_to_the_end(game, player, snap):
    """Answers from this prompt to the last."""
    while True:
        game.type(player.answer(snap))
        if snap.kind() == "finish":
            return
        snap = game.next()


def scenario_first_minute(tmux, binary, workdir):
    """80 x 24 under TERM=xterm-256color, so no key line: the window title
    says where the help is (the shell's title pushed, and back at the end of
    the game); on the floor of day 6 the help's two pages, and the chart
    with its last bar the floor's FTSE and day 4 marked."""
    if not need_terminfo("xterm-256color"):
        return
    game = PaneGame(tmux, "first", workdir, binary, "--seed 7 --no-delay --data-dir .",
                    ["export TERM=xterm-256color", SET_SHELL_TITLE], height=24)
    player = ScriptedPlayer()
    snap = game.next()
    wait_pane_title(game, WINDOW_TITLE, "the game's title at 80 x 24")
    while not (snap.kind() == "slot" and snap.day() == 6):
        game.type(player.answer(snap))
        snap = game.next()

    first = HELP_TITLE + "   page 1 of 2"
    second = HELP_TITLE + "   page 2 of 2"
    game.visit_page([("F1", first), ("Space", second), ("PPage", first), ("NPage", second),
                     ("BSpace", first)], "Escape")
    game.tmux.keys(game.name, "Tab")
    rows = game.tmux.wait(game.name, lambda s: s.startswith(first), "Tab giving the help")
    check(rows.split("\n")[23] == "Esc, Enter, F1 or Tab: back to the game   Space or PgDn: page 2",
          "the help's keys: %r" % rows.split("\n")[23])
    game.tmux.keys(game.name, "Space")
    rows = game.tmux.wait(game.name, lambda s: s.startswith(second), "Space giving page 2")
    check("Green bars stand at or above 5000" in rows, "page 2 does not say what green is")
    game.tmux.keys(game.name, "Tab")
    game.wait_screen(snap)

    ftse = re.search(r"FTSE +([0-9.]+)", snap.glyphs[0]).group(1)
    game.tmux.keys(game.name, "F2")
    rows = game.tmux.wait(game.name, lambda s: s.startswith(CHART_TITLE), "F2 giving the chart")
    rows = rows.split("\n")
    check(rows[21].rstrip() == " " * 9 + "start  end of day 5: FTSE " + ftse,
          "the chart's days: %r" % rows[21])
    # Six bars three columns wide from column 10: day 4's mark under column 23.
    check(rows[20][8:28] == "\u2514" + "\u2500" * 13 + "\u252c" + "\u2500" * 5,
          "the axis: %r" % rows[20])
    check(rows[22].rstrip() == " " * 9 + "green: at or above 5000 (the start)   red: below   "
          "\u252c: a dividend day", "the chart's legend: %r" % rows[22])
    game.tmux.keys(game.name, "Escape")
    game.wait_screen(snap)

    play_to_the_end(game, player, snap)
    status, modes = game.wait_exit()
    check(status == 0, "the game ended with %d" % status)
    check_restored(modes, game.text())
    wait_pane_title(game, SHELL_TITLE, "after the game")
    game.close()


def scenario_window_titles(tmux, binary, workdir):
    """The window title by each terminal's own way, and given back on the
    way out; none in plain mode or where terminfo has no way."""
    cases = (
        # TERM, the game's options, the key that ends it (None: the game
        # played to its end), its status, the title while it runs and after.
        # xterm-256color's own rmcup pops a title as well; xterm-xfree86's
        # does not, so there the game's own pop is seen.
        ("xterm-256color", "", "C-\\", 131, WINDOW_TITLE, SHELL_TITLE),
        ("xterm-xfree86", "", "C-\\", 131, WINDOW_TITLE, SHELL_TITLE),
        ("xterm-xfree86", "", None, 0, WINDOW_TITLE, SHELL_TITLE),
        ("tmux-256color", "", "C-c", 130, WINDOW_TITLE, ""),  # tsl alone: emptied
        ("screen", "", "C-c", 130, SHELL_TITLE, SHELL_TITLE),
        ("xterm-256color", "--plain", "C-d", 1, SHELL_TITLE, SHELL_TITLE),
    )
    for i, (term, options, key, want_status, during, after) in enumerate(cases):
        if not need_terminfo(term):
            continue
        what = "TERM=%s %s" % (term, options)
        folder = os.path.join(workdir, str(i))
        os.mkdir(folder)
        game = PaneGame(tmux, "title%d" % i, folder, binary,
                        "--seed 7 --no-delay --data-dir . " + options,
                        ["ulimit -c 0", "trap : QUIT", "export TERM=" + term, SET_SHELL_TITLE], height=24)
        if options == "--plain":
            game.tmux.wait_for(game.name, PLAYERS)
        else:
            snap = game.next()
        wait_pane_title(game, during, what + " while it runs")
        if key is None:
            play_to_the_end(game, ScriptedPlayer(), snap)
        else:
            game.tmux.keys(game.name, key)
        status, modes = game.wait_exit()
        check(status == want_status, "%s ended with %d, not %d" % (what, status, want_status))
        check_restored(modes, game.text())
        wait_pane_title(game, after, what + " after it")
        game.close()


def main():
    binary, = arguments(1, "usage: terminal_e2e.py BINARY")
    binary = os.path.abspath(binary)

    def scenarios(tmux, workdir):
        for scenario in (scenario_play, scenario_no_colour, scenario_eight_colours,
                         scenario_rows24, scenario_key_line, scenario_pages_at_the_floor,
                         scenario_first_minute, scenario_window_titles):
            sub = os.path.join(workdir, scenario.__name__)
            os.mkdir(sub)
            scenario(tmux, binary, sub)
            print("passed:", scenario.__name__)

    return in_tmux("tickerhouse-e2e-", scenarios)


if __name__ == "__main__":
    sys.exit(main())
