#!/usr/bin/env python3
"""The program under faults, mostly in plain mode:
  end-of-input    input ends at every kind of prompt: before the records
                  phase status 1, the message, no file changed; after it
                  status 0 and every record file saved
  records-signal  SIGINT, SIGTERM and SIGHUP raised from inside the writing
                  of a record file take effect once the last file stands
  hostile-files   names in record files carrying escape sequences and
                  control or bidirectional characters never reach the output
                  as control codes, neither in plain mode nor in a terminal
  links           a table linked to a pipe and the book to a character
                  device stay what they are, the message names the file,
                  status 4; once the links go, the next start (plain, with
                  no input at all) enters the result once
  failing-rename  the table's rename into place fails (a preload): status 4,
                  the message names the table, and the next start enters the
                  result once
  unwritable      a data folder that cannot hold the records stops the
                  program before the title, status 2; a disk that fills
                  during the game: the message, the game goes on, status 4
usage: plain_e2e.py BINARY FAULT SHIM (SHIM: the raise_in_fsync library or
"none"). Exits 77 (skipped) where a fault cannot be staged here (1 in CI
where a tool is missing)."""

import os
import re
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_log import (INPUT_ENDED, ScriptedPlayer, arguments, check,  # noqa: E402
                        check_record_files, play, record_lines, record_state, run_test,
                        shell_status,
                        write_files, write_record)
from tmux_pane import PaneGame, Tmux, lacks_tmux, skipped  # noqa: E402


def first_game(binary, workdir):
    """Record files of an earlier game, in a folder of their own."""
    folder = os.path.join(workdir, "first")
    os.mkdir(folder)
    status, err, _ = play(binary, folder, ScriptedPlayer())
    check(status == 0 and err == "", "the first game: %d %r" % (status, err))
    return record_state(folder)


def fresh_folder(workdir, name, records):
    folder = os.path.join(workdir, name)
    os.mkdir(folder)
    write_files(folder, records)
    return folder


# Where the input ends; whether that is after the records phase.
END_POINTS = [
    ("player count", lambda s: s.kind() == "players", False),
    ("name", lambda s: s.kind() == "name", False),
    ("slot", lambda s: s.kind() == "slot", False),
    ("buy", lambda s: s.kind() == "buy", False),
    ("sell", lambda s: s.kind() == "sell", False),
    ("news pause", lambda s: s.kind() == "pause" and s.heading("News"), False),
    ("dividend pause", lambda s: s.kind() == "pause" and s.heading("Dividend awards"), False),
    ("yes/no", lambda s: s.kind() == "yesno", False),
    ("results pause", lambda s: s.kind() == "pause" and s.heading(" The results:"), True),
    ("table pause", lambda s: s.kind() == "pause" and "High Scores" in s.text(), True),
    ("closing prompt", lambda s: s.kind() == "finish", True),
]


def fault_end_of_input(binary, workdir, shim):
    records = first_game(binary, workdir)
    for i, (what, where, after) in enumerate(END_POINTS):
        folder = fresh_folder(workdir, "end%d" % i, records)
        status, err, snaps = play(binary, folder, ScriptedPlayer(),
                                  cut=lambda _, s: "eof" if where(s) else None)
        check(where(snaps[-1]), "input ending at the %s: the game went past it" % what)
        if after:
            check(status == 0 and err == "", "input ending at the %s after the records: %d %r"
                  % (what, status, err))
            now = record_state(folder)
            for file in ("TICKR4.TXT", "TICKR4.TK4"):
                check(now.get(file) != records.get(file), "%s not saved" % file)
            check_record_files(folder)
        else:
            check(status == 1, "input ending at the %s: status %d" % (what, status))
            check(err == INPUT_ENDED + "\n", "input ending at the %s: %r" % (what, err))
            check(record_state(folder) == records, "input ending at the %s changed a file" % what)
        print("passed: end of input at the", what)


