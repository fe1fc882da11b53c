#!/usr/bin/env bash
# The window's frame times on Linux and in the Windows zip under Wine, side by side in one run (so
# that the machine's load falls on both alike): each build draws FRAMES autopilot frames at
# 1280x720 ROUNDS times, in turns, on one virtual display (Xvfb, started here where there is no
# display; Wine's OpenGL goes through the same Mesa), and prints each run's median frame time (--timing), each build's median of them and
# the ratio of Wine's to Linux's.
#   bench/window_frames.sh [ROUNDS] [FRAMES]
# Needs the default preset's freeplay and the Windows zip (scripts/package windows), or the windows
# preset's build where WINDOWS_FREEPLAY names its freeplay.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
rounds="${1:-5}" frames="${2:-600}"
linux="$PWD/build/default/bin/freeplay"
[ -x "$linux" ] || { echo "window_frames: no $linux: build the default preset first" >&2; exit 2; }
scratch="$(mktemp -d)"
trap 'wineserver -k > /dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
if [ -n "${WINDOWS_FREEPLAY:-}" ]; then
  exe="$WINDOWS_FREEPLAY"
else
  zip="$(ls build/packages/Quelmara-*-win64.zip 2>/dev/null | tail -n 1)"
  [ -n "$zip" ] || { echo "window_frames: no Windows zip in build/packages: run scripts/package windows" >&2; exit 2; }
  unzip -q "$zip" -d "$scratch/zip"
  exe="$(find "$scratch/zip" -name freeplay.exe | head -n 1)"
fi
export WINEPREFIX="$scratch/wine-prefix" WINEDEBUG=-all
wineboot -i > /dev/null 2>&1 || true

# One build's run: its median frame time in ms.
median_of_run() {
  local line
  line="$("$@" --frames "$frames" --autopilot --no-history --timing < /dev/null 2> /dev/null | tr -d '\r' |
    grep '^frame ms:')" || { echo "window_frames: a run printed no frame times: $*" >&2; return 1; }
  awk '{ print $4 }' <<< "$line"
}

for ((round = 1; round <= rounds; ++round)); do
  at="$(median_of_run "$linux" --config "$scratch/linux.cfg")"
  echo "linux $at" >> "$scratch/medians.txt"
  at="$(median_of_run wine "$exe" --config "$(winepath -w "$scratch/wine.cfg")")"
  echo "wine $at" >> "$scratch/medians.txt"
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
linux_median="$(awk '$1 == "linux" { print $2 }' "$scratch/medians.txt" | median)"
wine_median="$(awk '$1 == "wine" { print $2 }' "$scratch/medians.txt" | median)"
echo "window frame ms, median of $rounds runs of $frames autopilot frames each (each run's median in brackets):"
echo "  Linux:       $linux_median [$(awk '$1 == "linux" { printf "%s ", $2 }' "$scratch/medians.txt")]"
echo "  Wine (.exe): $wine_median [$(awk '$1 == "wine" { printf "%s ", $2 }' "$scratch/medians.txt")]"
awk -v w="$wine_median" -v l="$linux_median" 'BEGIN { printf "  Wine / Linux: %.2fx\n", w / l }'
