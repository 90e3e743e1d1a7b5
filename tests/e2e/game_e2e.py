#!/usr/bin/env python3
"""Whole games in a real terminal (tmux, 80 x 25): every screen at every
prompt must be the game's screen, cell for cell and colour for colour; the
game ends with status 0 and record files of the right shape.

usage: game_e2e.py BINARY VARIANT, VARIANT one of
  default        the terminal tmux offers, a game stopped on day 12
  xterm-256color TERM=xterm-256color, the same game
  screen         TERM=screen: 8 colours, the bright half in bold
  no-color       NO_COLOR set: no colour at all, blinking kept
  c-locale       LC_ALL=C, the same game
  six            six players with names too long (cut to 20), results scrolling
  day28          one player passing every turn up to day 28
  rows24         the default game on a terminal of 80 x 24, which must show
                 every screen all the same (the game never writes row 25)
  pages          the default game with the help and the chart looked at on
                 many prompts, half-way through answers: each time the pane
                 comes back as it was, and the screen log and the record
                 files are those of the same game played without them
Exits 77 (skipped) when tmux or the terminal type is missing; 1 in CI."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import (FINISH, NAME, STOP_NOW, ScriptedPlayer, arguments, check,  # noqa: E402
                        check_record_files, play as play_plain, read_log, record_state)
from tmux_pane import (PAGE_VISITS, SGR, PaneGame, check_restored,  # noqa: E402
                       has_terminfo, in_tmux, skipped)


def check_eight_colours(game):
    """Only 8 colours: the bright half is bold on the dark colour, never a
    colour of the bright range."""
    params = {p for m in SGR.finditer(game.tmux.escaped(game.name)) for p in m.group(1).split(";")}
    check(not params & {str(n) for n in range(90, 98)}, "bright colours sent: %s" % params)
    check("1" in params, "no bold on an 8-colour terminal")


def check_floor(game, snap, colour):
    check(snap.heading("Trading floor:"), "no trading floor heading")
    line = game.cells()[2]
    text = "".join(c[0] for c in line).rstrip()
    check(text.startswith(" 1 . ") and text.endswith("p divd"), "slot line 1: %r" % text)
    sector = int(snap.colours[2][5], 32)
    check(sector not in (0, 7), "slot 1 is in colour %d" % sector)
    for ch, fg, bg, blink in line[:len(text)]:
        if ch != " " and colour:
            check(fg == sector and bg == 0, "slot line 1 %r in %s/%s, its sector's is %d"
                  % (ch, fg, bg, sector))


def play(game, player, colour, day28=False, eight=False, pages=False):
    seen = set()
    visits = 0
    while True:
        snap = game.next()
        kind = snap.kind()
        game.check_colours(snap, colour)
        check(snap.shown()[24] == "", "prompt %d writes row 25" % snap.k)
        if snap.k == 1:
            if eight:
                check_eight_colours(game)
            game.check_title(snap, colour)
        if kind == "slot" and "floor" not in seen:
            check_floor(game, snap, colour)
            seen.add("floor")
        if kind == "name" and player.names and "\u00a3" in player.names[0]:
            # "£" is one cell: the cursor stands right after the typed name.
            answer = player.answer(snap)
            game.tmux.keys(game.name, "-l", answer)
            game.tmux.wait(game.name, lambda s: NAME + answer in s, "echo of " + answer)
            check(game.tmux.cursor(game.name) == (snap.row, snap.col + len(answer)),
                  "cursor after %r at %s" % (answer, game.tmux.cursor(game.name)))
            game.tmux.keys(game.name, "Enter")
            continue
        if kind == "pause" and snap.heading("News"):
            seen.add("news")
        if kind == "pause" and snap.heading("Dividend awards"):
            seen.add("dividends")
        if kind == "yesno" and STOP_NOW in snap.text():
            row = next(i for i, r in enumerate(snap.glyphs) if r.startswith(STOP_NOW))
            cells = game.cells()[row]
            check(all(c[3] for c in cells[:len(STOP_NOW)]), "the stop-now line does not blink")
            check(not colour or all(c[1] == 10 for c in cells[:len(STOP_NOW)] if c[0] != " "),
                  "the stop-now line is not light green")
            seen.add("stop-now")
        if kind == "finish":
            check(snap.row == 24 and snap.prompt() == FINISH, "closing prompt %r on row %d"
                  % (snap.prompt(), snap.row))
            seen.add("finish")
        if kind == "pause" and "High Scores" in snap.text():
            seen.add("tables")
        if kind == "pause" and " profit per day" in snap.text():
            seen.add("results")
        if kind == "pause" and snap.heading("Statistics:"):
            seen.add("statistics")
        answer = player.answer(snap)
        if pages and snap.k % 3 == 0:
            half = answer[:len(answer) // 2 + 1]
            game.type_part(snap, half)
            steps, close = PAGE_VISITS[visits % len(PAGE_VISITS)]
            game.visit_page(steps, close)
            visits += 1
            answer = answer[len(half):]
        game.type(answer)
        if kind == "finish":
            break
    check(not pages or visits >= 15, "the pages were looked at only %d times" % visits)
    want = {"floor", "news", "dividends", "results", "tables", "statistics", "finish"}
    if day28:
        want.add("stop-now")
    check(want <= seen, "screens not seen: %s" % sorted(want - seen))


def main():
    binary, variant = arguments(2, __doc__)
    binary = os.path.abspath(binary)
    env_lines, colour = [], True
    if variant in ("xterm-256color", "screen"):
        if not has_terminfo(variant):
            return skipped("no terminfo for %s" % variant)
        env_lines.append("export TERM=%s" % variant)
    elif variant == "no-color":
        env_lines.append("export NO_COLOR=1")
        colour = False
    elif variant == "c-locale":
        # A locale without UTF-8: the terminal still speaks it.
        env_lines.append("export LC_ALL=C")
    elif variant not in ("default", "six", "day28", "rows24", "pages"):
        print(__doc__, file=sys.stderr)
        return 2
    day28 = variant == "day28"
    player = ScriptedPlayer(names=("Ann", "Bo\u00a3"))
    if day28:
        player = ScriptedPlayer(names=("Cy",), stop_at=3, trades=False)
    elif variant == "six":
        player = ScriptedPlayer(names=["P%d" % n + "\u00e9" * 25 for n in range(1, 7)])

    def whole_game(tmux, workdir):
        game = PaneGame(tmux, "game", workdir, binary,
                        "--seed 7 --no-delay --data-dir '%s'" % workdir, env_lines,
                        height=24 if variant == "rows24" else 25)
        names = list(player.names)
        play(game, player, colour, day28, variant == "screen", variant == "pages")
        floor = next(sn for sn in read_log(game.log) if sn.kind() == "slot")
        for p, name in enumerate(names):
            check(floor.glyphs[12 + p][:26] == name[:20].ljust(26),
                  "player %d on the trading floor: %r" % (p + 1, floor.glyphs[12 + p]))
        status, modes = game.wait_exit()
        check(status == 0, "exit status %d" % status)
        check_restored(modes, game.text())
        check_record_files(workdir, "TICKR428.TXT" if day28 else None)
        check(day28 == os.path.exists(os.path.join(workdir, "TICKR428.TXT")),
              "the 28th day table file")
        if variant == "pages":
            plain = os.path.join(workdir, "without-pages")
            os.mkdir(plain)
            status, err, _ = play_plain(binary, plain, ScriptedPlayer(names=names))
            check(status == 0, "the game without pages ended with %d: %s" % (status, err))
            with open(game.log, "rb") as f, open(os.path.join(plain, "LOG"), "rb") as g:
                check(f.read() == g.read(), "the screen log differs from the game's without pages")
            check(record_state(workdir) == record_state(plain),
                  "the record files differ from the game's without pages")
        print("passed:", variant)

    return in_tmux("tickerhouse-game-", whole_game, " (%s)" % variant)


if __name__ == "__main__":
    sys.exit(main())
