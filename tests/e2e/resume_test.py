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
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import ScreenPlayer, arguments, check, play, record_lines, run_test  # noqa: E402

SEED = "4242"


def total_players(folder):
    return float(record_lines(os.path.join(folder, "TICKR4.TK4"))[11])  # slot 6's value


def main():
    binary, = arguments(1, "usage: resume_test.py BINARY")
    with tempfile.TemporaryDirectory() as top:
        one = os.path.join(top, "one")
        os.mkdir(one)
        status, _, reference = play(binary, one, ScreenPlayer(), log=os.path.join(top, "one.log"),
                                    seed=SEED)
        check(status == 0, "the reference game ended with %d" % status)
        check(not os.path.exists(os.path.join(one, "TICKR4.SAV")), "a finished game left a save")
        check(total_players(one) == 2, "the reference game counted %s players" % total_players(one))
        start = next(i for i, s in enumerate(reference) if s.day() == 9)

        cuts = [
            ("end of input at the start of day 9", lambda p, s: "eof" if s.day() == 9 else None, 1),
            ("SIGTERM in the news of day 9",
             lambda p, s: signal.SIGTERM if p.day == 9 and "News" in s.glyphs[0] else None,
             -signal.SIGTERM),
            ("SIGHUP in the second turn of day 9",
             lambda p, s: signal.SIGHUP if p.day == 9 and "Bob you have" in "".join(s.glyphs)
             else None, -signal.SIGHUP),
        ]
        for n, (what, stop, expected) in enumerate(cuts):
            folder = os.path.join(top, "cut%d" % n)
            os.mkdir(folder)
            status, err, _ = play(binary, folder, ScreenPlayer(),
                                  log=os.path.join(folder, "first.log"), seed=SEED, cut=stop)
            check(status == expected, "%s: exit %d, not %d (%s)" % (what, status, expected, err))
            check(os.path.exists(os.path.join(folder, "TICKR4.SAV")), "%s: no save" % what)
            check(not os.path.exists(os.path.join(folder, "TICKR4.TK4")),
                  "%s: a record file was written" % what)
            status, err, resumed = play(binary, folder, ScreenPlayer(),
                                        log=os.path.join(folder, "second.log"), seed=SEED,
                                        extra=["--resume"])
            check(status == 0, "%s: the resumed game ended with %d (%s)" % (what, status, err))
            check(len(resumed) == len(reference) - start,
                  "%s: %d snapshots after resuming, %d expected"
                  % (what, len(resumed), len(reference) - start))
            for k, (got, want) in enumerate(zip(resumed, reference[start:])):
                check(got.content() == want.content(),
                      "%s: snapshot %d after resuming differs" % (what, k + 1))
            check(not os.path.exists(os.path.join(folder, "TICKR4.SAV")),
                  "%s: the finished game left a save" % what)
            check(total_players(folder) == 2, "%s: players counted %s times"
                  % (what, total_players(folder)))
        results_signal(binary, top)
        two_resumes(binary, top)
        held_at_a_prompt(binary, top)
    print("resume: 3 interruptions continued exactly, a game cut off in its results entered "
          "at the next start, two resumes of one save continued once, a game held at a prompt kept its "
          "save while another played to its end")
    return 0


def results_signal(binary, top):
    """SIGHUP one second into the results' pause: the result was fixed as the
    players stopped, so the next start enters it (once) and offers nothing."""
    folder = os.path.join(top, "results")
    os.mkdir(folder)
    player = ScreenPlayer(stop_day=20)
    status, err, _ = play(binary, folder, player, seed=SEED, delays=True,
                          cut=lambda p, s: (1.0, signal.SIGHUP)
                          if s.kind() == "yesno" and p.day >= p.stop_day else None)
    check(status == -signal.SIGHUP, "SIGHUP in the results: exit %d (%s)" % (status, err))
    check(not os.path.exists(os.path.join(folder, "TICKR4.SAV")),
          "SIGHUP in the results: the daily save stands beside the result")
    check(os.path.exists(os.path.join(folder, "TICKR4.SAV.result")),
          "SIGHUP in the results: no result kept")
    check(not os.path.exists(os.path.join(folder, "TICKR4.TK4")),
          "SIGHUP in the results: a record file was written")
    status, err, snaps = play(binary, folder, ScreenPlayer(stop_day=20), seed=SEED)
    check(err == "tickerhouse: entered the results of the game of Ann and Bob that "
                 "ended on day 20\n", "the pending result was not said: %r" % err)
    check(snaps and not snaps[0].glyphs[0].startswith("A game saved on day"),
          "a game standing at its results was offered: %r"
          % (snaps[0].glyphs[0] if snaps else None))
    check(status == 0, "the next game ended with %d (%s)" % (status, err))
    check(total_players(folder) == 4, "after the results' signal: players counted %s times"
          % total_players(folder))
    check(not os.path.exists(os.path.join(folder, "TICKR4.SAV.result")),
          "the result was left after it was entered")


