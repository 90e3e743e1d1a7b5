#!/usr/bin/env python3
"""A real terminal (tmux) under faults: SIGINT, SIGTERM and SIGHUP at the
trading floor, during the news and during the results' delay; Ctrl-Z and
fg; the terminal resized down to 1 x 1 and back with half an answer typed.

usage: signals_e2e.py BINARY signals|suspend|resize|resize-in-delay
Exits 77 (skipped) when tmux is missing; 1 in CI."""

import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import (NOTICE_TEXT, SLOT, TIMEOUT, Failure, ScriptedPlayer,  # noqa: E402
                        arguments, check, play, read_log, record_state, wait_snapshot)
from tmux_pane import PaneGame, check_restored, in_tmux, skipped  # noqa: E402


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The command name may hold blanks; the parent follows its ")".
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            found.append(int(entry))
    return found


def game_pid(game):
    """The game's process: the one child of the pane's shell."""
    shell = int(game.tmux.run("display-message", "-p", "-t", game.name, "#{pane_pid}").strip())
    deadline = time.monotonic() + TIMEOUT
    while True:
        pids = children(shell)
        if len(pids) == 1:
            return pids[0]
        if time.monotonic() > deadline:
            raise Failure("no game process under the pane's shell %s: %s" % (shell, pids))
        time.sleep(0.01)


def scenario_signals(tmux, binary, workdir, records):
    for place in ("floor", "news", "results"):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            sub = os.path.join(workdir, "%s-%d" % (place, sig))
            os.mkdir(sub)
            for name, data in records.items():
                with open(os.path.join(sub, name), "wb") as f:
                    f.write(data)
            delay = "" if place == "results" else "--no-delay"
            game = PaneGame(tmux, "sig%s%d" % (place, sig), sub, binary,
                            "--seed 7 %s --data-dir '%s'" % (delay, sub))
            game.play_to(ScriptedPlayer(), place)
            os.kill(game_pid(game), sig)
            status, modes = game.wait_exit()
            check(status == 128 + sig, "%s at %s: exit status %d" % (sig, place, status))
            game.check_given_back(modes)
            check(record_state(sub) == records, "%s at %s changed a record file" % (sig, place))
            game.close()
            print("passed: signal %d at %s" % (sig, place))
    # Ctrl-\ at the trading floor: SIGQUIT from the keyboard must give the
    # terminal back too (no core file: the pane's shell forbids them).
    sub = os.path.join(workdir, "quit-key")
    os.mkdir(sub)
    game = PaneGame(tmux, "quitkey", sub, binary, "--seed 7 --no-delay --data-dir .",
                    ["ulimit -c 0", "trap : QUIT"])
    game.play_to(ScriptedPlayer(), "floor")
    tmux.keys(game.name, "C-\\")
    status, modes = game.wait_exit()
    check(status == 128 + signal.SIGQUIT, "Ctrl-\\ at the trading floor: exit status %d" % status)
    game.check_given_back(modes)
    check(record_state(sub) == {}, "Ctrl-\\ wrote a record file")
    game.close()
    print("passed: the quit key at the trading floor")


def scenario_suspend(tmux, binary, workdir, records):
    """Ctrl-Z under a job-control shell, then fg: the screen comes back whole."""
    if shutil.which("bash") is None:
        return skipped("bash is not installed")
    name = "suspend"
    tmux.start(name, "env -i PATH=%s TERM=%s LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
               % (os.environ.get("PATH", "/usr/bin:/bin"), "screen"))
    tmux.wait(name, lambda s: s.startswith("$"), "the shell's prompt")
    tmux.keys(name, "-l", "cd '%s' && '%s' --seed 7 --no-delay --data-dir . --screen-log LOG"
              % (workdir, binary))
    tmux.keys(name, "Enter")
    game = PaneGame.attach(tmux, name, workdir)
    player = ScriptedPlayer()
    for _ in range(5):
        snap = game.next()
        game.type(player.answer(snap))
    snap = game.next()
    check(snap.kind() == "slot", "not at the trading floor")
    tmux.keys(name, "-l", "1")
    game.wait_row(snap.row, snap.prompt() + "1", "the echo of 1")
    tmux.keys(name, "C-z")
    tmux.wait(name, lambda s: "Stopped" in s or "stopped" in s, "the shell's report of the stop")
    flags = tmux.run("display-message", "-p", "-t", name, "#{alternate_on}").split()
    check(flags == ["0"], "the alternate screen stayed while stopped")
    tmux.keys(name, "C-l")  # the shell clears, so nothing of the game's screen is left
    tmux.keys(name, "-l", "fg")
    tmux.keys(name, "Enter")
    want = snap.shown()
    want[snap.row - 1] = snap.prompt() + "1"
    game.wait_rows(want, (snap.row, snap.col + 1), "after fg")
    tmux.keys(name, "Enter")
    snap = game.next()
    check(snap.kind() == "buy", "the answer 1 typed before the stop was lost")
    tmux.keys(name, "C-c")
    tmux.wait(name, lambda s: s.rstrip().endswith("$"), "the shell after Ctrl-C")
    tmux.keys(name, "-l", "echo EXIT=$?")
    tmux.keys(name, "Enter")
    tmux.wait_for(name, "EXIT=130")
    game.close()
    print("passed: suspend")


