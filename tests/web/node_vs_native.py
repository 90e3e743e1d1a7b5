"""The WebAssembly build under Node against the native build: the same
command line and the same input must give the same standard output and
error, exit status, screen log and record files, byte for byte.

(The recorded games of tests/corpus/ are replayed under Node by ctest
web_corpus_replay.) A generated game is a stream of answers written at
random (numbers, names, Y and N, blanks, junk, characters outside ASCII),
so it walks every prompt of the game, refused answers included; chains of
games share one folder, so later games read the tables and the book of
earlier ones, and some continue a game cut off by the end of their input.

usage: node_vs_native.py NATIVE NODE_WRAPPER [GAMES]"""

import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile


TIMEOUT = 120

WORDS = ["Ann", "Bob", "Cy", "Dee", "Zoë", "Ölaf", "£5", "x" * 30, "  Ed", "\"Q, R\"", "é€"]


def answers(rng, count):
    lines = []
    for _ in range(count):
        roll = rng.random()
        if roll < 0.30:
            lines.append(str(rng.randint(0, 8)))
        elif roll < 0.45:
            lines.append(str(rng.choice([0, 1, 2, 5, 10, 50, 100, 999, 100000])))
        elif roll < 0.55:
            lines.append(rng.choice(["Y", "N", "y", "n", "yes", "no"]))
        elif roll < 0.70:
            lines.append("")
        elif roll < 0.80:
            lines.append(rng.choice(WORDS))
        elif roll < 0.85:
            lines.append(str(rng.randint(1, 6)))
        elif roll < 0.90:
            lines.append(rng.choice(["-3", "2.5", "1e3", "0x10", " 4", "\t", "abc", "\x1b[2J"]))
        else:
            lines.append(str(rng.randint(0, 3)))
    return ("\n".join(lines) + "\n").encode("utf-8")


def run(binary, folder, args, data):
    log = os.path.join(folder, "LOG")
    proc = subprocess.run([binary] + args + ["--data-dir", folder, "--screen-log", log],
                          input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=TIMEOUT)
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return proc.returncode, proc.stdout, proc.stderr, files


def differences(native, node):
    names = ("exit status", "standard output", "standard error")
    found = [n for n, a, b in zip(names, native[:3], node[:3]) if a != b]
    for name in sorted(set(native[3]) | set(node[3])):
        if native[3].get(name) != node[3].get(name):
            found.append(name)
    return found


def chain(native, node, work, number, games):
    """Plays one chain of games in a folder of each build; gives what
    differed (empty when nothing), and the statuses seen."""
    rng = random.Random(number)
    folders = [os.path.join(work, "%d-%s" % (number, side)) for side in ("native", "node")]
    for folder in folders:
        os.makedirs(folder)
    statuses = []
    for game in range(games):
        args = ["--seed", str(rng.randrange(2 ** 32)), "--plain", "--no-delay"]
        roll = rng.random()
        if roll < 0.2:
            args.append("--resume")
        elif roll < 0.3:
            args.append("--new")
        data = answers(rng, rng.choice([5, 40, 300, 900, 2000]))
        results = [run(b, f, args, data) for b, f in zip((native, node), folders)]
        statuses.append(results[0][0])
        found = differences(*results)
        if found:
            return "chain %d game %d (%s): %s differ" % (number, game, " ".join(args),
                                                        ", ".join(found)), statuses
    return "", statuses


def paused_game(native, node, work):
    """One game with its pauses (the results wait 3 seconds): the waits give
    Node's event loop its turn, and the exit status must still come out."""
    answers = ["1", "Ann"] + ["" if i % 3 == 0 else "0" for i in range(60)] + ["Y"] + [""] * 40
    data = ("\n".join(answers) + "\n").encode()
    folders = [os.path.join(work, "paused-" + side) for side in ("native", "node")]
    for folder in folders:
        os.makedirs(folder)
    results = [run(b, f, ["--seed", "9", "--plain"], data) for b, f in zip((native, node), folders)]
    if results[0][0] != 0:
        return "the paused game did not reach its results (status %d)" % results[0][0]
    found = differences(*results)
    return "the paused game: %s differ" % ", ".join(found) if found else ""


def main():
    native, node = sys.argv[1], sys.argv[2]
    chains = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    if not os.access(node, os.X_OK):
        print("SKIPPED: %s is not built (tools/web --build)" % node)
        return 77
    work = tempfile.mkdtemp(prefix="node-vs-native-")
    failures = []
    statuses = []
    try:
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
            paused = pool.submit(paused_game, native, node, work)
            jobs = [pool.submit(chain, native, node, work, n, 3) for n in range(chains)]
            for job in jobs:
                failure, seen = job.result()
                statuses += seen
                if failure:
                    failures.append(failure)
            if paused.result():
                failures.append(paused.result())
    finally:
        shutil.rmtree(work, ignore_errors=True)
    games = len(statuses)
    print("%d generated games, exit statuses %s" %
          (games, {s: statuses.count(s) for s in sorted(set(statuses))}))
    for failure in failures:
        print("FAILED:", failure)
    # The generated games must reach the results, not only end their input.
    if statuses.count(0) < games // 10:
        print("FAILED: only %d of %d games reached their results" % (statuses.count(0), games))
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
