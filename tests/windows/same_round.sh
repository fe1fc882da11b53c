#!/usr/bin/env bash
# Plays the same scripted round in the Linux build and in the Windows build (under Wine) and
# compares what both print: the canvas trace, the car, the saved best times and the recorded round.
#   same_round.sh LINUX_FREEPLAY WINDOWS_FREEPLAY_EXE SCRATCH_FOLDER
set -euo pipefail
linux="$1"
windows="$2"
scratch="$3"
mkdir -p "$scratch"
script="QLM_enabled 1
quelmara
sandbox_rotation 5072 -16384 -1
sandbox_frames 1
sandbox_canvas
sandbox_state
QLM_best_times
sandbox_input 0.5 -0.25 1
sandbox_frames 30
sandbox_state
sandbox_canvas
"
rm -f "$scratch"/linux.cfg "$scratch"/windows.cfg "$scratch"/linux.sqlite* "$scratch"/windows.sqlite*
printf '%s' "$script" | "$linux" --headless --config "$scratch/linux.cfg" --history "$scratch/linux.sqlite" \
  > "$scratch/linux.txt"
printf '%s' "$script" | WINEDEBUG=-all wine "$windows" --headless --config "$scratch/windows.cfg" \
  --history "$scratch/windows.sqlite" 2>/dev/null | tr -d '\r' > "$scratch/windows.txt"
if ! grep -q 'DrawString "New Personal Best!"' "$scratch/windows.txt"; then
  echo "the Windows build did not finish the round:"; cat "$scratch/windows.txt"; exit 1
fi
diff -u "$scratch/linux.txt" "$scratch/windows.txt"
# Both keep a round history, so both save its practice-session gap with the best times.
diff -u "$scratch/linux.cfg" <(tr -d '\r' < "$scratch/windows.cfg")
# The round each recorded, alike.
if [ "$(sqlite3 "$scratch/windows.sqlite" 'SELECT count(*) FROM rounds')" -ne 1 ]; then
  echo "the Windows build did not record the round"; exit 1
fi
diff -u <(sqlite3 "$scratch/linux.sqlite" 'SELECT mode, pack_round, ticks, hex(inputs) FROM rounds') \
  <(sqlite3 "$scratch/windows.sqlite" 'SELECT mode, pack_round, ticks, hex(inputs) FROM rounds')
grep 'QLM_best_times' "$scratch/windows.cfg"
echo "1 passed, 0 failed"
