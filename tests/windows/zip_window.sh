#!/usr/bin/env bash
# The window of the zip's freeplay.exe, under Wine on the virtual display this runs on (Xvfb;
# Wine's OpenGL goes through the machine's Mesa), started with the paths of a folder named outside
# the ANSI code page (日本): the autopilot's frames written as a screenshot that shows the pitch,
# the car and the arrow's yellow and orange (window_shot_check, the Linux window test's look at
# it), the rounds flown recorded in a history there and read back by --stats; a key held by the
# script turns the car, and so does the software pad plugged in while the window runs.
#   zip_window.sh ZIP SCRATCH_FOLDER WINDOW_SHOT_CHECK_EXE
set -euo pipefail
zip="$1"
scratch="$2"
checker="$3"
fail() { echo "zip_window: FAILED: $*" >&2; exit 1; }
[ -f "$zip" ] || fail "no zip at $zip: make it with scripts/package windows"
[ -n "${DISPLAY:-}" ] || fail "no display: run it under xvfb-run"
rm -rf "$scratch"
mkdir -p "$scratch/unpacked" "$scratch/日本"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
exe="$(find "$scratch/unpacked" -name freeplay.exe)"
# The build's Wine prefix where CTest names it (booted once for all its tests), else one of its own;
# every run is given its configuration file, so that nothing of the prefix's own is read.
export WINEPREFIX="${WINEPREFIX:-$scratch/wine-prefix}" WINEDEBUG=-all
config="$(winepath -w "$scratch/freeplay.cfg")"
# The screenshot's check looks through the orbit camera where it starts (scene_colours.h).
echo 'sandbox_camera orbit' > "$scratch/freeplay.cfg"
windows() { wine "$exe" --config "$config" "$@" < /dev/null 2> "$scratch/errors.txt" | tr -d '\r'; }
japanese="$(winepath -w "$scratch/日本")"

# 240 frames flown by the autopilot, the last one's picture written, its rounds recorded.
windows --frames 240 --autopilot --screenshot "$japanese\\shot.png" --history "$japanese\\h.sqlite" \
  > "$scratch/window.txt" || { cat "$scratch/window.txt" "$scratch/errors.txt"; fail "the window did not end well"; }
[ -s "$scratch/日本/shot.png" ] || { cat "$scratch/window.txt" "$scratch/errors.txt"; fail "no screenshot in 日本"; }
cp "$scratch/日本/shot.png" "$scratch/shot.png"
wine "$checker" "$(winepath -w "$scratch/shot.png")" | tr -d '\r' || fail "the screenshot does not show the scene"
rounds="$(sqlite3 "file:$scratch/日本/h.sqlite?mode=ro" 'SELECT count(*) FROM rounds')"
[ "$rounds" -ge 1 ] || fail "no round flown in the window was recorded in 日本\\h.sqlite"
windows --stats --history "$japanese\\h.sqlite" > "$scratch/stats.txt"
cat "$scratch/stats.txt"
[ "$(grep -c '^pack round [0-9]*: 1 attempts, ' "$scratch/stats.txt")" -eq "$rounds" ] ||
  fail "--stats does not read the $rounds rounds recorded in 日本\\h.sqlite"

# The car held still by the training's hold point, turned by what the script does; "pitch" of its
# rotation, in the game's units, once the input has worked for 20 frames.
pitch_after() {
  printf '%s\n' "$@" 'sandbox_wait 20' 'sandbox_state' > "$scratch/script.txt"
  windows --frames 60 --no-history --script "$(winepath -w "$scratch/script.txt")" > "$scratch/turned.txt" ||
    { cat "$scratch/turned.txt" "$scratch/errors.txt"; fail "the window did not end well"; }
  sed -n 's/^car\.rotation \(-\{0,1\}[0-9]*\) .*/\1/p' "$scratch/turned.txt"
}
key="$(pitch_after 'sandbox_wait 5' 'sandbox_key S 20')"
echo "pitch after S held 20 frames: $key"
[ -n "$key" ] && [ "$key" -gt 500 ] || { cat "$scratch/turned.txt"; fail "holding S did not lift the nose"; }
pad="$(pitch_after 'sandbox_pad attach' 'sandbox_wait 5' 'sandbox_pad stick 0 1')"
echo "pitch after the pad's stick pulled back: $pad"
[ -n "$pad" ] && [ "$pad" -gt 500 ] || { cat "$scratch/turned.txt"; fail "the pad's stick did not lift the nose"; }
echo "1 passed, 0 failed"