def notice_shown(screen, width, height):
    """The size notice on a pane, broken between words: read row after row
    it is the whole sentence (as much as the rows hold), and "80 x 24"
    stands on one row."""
    rows = [r.rstrip() for r in screen.split("\n")[:height]]
    text = " ".join(r for r in rows if r)
    if SLOT in screen or any(len(r) > width for r in rows):
        return False
    if not (NOTICE_TEXT.startswith(text) and text):
        return False
    return len(text) < len(NOTICE_TEXT) or any(r.endswith("80 x 24") for r in rows)


def scenario_resize(tmux, binary, workdir, records):
    game = PaneGame(tmux, "resize", workdir, binary, "--seed 7 --no-delay --data-dir .")
    player = ScriptedPlayer()
    while True:
        snap = game.next()
        if snap.kind() == "buy" and snap.answer is None and player.plan == ["99999", "2"]:
            break
        game.type(player.answer(snap))
    tmux.keys(game.name, "-l", "99")
    typed = snap.prompt() + "99"
    want = snap.shown()
    want[snap.row - 1] = typed
    game.wait_row(snap.row, typed, "the half answer")
    for width, height in ((80, 25), (40, 10), (1, 1), (79, 24), (80, 23), (12, 20), (80, 24),
                          (100, 30)):
        tmux.resize(game.name, width, height)
        if width < 80 or height < 24:
            # A 1 x 1 terminal has only its last cell, which curses leaves
            # empty; the game must live on all the same.
            if width > 1:
                tmux.wait(game.name, lambda s: notice_shown(s, width, height),
                          "the notice at %dx%d" % (width, height))
            continue
        game.wait_rows(want, (snap.row, snap.col + 2), "at %dx%d" % (width, height))
    tmux.keys(game.name, "-l", "999")
    tmux.keys(game.name, "Enter")
    snap = game.next()
    check(wait_snapshot(game.log, game.k - 1).answer == "99999", "the half answer was lost")
    status, modes = game.interrupt()
    check(status == 130, "Ctrl-C after the resizes gave %d" % status)
    check_restored(modes)
    print("passed: resize")


def scenario_resize_in_delay(tmux, binary, workdir, records):
    """Made too small while the results wait between their lines: the notice
    shows at once, not a screen cut off; big enough again, the whole screen."""
    game = PaneGame(tmux, "delay", workdir, binary, "--seed 7 --data-dir .")
    game.play_to(ScriptedPlayer(), "results")
    tmux.resize(game.name, 50, 20)
    tmux.wait(game.name, lambda s: s.startswith(NOTICE_TEXT[:50]), "the notice during the delay")
    # Two players: the notice must come with the first result line, while
    # the second is still awaited, not only once the pause reads a key.
    check(len(read_log(game.log)) == game.k, "the notice came only at the next prompt")
    tmux.resize(game.name, 80, 25)
    snap = game.next()
    check(snap.kind() == "pause" and snap.heading(" The results:"), "not the results' pause")
    game.type("")
    game.next()
    status, modes = game.interrupt()
    check(status == 130, "Ctrl-C gave %d" % status)
    print("passed: resize during a delay")


SCENARIOS = {"signals": scenario_signals, "suspend": scenario_suspend,
             "resize": scenario_resize, "resize-in-delay": scenario_resize_in_delay}


def main():
    binary, which = arguments(2, __doc__)
    binary, scenario = os.path.abspath(binary), SCENARIOS[which]

    def run(tmux, workdir):
        # Record files of an earlier game, which no interrupted game may touch.
        first = os.path.join(workdir, "first")
        os.mkdir(first)
        status, err, _ = play(binary, first, ScriptedPlayer())
        check(status == 0, "the first game ended with %d: %s" % (status, err))
        return scenario(tmux, binary, workdir, record_state(first))

    return in_tmux("tickerhouse-sig-", run)


if __name__ == "__main__":
    sys.exit(main())
