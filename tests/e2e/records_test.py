#!/usr/bin/env python3
"""The record files of finished games, through the built program: a game
stopped on day 12 writes the overall table and the statistics book and no
day table; games stopped on day 28 and 56 add their day tables; each later
game reads the earlier ones back and shows them."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import (Failure, ScreenPlayer, arguments, check, play,  # noqa: E402
                        record_lines, run_test)


def shown(snapshots, heading):
    """The glyph rows of the first snapshot whose first row starts with `heading`."""
    for snap in snapshots:
        if snap.heading(heading):
            return snap.glyphs
    raise Failure("no screen headed %r" % heading)


def main():
    binary, = arguments(1, "usage: records_test.py BINARY")
    with tempfile.TemporaryDirectory() as folder:
        def run(names, stop_day, log):
            status, err, snapshots = play(binary, folder,
                                          ScreenPlayer(names=names, stop_day=stop_day),
                                          log=os.path.join(folder, log), seed="4242")
            check(status == 0, "the game to day %d ended with %d (%s)" % (stop_day, status, err))
            return snapshots

        run(("Ann", "Bob"), 12, "first.log")
        files = sorted(f for f in os.listdir(folder) if f.startswith("TICKR4"))
        check(files == ["TICKR4.TK4", "TICKR4.TXT"], "day 12 wrote %s" % files)
        check(len(record_lines(os.path.join(folder, "TICKR4.TXT"))) == 80,
              "the table is not 80 lines")
        book = record_lines(os.path.join(folder, "TICKR4.TK4"))
        check(len(book) == 40, "the book is not 40 lines")
        check(book[11] == " 2 " and book[10] == "Everyone since  1998",
              "total players: %r held by %r" % (book[11], book[10]))

        second = run(("Cat", "Dan, the elder"), 28, "second.log")
        check(os.path.exists(os.path.join(folder, "TICKR428.TXT")), "day 28 wrote no day table")
        check(not os.path.exists(os.path.join(folder, "TICKR456.TXT")), "day 28 wrote day 56's")
        table = "\n".join(shown(second, "Overall High Scores"))
        for name in ("Ann", "Bob", "Cat", "Dan"):
            check(" . %s" % name in table, "%s is not in the overall table" % name)
        day28 = "\n".join(shown(second, "28th Day High Scores"))
        check(" . Cat" in day28 and "Ann" not in day28, "the 28th day table holds the wrong game")
        stats = "\n".join(shown(second, "Statistics:"))
        check("Total players  : 4 " in stats, "the statistics do not count four players")

        third = run(("Eve",), 56, "third.log")
        check(os.path.exists(os.path.join(folder, "TICKR456.TXT")), "day 56 wrote no day table")
        check(len(record_lines(os.path.join(folder, "TICKR456.TXT"))) == 80, "day 56's table size")
        stats = "\n".join(shown(third, "Statistics:"))
        check("Longest playing time  : 56 " in stats and "(Eve  " in stats,
              "the longest game is not Eve's 56 days")
        check(not os.path.exists(os.path.join(folder, "TICKR4.SAV")), "a finished game left a save")
    print("records: three games wrote and read back their tables and book")
    return 0


if __name__ == "__main__":
    run_test(main)
