#!/usr/bin/env python3
"""A real terminal (tmux) under faults: SIGINT, SIGTERM and SIGHUP at the
trading floor, during the news and during the results' delay; Ctrl-Z and
fg; the terminal resized down to 1 x 1 and back with half an answer typed.

usage: signals_e2e.py BINARY signals|suspend|resize|resize-in-delay
Exits 77 (skipped) when tmux is missing."""

import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_driver import (NOTICE_TEXT, SLOT as SLOT_TEXT, TIMEOUT, Failure, PaneGame, Policy, Tmux,  # noqa: E402
                         check, check_restored, play_plain, read_log, record_state,
                         wait_snapshot)

SKIP = 77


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


def game_pid(tmux, name):
    """The game's process: the one child of the pane's shell."""
    shell = int(tmux.run("display-message", "-p", "-t", name, "#{pane_pid}").strip())
    deadline = time.monotonic() + TIMEOUT
    while True:
        pids = children(shell)
        if len(pids) == 1:
            return pids[0]
        if time.monotonic() > deadline:
            raise Failure("no game process under the pane's shell %s: %s" % (shell, pids))
        time.sleep(0.01)


def check_pane_restored(tmux, name, modes):
    check_restored(modes, tmux.text(name))
    flags = tmux.run("display-message", "-p", "-t", name,
                     "#{cursor_flag} #{alternate_on}").split()
    check(flags == ["1", "0"], "cursor shown / alternate screen: %s" % flags)


def until(game, policy, place):
    """Plays until the place: the first trade, the first news, the results."""
    while True:
        snap = game.next()
        kind = snap.kind()
        if place == "floor" and kind == "slot":
            return
        if place == "news" and kind == "pause" and snap.glyphs[0].startswith("News"):
            return
        game.type(policy.answer(snap))
        if place == "results" and kind == "yesno" and policy.questions == policy.stop_at:
            # The first result line comes 3 seconds after the heading.
            game.tmux.wait_for(game.name, " The results:")
            return


def scenario_signals(tmux, binary, workdir, records):
    for place in ("floor", "news", "results"):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            sub = os.path.join(workdir, "%s-%d" % (place, sig))
            os.mkdir(sub)
            for name, data in records.items():
                with open(os.path.join(sub, name), "wb") as f:
                    f.write(data)
            delay = "" if place == "results" else "--no-delay"
            name = "sig%s%d" % (place, sig)
            game = PaneGame(tmux, name, sub, binary, "--seed 7 %s --data-dir '%s'" % (delay, sub))
            until(game, Policy(), place)
            os.kill(game_pid(tmux, name), sig)
            status, modes = game.wait_exit()
            check(status == 128 + sig, "%s at %s: exit status %d" % (sig, place, status))
            check_pane_restored(tmux, name, modes)
            check(record_state(sub) == records, "%s at %s changed a record file" % (sig, place))
            tmux.run("kill-session", "-t", name)
            print("passed: signal %d at %s" % (sig, place))
    # Ctrl-\ at the trading floor: SIGQUIT from the keyboard must give the
    # terminal back too (no core file: the pane's shell forbids them).
    sub = os.path.join(workdir, "quit-key")
    os.mkdir(sub)
    game = PaneGame(tmux, "quitkey", sub, binary, "--seed 7 --no-delay --data-dir .",
                    ["ulimit -c 0", "trap : QUIT"])
    until(game, Policy(), "floor")
    tmux.keys("quitkey", "C-\\")
    status, modes = game.wait_exit()
    check(status == 128 + signal.SIGQUIT, "Ctrl-\\ at the trading floor: exit status %d" % status)
    check_pane_restored(tmux, "quitkey", modes)
    check(record_state(sub) == {}, "Ctrl-\\ wrote a record file")
    tmux.run("kill-session", "-t", "quitkey")
    print("passed: the quit key at the trading floor")


def scenario_suspend(tmux, binary, workdir, records):
    """Ctrl-Z under a job-control shell, then fg: the screen comes back whole."""
    if shutil.which("bash") is None:
        print("bash is not installed: skipped")
        return SKIP
    name = "suspend"
    tmux.start(name, "env -i PATH=%s TERM=%s LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
               % (os.environ.get("PATH", "/usr/bin:/bin"), "screen"))
    tmux.wait(name, lambda s: s.startswith("$"), "the shell's prompt")
    log = os.path.join(workdir, "LOG")
    tmux.keys(name, "-l", "cd '%s' && '%s' --seed 7 --no-delay --data-dir . --screen-log LOG"
              % (workdir, binary))
    tmux.keys(name, "Enter")
    game = PaneGame.__new__(PaneGame)
    game.tmux, game.name, game.workdir, game.log, game.k = tmux, name, workdir, log, 0
    policy = Policy()
    for _ in range(5):
        snap = game.next()
        game.type(policy.answer(snap))
    snap = game.next()
    check(snap.kind() == "slot", "not at the trading floor")
    tmux.keys(name, "-l", "1")
    tmux.wait(name, lambda s: s.split("\n")[snap.row - 1].rstrip() == snap.prompt() + "1",
              "the echo of 1")
    tmux.keys(name, "C-z")
    tmux.wait(name, lambda s: "Stopped" in s or "stopped" in s, "the shell's report of the stop")
    flags = tmux.run("display-message", "-p", "-t", name, "#{alternate_on}").split()
    check(flags == ["0"], "the alternate screen stayed while stopped")
    tmux.keys(name, "C-l")  # the shell clears, so nothing of the game's screen is left
    tmux.keys(name, "-l", "fg")
    tmux.keys(name, "Enter")
    want = snap.shown()
    want[snap.row - 1] = snap.prompt() + "1"
    deadline = time.monotonic() + TIMEOUT
    while True:
        rows = [r.rstrip() for r in tmux.text(name).split("\n")[:25]]
        if rows == want and tmux.cursor(name) == (snap.row, snap.col + 1):
            break
        if time.monotonic() > deadline:
            raise Failure("after fg the pane shows:\n%s" % "\n".join(rows))
        time.sleep(0.01)
    tmux.keys(name, "Enter")
    snap = game.next()
    check(snap.kind() == "buy", "the answer 1 typed before the stop was lost")
    tmux.keys(name, "C-c")
    tmux.wait(name, lambda s: s.rstrip().endswith("$"), "the shell after Ctrl-C")
    tmux.keys(name, "-l", "echo EXIT=$?")
    tmux.keys(name, "Enter")
    tmux.wait_for(name, "EXIT=130")
    tmux.run("kill-session", "-t", name)
    print("passed: suspend")


