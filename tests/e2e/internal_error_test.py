#!/usr/bin/env python3
"""An internal error (here an exception thrown from inside a file's sync, by
the throw_in_fsync library) ends the program with status 70 and one line on
standard error, never with 1, which means that the input ended.

usage: internal_error_test.py BINARY LIBRARY"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import ScriptedPlayer, arguments, check, play, run_test  # noqa: E402

INTERNAL = "tickerhouse: internal error: a test fault; game abandoned\n"


def main():
    binary, library = arguments(2, __doc__)
    binary, library = os.path.abspath(binary), os.path.abspath(library)
    # The day's save on day 1, and the high score table in the records phase.
    for what, name in (("the daily save", "TICKR4.SAV"), ("the records", "TICKR4.TXT")):
        with tempfile.TemporaryDirectory(prefix="tickerhouse-internal-") as folder:
            env = dict(os.environ, LD_PRELOAD=library, TICKERHOUSE_THROW_IN_FSYNC=name)
            status, err, snaps = play(binary, folder, ScriptedPlayer(), env=env)
            check(status == 70, "a fault in %s: exit %d, not 70 (%r)" % (what, status, err))
            check(err == INTERNAL, "a fault in %s: %r" % (what, err))
            print("passed: a fault in", what)


if __name__ == "__main__":
    run_test(main)