def held_at_a_prompt(binary, top):
    """A game stands at a prompt of day 9 while another game in the same
    folder plays from its start to its end: the first one's save survives;
    once its window closes it is offered and continues."""
    folder = os.path.join(top, "held")
    os.mkdir(folder)
    holding = threading.Event()
    go_on = threading.Event()
    first = {}

    def wait_at_day_9(p, s):
        if s.day() != 9:
            return None
        holding.set()
        go_on.wait(timeout=60)
        return signal.SIGHUP  # its window closes

    def run_first():
        first["run"] = play(binary, folder, ScreenPlayer(), seed=SEED, cut=wait_at_day_9,
                            log=os.path.join(top, "held-first.log"))

    thread = threading.Thread(target=run_first)
    thread.start()
    try:
        check(holding.wait(timeout=30), "the first game never reached day 9")
        held = open(os.path.join(folder, "TICKR4.SAV"), "rb").read()
        status, err, snaps = play(binary, folder, ScreenPlayer(), seed="99",
                                  log=os.path.join(top, "held-second.log"))
        check(snaps[0].kind() == "players", "the second game was offered the held save")
        check(status == 0, "the second game ended with %d (%s)" % (status, err))
        check(open(os.path.join(folder, "TICKR4.SAV"), "rb").read() == held,
              "the second game touched the first one's save")
    finally:
        go_on.set()
        thread.join()
    check(first["run"][0] == -signal.SIGHUP, "the first game ended with %d" % first["run"][0])
    status, err, snaps = play(binary, folder, ScreenPlayer(), seed=SEED,
                              log=os.path.join(top, "held-third.log"))
    check(snaps[0].glyphs[0].startswith("A game saved on day 9 can be continued."),
          "the first game's save was not offered: %r" % snaps[0].glyphs[0])
    check(status == 0, "the first game continued ended with %d (%s)" % (status, err))
    check(total_players(folder) == 4, "held at a prompt: players counted %s times"
          % total_players(folder))
    left = sorted(set(os.listdir(folder)) - {"TICKR4.TK4", "TICKR4.TXT", "stderr", "stdout"})
    check(left == [], "held at a prompt left %s" % left)


def two_resumes(binary, top):
    """Two --resume of one save at once: one continues it, the other finds it
    held and starts a new game; the result is entered once."""
    folder = os.path.join(top, "twice")
    os.mkdir(folder)
    play(binary, folder, ScreenPlayer(), seed=SEED,
         cut=lambda p, s: "eof" if s.day() == 9 else None)
    check(os.path.exists(os.path.join(folder, "TICKR4.SAV")), "two resumes: no save to resume")
    runs = {}

    def run(name):
        # A new game ends at its first prompt; the resumed one plays to its end.
        runs[name] = play(binary, folder, ScreenPlayer(), seed=SEED, extra=["--resume"],
                          log=os.path.join(top, "twice-%s.log" % name),
                          cut=lambda p, s: "eof" if s.kind() == "players" else None)

    threads = [threading.Thread(target=run, args=(name,)) for name in ("a", "b")]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    firsts = sorted(runs[name][2][0].kind() for name in runs)
    check(firsts == ["players", "slot"], "two resumes: the games began with %s" % firsts)
    check(sorted(runs[name][0] for name in runs) == [0, 1],
          "two resumes: exit statuses %s" % [runs[name][0] for name in runs])
    check(total_players(folder) == 2, "two resumes: players counted %s times"
          % total_players(folder))
    left = sorted(set(os.listdir(folder)) - {"TICKR4.TK4", "TICKR4.TXT"})
    check(left == ["LOG", "stderr", "stdout"], "two resumes left %s" % left)


if __name__ == "__main__":
    run_test(main)