def fault_records_signal(binary, workdir, shim):
    if shim == "none" or not os.path.exists(shim):
        return skipped("no signal library in this build")
    records = first_game(binary, workdir)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        folder = fresh_folder(workdir, "sig%d" % sig, records)
        env = dict(os.environ, LD_PRELOAD=shim, TICKERHOUSE_RAISE_IN_FSYNC=str(int(sig)))
        status, err, snaps = play(binary, folder, ScriptedPlayer(), env=env)
        check(shell_status(status) == 128 + sig, "signal %d in the records phase: status %d %r"
              % (sig, status, err))
        check(snaps[-1].kind() == "yesno", "signal %d: the game went on to %s"
              % (sig, snaps[-1].kind()))
        now = record_state(folder)
        for file in ("TICKR4.TXT", "TICKR4.TK4"):
            check(now.get(file) != records.get(file), "signal %d: %s not saved" % (sig, file))
        check_record_files(folder)
        left = sorted(set(os.listdir(folder)) - {"LOG", "stdout", "stderr"} - set(now))
        check(left == [], "signal %d left files behind: %s" % (sig, left))
        print("passed: signal %d during the records phase" % sig)
    if lacks_tmux():
        return 0
    # In a terminal: the terminal is given back once the records stand.
    folder = fresh_folder(workdir, "terminal", records)
    tmux = Tmux(workdir)
    try:
        game = PaneGame(tmux, "records", folder, binary, "--seed 7 --no-delay --data-dir .",
                        ["export LD_PRELOAD='%s' TICKERHOUSE_RAISE_IN_FSYNC=%d"
                         % (shim, signal.SIGTERM)])
        game.play_to(ScriptedPlayer(), "stop")
        status, modes = game.wait_exit()
        check(status == 128 + signal.SIGTERM, "in a terminal: status %d" % status)
        game.check_given_back(modes)
        now = record_state(folder)
        for file in ("TICKR4.TXT", "TICKR4.TK4"):
            check(now.get(file) != records.get(file), "in a terminal: %s not saved" % file)
        check_record_files(folder)
    finally:
        tmux.kill()
    print("passed: a signal during the records phase in a terminal")


# Each name is a record file's raw bytes for one high score entry.
HOSTILE = [
    b"Osc\x1b]0;owned\x07title",
    b"Csi\x1b[2Jclear",
    b"Lone\x9bbyte",
    "C1\u009bchar".encode("utf-8"),
    "Bidi\u202eright".encode("utf-8"),
]
# What each shows as: ESC as its picture, BEL as its picture, a lone 0x9B
# read as code page 437 (a line that is not UTF-8), U+009B and U+202E as "?".
SHOWN = ["Osc\u2190]0;owned\u2022title", "Csi\u2190[2Jclear", "Lone\u00a2byte",
         "C1?char", "Bidi?right"]


def hostile_table(folder):
    lines = []
    for i in range(20):
        name = HOSTILE[i] if i < len(HOSTILE) else b"Filler %d" % i
        lines += [name, b" %d " % (90 - i), b" 2020 ", b" 1 "]
    write_record(os.path.join(folder, "TICKR4.TXT"), lines)
    # The statistics book: record values no game beats, so the holders show.
    lines = []
    for i in range(20):
        lines += [HOSTILE[i % len(HOSTILE)], b" 1E+30 "]
    write_record(os.path.join(folder, "TICKR4.TK4"), lines)


def check_no_controls(data, where):
    """No byte of a control sequence from a name: no ESC but those the
    terminal library sends (none at all in plain mode), no BEL, no C1 code
    as a byte or as UTF-8, no bidirectional override."""
    text = data.decode("utf-8", errors="strict")
    for bad, name in (("\x07", "BEL"), ("\x1b]", "OSC"), ("\u202e", "U+202E")):
        check(bad not in text, "%s reached the %s" % (name, where))
    c1 = [hex(ord(c)) for c in text if 0x80 <= ord(c) <= 0x9f]
    check(c1 == [], "C1 codes %s reached the %s" % (c1, where))


