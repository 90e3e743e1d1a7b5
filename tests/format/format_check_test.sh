#!/usr/bin/env bash
# tools/format --check, which CI runs first, passes a formatted file and fails
# (naming it) on one with a formatting fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/.clang-format" "$scratch/"

printf 'int Twice(int x) {\n  return 2 * x;\n}\n' >"$scratch/good.cpp"
printf 'int Twice( int x ){return 2*x;}\n' >"$scratch/bad.cpp"

"$root/tools/format" --check "$scratch/good.cpp" ||
  { echo "a formatted file was refused"; exit 1; }
if "$root/tools/format" --check "$scratch/bad.cpp" 2>"$scratch/said"; then
  echo "a formatting fault passed the check"
  exit 1
fi
grep -q "bad.cpp" "$scratch/said" || { echo "the check did not name the file"; exit 1; }
echo "format check: passes the formatted file, fails and names the other"
