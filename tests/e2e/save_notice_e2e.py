#!/usr/bin/env python3
"""A daily save that fails in a real terminal (tmux): the data folder is a
small file system filled up after day 1. The next day's save fails, and a
notice over the screen says so at once; the next key takes it away and
types nothing, the game's screen comes back as it was and the game goes on;
the screen log never shows the notice.
usage: save_notice_e2e.py BINARY
Exits 77 (skipped) where tmux is missing or no file system can be mounted."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import ScriptedPlayer, arguments, check, read_log, wait_snapshot  # noqa: E402
from tmux_pane import SKIP, PaneGame, in_tmux  # noqa: E402

NOTICE = "Could not save TICKR4.SAV: No space left on device; the game goes on"


def fill(folder):
    """Fills the file system the folder is on."""
    with open(os.path.join(folder, "filler"), "wb") as f:
        try:
            while True:
                f.write(b"\0" * 65536)
                f.flush()
        except OSError:
            pass


def scenario(tmux, binary, workdir):
    data = os.path.join(workdir, "small")
    os.mkdir(data)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", data],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        print("cannot mount a small file system here: skipped")
        return SKIP
    try:
        game = PaneGame(tmux, "notice", workdir, binary, "--seed 7 --no-delay --data-dir '%s'"
                        % data)
        player = ScriptedPlayer()
        snap = game.play_to(player, "floor")
        check(os.path.exists(os.path.join(data, "TICKR4.SAV")), "day 1 was not saved")
        saved = open(os.path.join(data, "TICKR4.SAV"), "rb").read()
        fill(data)
        while True:
            game.type(player.answer(snap))
            game.k += 1
            snap = wait_snapshot(game.log, game.k)
            if snap.day() == 2:
                break
            game.wait_screen(snap)
        # Day 2 began with its save, which failed: the notice stands over the
        # trading floor, the game's screen around it.
        pane = tmux.wait_for(game.name, NOTICE)
        check("Press any key to go on." in pane, "no key named under the notice:\n" + pane)
        check(pane.split("\n")[0].rstrip() == snap.shown()[0].rstrip(),
              "the row above the notice is not the game's:\n" + pane)
        tmux.keys(game.name, "-l", "7")
        # The key took the notice away and typed nothing.
        game.wait_screen(snap)
        check(open(os.path.join(data, "TICKR4.SAV"), "rb").read() == saved,
              "the last save that stood was changed")
        os.unlink(os.path.join(data, "filler"))
        game.type(player.answer(snap))
        game.next()
        check(all("Could not save" not in "".join(s.glyphs) for s in read_log(game.log)),
              "the notice reached the screen log")
        status, _ = game.interrupt()
        check(status == 130, "Ctrl-C: exit status %d" % status)
        game.close()
    finally:
        subprocess.run(["umount", "-l", data])
    print("passed: a failed save told over the screen, the next key took the notice away")
    return 0


def main():
    binary, = arguments(1, __doc__)
    binary = os.path.abspath(binary)
    return in_tmux("tickerhouse-notice-", lambda tmux, workdir: scenario(tmux, binary, workdir))


if __name__ == "__main__":
    sys.exit(main())