def scenario_resize(tmux, binary, workdir, records):
    name = "resize"
    game = PaneGame(tmux, name, workdir, binary, "--seed 7 --no-delay --data-dir .")
    policy = Policy()
    while True:
        snap = game.next()
        if snap.kind() == "buy" and snap.answer is None and policy.plan == ["99999", "2"]:
            break
        game.type(policy.answer(snap))
    tmux.keys(name, "-l", "99")
    typed = snap.prompt() + "99"
    want = snap.shown()
    want[snap.row - 1] = typed
    tmux.wait(name, lambda s: s.split("\n")[snap.row - 1].rstrip() == typed, "the half answer")
    for width, height in ((80, 25), (40, 10), (1, 1), (79, 24), (100, 30)):
        tmux.run("resize-window", "-t", name, "-x", str(width), "-y", str(height))
        if width < 80 or height < 25:
            # A 1 x 1 terminal has only its last cell, which curses leaves
            # empty; the game must live on all the same.
            part = NOTICE_TEXT[:width] if width > 1 else ""
            tmux.wait(name, lambda s: s.startswith(part) and SLOT_TEXT not in s,
                      "the notice at %dx%d" % (width, height))
            continue
        deadline = time.monotonic() + TIMEOUT
        while True:
            lines = tmux.text(name).split("\n")
            rows = [r.rstrip() for r in lines[:height]]
            rows += [""] * (height - len(rows))
            if rows == want + [""] * (height - 25) and \
                    tmux.cursor(name) == (snap.row, snap.col + 2):
                break
            if time.monotonic() > deadline:
                raise Failure("at %dx%d the pane shows:\n%s" % (width, height, "\n".join(rows)))
            time.sleep(0.01)
    tmux.keys(name, "-l", "999")
    tmux.keys(name, "Enter")
    snap = game.next()
    check(wait_snapshot(game.log, game.k - 1).answer == "99999", "the half answer was lost")
    tmux.keys(name, "C-c")
    status, modes = game.wait_exit()
    check(status == 130, "Ctrl-C after the resizes gave %d" % status)
    check_restored(modes)
    print("passed: resize")


def scenario_resize_in_delay(tmux, binary, workdir, records):
    """Made too small while the results wait between their lines: the notice
    shows at once, not a screen cut off; big enough again, the whole screen."""
    name = "delay"
    game = PaneGame(tmux, name, workdir, binary, "--seed 7 --data-dir .")
    until(game, Policy(), "results")
    tmux.run("resize-window", "-t", name, "-x", "50", "-y", "20")
    tmux.wait(name, lambda s: s.startswith(NOTICE_TEXT[:50]), "the notice during the delay")
    # Two players: the notice must come with the first result line, while
    # the second is still awaited, not only once the pause reads a key.
    check(len(read_log(game.log)) == game.k, "the notice came only at the next prompt")
    tmux.run("resize-window", "-t", name, "-x", "80", "-y", "25")
    snap = game.next()
    check(snap.kind() == "pause" and snap.glyphs[0].startswith(" The results:"),
          "not the results' pause")
    game.type("")
    game.next()
    tmux.keys(name, "C-c")
    status, modes = game.wait_exit()
    check(status == 130, "Ctrl-C gave %d" % status)
    print("passed: resize during a delay")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary, which = os.path.abspath(sys.argv[1]), sys.argv[2]
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        return SKIP
    scenario = {"signals": scenario_signals, "suspend": scenario_suspend,
                "resize": scenario_resize, "resize-in-delay": scenario_resize_in_delay}[which]
    with tempfile.TemporaryDirectory(prefix="tickerhouse-sig-") as workdir:
        # Record files of an earlier game, which no interrupted game may touch.
        first = os.path.join(workdir, "first")
        os.mkdir(first)
        status, err, _ = play_plain(binary, first, Policy())
        check(status == 0, "the first game ended with %d: %s" % (status, err))
        records = record_state(first)
        tmux = Tmux(workdir)
        try:
            tmux.start("keeper", "exec sleep 600")
            return scenario(tmux, binary, workdir, records) or 0
        except Failure as failure:
            print("FAILED:", failure, file=sys.stderr)
            return 1
        finally:
            tmux.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
