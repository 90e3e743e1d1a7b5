#!/usr/bin/env python3
"""A terminal test that lacks tmux skips (exit 77) on a developer's machine,
but fails in CI, which installs every tool the tests use: a CI run must
never pass with its terminal tests unseen.

usage: skip_in_ci_test.py BINARY"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run_without_tmux(binary, ci):
    with tempfile.TemporaryDirectory(prefix="tickerhouse-skip-") as empty:
        env = {k: v for k, v in os.environ.items() if k != "CI"}
        env["PATH"] = empty  # no tmux anywhere
        if ci is not None:
            env["CI"] = ci
        done = subprocess.run([sys.executable, os.path.join(HERE, "terminal_e2e.py"), binary],
                              env=env, capture_output=True, text=True, timeout=60)
        return done.returncode, done.stderr


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    failures = []
    for ci, want in ((None, 77), ("", 77), ("false", 77), ("true", 1), ("1", 1)):
        status, err = run_without_tmux(binary, ci)
        if status != want:
            failures.append("CI=%r: exit %d, not %d (%s)" % (ci, status, want, err.strip()))
        elif want == 1 and "tmux is not installed" not in err:
            failures.append("CI=%r: the failure does not name tmux: %r" % (ci, err))
    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    if not failures:
        print("passed: a missing tmux skips, and fails in CI")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