def fault_hostile_files(binary, workdir, shim):
    folder = os.path.join(workdir, "plain")
    os.mkdir(folder)
    hostile_table(folder)
    status, err, snaps = play(binary, folder, ScriptedPlayer())
    check(status == 0, "the game with hostile files: %d %r" % (status, err))
    with open(os.path.join(folder, "stdout"), "rb") as f:
        out = f.read()
    check(b"\x1b" not in out, "ESC reached plain output")
    check_no_controls(out, "plain output")
    text = out.decode("utf-8")
    for shown in SHOWN:
        check(shown in text, "%r is not in the table" % shown)
    print("passed: hostile names in plain mode")
    if lacks_tmux():
        return 0
    folder = os.path.join(workdir, "terminal")
    os.mkdir(folder)
    hostile_table(folder)
    tmux = Tmux(workdir)
    raw = os.path.join(workdir, "raw")
    try:
        # The pane starts with a command that waits, so the pipe is open
        # before the game draws anything.
        go = os.path.join(workdir, "go")
        os.mkfifo(go)
        game = PaneGame(tmux, "hostile", folder, binary,
                        "--seed 7 --no-delay --data-dir .", ["read _ < '%s'" % go])
        tmux.run("pipe-pane", "-o", "-t", "hostile", "cat > '%s'" % raw)
        with open(go, "w") as f:
            f.write("\n")
        player = ScriptedPlayer()
        shown_table = False
        while True:
            snap = game.next()
            if "High Scores" in snap.text():
                pane = game.text()
                for shown in SHOWN:
                    check(shown in pane, "%r is not on the terminal" % shown)
                shown_table = True
            game.type(player.answer(snap))
            if snap.kind() == "finish":
                break
        status, _ = game.wait_exit()
        check(status == 0 and shown_table, "the terminal game: %d" % status)
        tmux.run("pipe-pane", "-t", "hostile")
    finally:
        tmux.kill()
    with open(raw, "rb") as f:
        data = f.read()
    check(len(data) > 10000, "the raw output is only %d bytes" % len(data))
    # The game's own window title (and the empty one that ends it) is the
    # terminal library's, like its other sequences.
    data = re.sub(rb"\x1b\][02];(Tickerhouse: F1 or Tab help, F2 chart)?\x07", b"", data)
    check_no_controls(data, "terminal")
    print("passed: hostile names in a terminal")
    return 0


def fill(folder):
    """Fills the file system of the folder to the last byte."""
    fd = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        for size in (65536, 4096, 1):
            while True:
                try:
                    os.write(fd, b"x" * size)
                except OSError:
                    break
    finally:
        os.close(fd)


