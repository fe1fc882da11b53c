#!/usr/bin/env bash
# Plays three autopilot rounds in the Linux build and in the browser build (under node) and
# compares the round lines both print; then, in the same node process over the same in-memory
# files, reads the history the rounds went into with --stats.
#   same_rounds.sh LINUX_FREEPLAY WEB_FREEPLAY_JS SCRATCH_FOLDER
set -euo pipefail
linux="$1"
web="$2"
scratch="$3"
here="$(dirname "$0")"
rm -rf "$scratch"
mkdir -p "$scratch/home"
rounds=(--headless --autopilot --rounds 3)

# The Linux build's files in a home of its own; the browser build's are in memory only.
HOME="$scratch/home" XDG_CONFIG_HOME= XDG_DATA_HOME= "$linux" "${rounds[@]}" > "$scratch/linux.txt"
node "$here/run_twice.cjs" "$web" "${rounds[@]}" --then --stats > "$scratch/web.txt"

sed '/^--then$/,$d' "$scratch/web.txt" > "$scratch/web-rounds.txt"
sed '1,/^--then$/d' "$scratch/web.txt" > "$scratch/web-stats.txt"
grep '^Round ' "$scratch/linux.txt" > "$scratch/linux-round-lines.txt" || true
grep '^Round ' "$scratch/web-rounds.txt" > "$scratch/web-round-lines.txt" || true
if [ "$(wc -l < "$scratch/linux-round-lines.txt")" -ne 3 ]; then
  echo "the Linux build did not print three round lines:"; cat "$scratch/linux.txt"; exit 1
fi
diff -u "$scratch/linux-round-lines.txt" "$scratch/web-round-lines.txt"

# The history holds the three rounds: the read-out says what the Linux build's says of its own
# (the practice session's start, a clock time, aside).
HOME="$scratch/home" XDG_CONFIG_HOME= XDG_DATA_HOME= "$linux" --stats > "$scratch/linux-stats.txt"
undated() { sed -E 's/^(practice session) [0-9-]+ [0-9:]+:/\1 (start):/' "$1"; }
if [ "$(grep -c '^pack round ' "$scratch/web-stats.txt")" -ne 3 ]; then
  echo "the browser build's --stats did not read the three rounds:"; cat "$scratch/web.txt"; exit 1
fi
diff -u <(undated "$scratch/linux-stats.txt") <(undated "$scratch/web-stats.txt")
echo "1 passed, 0 failed"
