#!/usr/bin/env python3
"""An interrupted game goes on where it stood: the built program in plain mode
with a screen log, answered prompt by prompt by a small player of our own.

A game played in one run is the reference. The same game is cut off on day 9
(by end of input at the day's first prompt, or by SIGTERM or SIGHUP in the
middle of the day), then continued with --resume: from day 9 on, every
snapshot of the screen log must be the reference's. A game that ends leaves
no save behind, and its players are counted once in the statistics."""

import os
import signal
import sys
import tempfile

from plain_player import check, day_of, play, run_test


def total_players(folder):
    with open(os.path.join(folder, "TICKR4.TK4"), encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")
    return float(lines[11])  # slot 6's value


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as top:
        one = os.path.join(top, "one")
        os.mkdir(one)
        status, reference, _ = play(binary, one, os.path.join(top, "one.log"))
        check(status == 0, "the reference game ended with %d" % status)
        check(not os.path.exists(os.path.join(one, "TICKR4.SAV")), "a finished game left a save")
        check(total_players(one) == 2, "the reference game counted %s players" % total_players(one))
        start = next(i for i, s in enumerate(reference) if day_of(s) == 9)

        cuts = [
            ("end of input at the start of day 9", lambda p, s: "eof" if day_of(s) == 9 else None, 1),
            ("SIGTERM in the news of day 9",
             lambda p, s: signal.SIGTERM if p.day == 9 and "News" in s[1][0] else None,
             -signal.SIGTERM),
            ("SIGHUP in the second turn of day 9",
             lambda p, s: signal.SIGHUP if p.day == 9 and "Bob you have" in "".join(s[1])
             else None, -signal.SIGHUP),
        ]
        for n, (what, stop, expected) in enumerate(cuts):
            folder = os.path.join(top, "cut%d" % n)
            os.mkdir(folder)
            status, _, err = play(binary, folder, os.path.join(folder, "first.log"), stop=stop)
            check(status == expected, "%s: exit %d, not %d (%s)" % (what, status, expected, err))
            check(os.path.exists(os.path.join(folder, "TICKR4.SAV")), "%s: no save" % what)
            check(not os.path.exists(os.path.join(folder, "TICKR4.TK4")),
                  "%s: a record file was written" % what)
            status, resumed, err = play(binary, folder, os.path.join(folder, "second.log"),
                                        extra=["--resume"])
            check(status == 0, "%s: the resumed game ended with %d (%s)" % (what, status, err))
            check(len(resumed) == len(reference) - start,
                  "%s: %d snapshots after resuming, %d expected"
                  % (what, len(resumed), len(reference) - start))
            for k, (got, want) in enumerate(zip(resumed, reference[start:])):
                check(got == want, "%s: snapshot %d after resuming differs" % (what, k + 1))
            check(not os.path.exists(os.path.join(folder, "TICKR4.SAV")),
                  "%s: the finished game left a save" % what)
            check(total_players(folder) == 2, "%s: players counted %s times"
                  % (what, total_players(folder)))
    print("resume: 3 interruptions continued exactly")
    return 0


if __name__ == "__main__":
    run_test(main)