def mount_tmpfs(mount, options):
    os.mkdir(mount)
    return subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", mount],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def fault_unwritable(binary, workdir, shim):
    # At start: a data folder that cannot hold the records stops the program
    # before the title, with one line and status 2.
    cases = []
    blocker = os.path.join(workdir, "a-file")
    with open(blocker, "w") as f:
        f.write("not a folder\n")
    cases.append(("that is a regular file", blocker, "Not a directory"))
    cases.append(("under a regular file", os.path.join(blocker, "data"), "Not a directory"))
    cases.append(("that does not exist", os.path.join(workdir, "no-such"),
                  "No such file or directory"))
    read_only = os.path.join(workdir, "ro")
    mounted = []
    if mount_tmpfs(read_only, "ro,size=64k"):
        mounted.append(read_only)
        cases.append(("on a read-only file system", read_only, "Read-only file system"))
    else:
        print("cannot mount a file system here: those cases skipped")
    try:
        for what, data_dir, reason in cases:
            folder = os.path.join(workdir, "run-" + what.replace(" ", "-"))
            os.mkdir(folder)
            status, err, snaps = play(binary, folder, ScriptedPlayer(),
                                      extra=["--data-dir", data_dir])
            check(status == 2, "a data folder %s: status %d %r" % (what, status, err))
            check(err == "tickerhouse: cannot use the data folder %s: %s\n" % (data_dir, reason),
                  "a data folder %s: %r" % (what, err))
            check(snaps == [], "a data folder %s: the game started" % what)
            with open(os.path.join(folder, "stdout"), "rb") as f:
                check(f.read() == b"", "a data folder %s: the title was shown" % what)
            print("passed: a data folder %s" % what)

        # During the game: a disk that fills before the records phase. The
        # messages, the game goes on, status 4, the old files whole.
        full = os.path.join(workdir, "full")
        if not mount_tmpfs(full, "size=256k"):
            return 0
        mounted.append(full)
        folder = os.path.join(workdir, "run-full")
        os.mkdir(folder)
        for name in ("TICKR4.TXT", "TICKR4.TK4"):
            with open(os.path.join(full, name), "wb") as f:
                f.write(b"old\r\n")

        def fill_at_the_stop(player, snap):
            if snap.kind() == "yesno":
                # The save goes first, so that no space comes free later.
                os.unlink(os.path.join(full, "TICKR4.SAV"))
                fill(full)
            return None
        status, err, snaps = play(binary, folder, ScriptedPlayer(),
                                  extra=["--data-dir", full], cut=fill_at_the_stop)
        check(status == 4, "a disk that fills: status %d %r" % (status, err))
        check(snaps[-1].kind() == "finish", "a disk that fills: the game did not go on")
        with open(os.path.join(folder, "stdout"), encoding="utf-8") as f:
            out = f.read()
        # The result cannot even be fixed: that one file is named, and
        # nothing more is tried (the rest of the message wraps to the next row).
        result = os.path.join(full, "TICKR4.SAV.result")
        check(re.search(r"Could not save %s: No space" % re.escape(result), out),
              "a disk that fills: no message for the result file")
        for name in ("TICKR4.TXT", "TICKR4.TK4"):
            with open(os.path.join(full, name), "rb") as f:
                check(f.read() == b"old\r\n", "a disk that fills: %s changed" % name)
        left = sorted(set(os.listdir(full)) - {"filler", "TICKR4.TXT", "TICKR4.TK4",
                                               "TICKR4.SAV"})
        check(left == [], "a disk that fills left files behind: %s" % left)
        print("passed: a disk that fills during the game")
    finally:
        for mount in mounted:
            subprocess.run(["umount", mount])
    return 0


def fault_links(binary, workdir, shim):
    folder = os.path.join(workdir, "links")
    os.mkdir(folder)
    pipe = os.path.join(workdir, "pipe")
    os.mkfifo(pipe)
    table = os.path.join(folder, "TICKR4.TXT")
    book = os.path.join(folder, "TICKR4.TK4")
    os.symlink(pipe, table)
    os.symlink("/dev/null", book)
    status, err, _ = play(binary, folder, ScriptedPlayer())
    check(status == 4, "links: status %d %r" % (status, err))
    with open(os.path.join(folder, "stdout"), encoding="utf-8") as f:
        # A long message wraps to the next row, the blank at the break cut.
        out = re.sub(r"\s", "", f.read())
    for path in (table, book):
        check(re.sub(r"\s", "", "Could not save %s: not a regular file" % path) in out,
              "links: no message naming %s" % path)
    check(stat.S_ISFIFO(os.stat(pipe).st_mode), "links: the pipe was replaced")
    check(stat.S_ISCHR(os.stat("/dev/null").st_mode), "links: the device was replaced")
    check(os.path.exists(os.path.join(folder, "TICKR4.SAV.result")), "links: no result kept")
    os.unlink(table)
    os.unlink(book)
    for start in range(2):
        proc = subprocess.run([binary, "--plain", "--no-delay", "--data-dir", folder],
                              stdin=subprocess.DEVNULL, capture_output=True)
        said = proc.stderr.decode()
        entered = re.fullmatch(r"tickerhouse: entered the results of the game of Ann and Bob "
                               r"that ended on day \d+\n" + re.escape(
                                   "tickerhouse: input ended; game abandoned\n"), said)
        if start == 0:
            check(proc.returncode == 1 and entered, "links: the next start: %d %r"
                  % (proc.returncode, said))
        else:
            check(proc.returncode == 1 and said == "tickerhouse: input ended; game abandoned, "
                  "records unchanged\n", "links: a second start: %d %r" % (proc.returncode, said))
    lines = record_lines(book)
    check(float(lines[11]) == 2, "links: players counted %s times" % lines[11])
    check(sorted(os.listdir(folder)) == ["LOG", "TICKR4.TK4", "TICKR4.TXT", "stderr", "stdout"],
          "links: files left: %s" % sorted(os.listdir(folder)))
    print("passed: links to a pipe and a device are never replaced, the result entered once")
    return 0


def fault_failing_rename(binary, workdir, shim):
    folder = os.path.join(workdir, "rename")
    os.mkdir(folder)
    status, err, _ = play(binary, folder, ScriptedPlayer(names=("Old", "Timer")))
    check(status == 0, "failing rename: the first game ended with %d %r" % (status, err))
    env = dict(os.environ, LD_PRELOAD=shim, TICKERHOUSE_FAIL_RENAME="TICKR4.TXT.tmp")
    status, err, _ = play(binary, folder, ScriptedPlayer(), env=env)
    check(status == 4, "failing rename: status %d %r" % (status, err))
    with open(os.path.join(folder, "stdout"), encoding="utf-8") as f:
        # A long message wraps to the next row, the blank at the break cut.
        out = re.sub(r"\s", "", f.read())
    table = os.path.join(folder, "TICKR4.TXT")
    check(re.sub(r"\s", "", "Could not save %s: Operation not permitted" % table) in out,
          "failing rename: no message naming the table")
    for start in range(2):
        proc = subprocess.run([binary, "--plain", "--no-delay", "--data-dir", folder],
                              stdin=subprocess.DEVNULL, capture_output=True)
        said = proc.stderr.decode()
        if start == 0:
            check(re.fullmatch(r"tickerhouse: entered the results of the game of Ann and Bob "
                               r"that ended on day \d+\n"
                               r"tickerhouse: input ended; game abandoned\n", said),
                  "failing rename: the next start said %r" % said)
        check(proc.returncode == 1, "failing rename: a start ended with %d %r"
              % (proc.returncode, said))
    lines = record_lines(os.path.join(folder, "TICKR4.TK4"))
    check(float(lines[11]) == 4, "failing rename: players counted %s times" % lines[11])
    names = record_lines(table)[0::4]
    check(names.count("Ann") == 1, "failing rename: Ann in the table %d times" % names.count("Ann"))
    check(sorted(os.listdir(folder)) == ["LOG", "TICKR4.TK4", "TICKR4.TXT", "stderr", "stdout"],
          "failing rename: files left: %s" % sorted(os.listdir(folder)))
    print("passed: a table that cannot be renamed into place is entered once by the next start")
    return 0


FAULTS = {"end-of-input": fault_end_of_input, "links": fault_links,
          "failing-rename": fault_failing_rename, "records-signal": fault_records_signal,
          "hostile-files": fault_hostile_files, "unwritable": fault_unwritable}


def main():
    binary, fault, shim = arguments(3, __doc__)
    binary = os.path.abspath(binary)
    if shim != "none":
        shim = os.path.abspath(shim)
    with tempfile.TemporaryDirectory(prefix="tickerhouse-plain-") as workdir:
        return FAULTS[fault](binary, workdir, shim)


if __name__ == "__main__":
    run_test(main, " (%s)" % sys.argv[2] if len(sys.argv) > 2 else "")
