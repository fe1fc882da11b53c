#!/usr/bin/env bash
# The Windows zip as a player gets it: unpacked in an empty folder, its freeplay.exe plays three
# autopilot rounds under Wine (from another folder, in a Wine prefix of its own), which must print
# the Linux build's round lines and go into the history under Wine's %APPDATA%\Quelmara\; then
# --stats reads them back as the Linux build reads that same file, and a recorded pack round and a
# random one play back as recorded. Its README.txt is the players' page (docs/players.md) as it is.
#   zip_rounds.sh LINUX_FREEPLAY ZIP SCRATCH_FOLDER PLAYERS_PAGE
set -euo pipefail
linux="$1"
zip="$2"
scratch="$3"
players_page="$4"
fail() { echo "zip_rounds: FAILED: $*" >&2; exit 1; }
[ -f "$zip" ] || fail "no zip at $zip: make it with scripts/package windows"
rm -rf "$scratch"
mkdir -p "$scratch/unpacked" "$scratch/elsewhere" "$scratch/linux-home"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")

# One folder with the program, the plugin and the players' page as README.txt, and nothing else.
folder="$(find "$scratch/unpacked" -mindepth 1 -maxdepth 1)"
[ "$(basename "$folder")" = "$(basename "$zip" .zip)" ] || fail "the zip holds $(ls "$scratch/unpacked"), not one folder named as it"
diff -u <(printf '%s\n' Quelmara.dll README.txt freeplay.exe) <(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the zip holds other files than freeplay.exe, Quelmara.dll and README.txt"
grep -q 'APPDATA%\\Quelmara' "$folder/README.txt" || fail "the README does not say where the history is kept"
cmp -s "$players_page" "$folder/README.txt" || fail "the zip's README.txt is not the players' page $players_page"

export WINEPREFIX="$scratch/wine-prefix" WINEDEBUG=-all
windows() { (cd "$scratch/elsewhere" && wine "$folder/freeplay.exe" "$@" < /dev/null 2>/dev/null | tr -d '\r'); }

windows --headless --autopilot --rounds 3 > "$scratch/windows-rounds.txt"
env -i HOME="$scratch/linux-home" PATH=/usr/bin:/bin "$linux" --headless --autopilot --rounds 3 < /dev/null \
  > "$scratch/linux-rounds.txt"
cat "$scratch/windows-rounds.txt"
[ "$(grep -c '^Round [0-9]*: pack round ' "$scratch/windows-rounds.txt")" -eq 3 ] || fail "the Windows build did not play three rounds"
diff -u "$scratch/linux-rounds.txt" "$scratch/windows-rounds.txt" || fail "the round lines differ from the Linux build's"

# The history and the settings in Wine's %APPDATA%\Quelmara\.
appdata="$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')"
data="$(winepath -u "$appdata" 2>/dev/null)/Quelmara"
for file in history.sqlite freeplay.cfg; do
  [ -s "$data/$file" ] || fail "no $file in $appdata\\Quelmara ($data)"
done
[ "$(sqlite3 "file:$data/history.sqlite?mode=ro" 'SELECT count(*) FROM rounds')" = 3 ] ||
  fail "the history in %APPDATA% does not hold the three rounds"

windows --stats > "$scratch/windows-stats.txt"
cat "$scratch/windows-stats.txt"
[ "$(grep -c '^pack round [123]: 1 attempts, ' "$scratch/windows-stats.txt")" -eq 3 ] ||
  fail "--stats does not show the three rounds"
cp "$data/history.sqlite" "$scratch/copy.sqlite"
env -i HOME="$scratch/linux-home" PATH=/usr/bin:/bin "$linux" --stats --history "$scratch/copy.sqlite" \
  > "$scratch/linux-stats.txt"
diff -u "$scratch/linux-stats.txt" "$scratch/windows-stats.txt" || fail "--stats reads the history otherwise than the Linux build"

# A pack round played back through the plugin ends on its recorded tick; nothing is recorded by it.
ticks="$(sqlite3 "file:$data/history.sqlite?mode=ro" 'SELECT ticks FROM rounds WHERE id = 2')"
printf 'sandbox_replay 2\nsandbox_frames %d\n' $((ticks + 4)) |
  (cd "$scratch/elsewhere" && wine "$folder/freeplay.exe" --headless 2>/dev/null | tr -d '\r') > "$scratch/replay.txt"
grep -q '^Replay of round 2: ended on tick [0-9]*, as recorded$' "$scratch/replay.txt" ||
  { cat "$scratch/replay.txt"; fail "pack round 2 did not play back as recorded"; }
[ "$(sqlite3 "file:$data/history.sqlite?mode=ro" 'SELECT count(*) FROM rounds')" = 3 ] || fail "the playback was recorded"

# A random round too: the plugin's draws are kept as it sets the round up and handed back to it.
printf 'QLM_training_mode 1\nsandbox_autopilot 1\nQLM_enabled 1\nquelmara\nsandbox_frames 600\n' |
  (cd "$scratch/elsewhere" && wine "$folder/freeplay.exe" --headless 2>/dev/null | tr -d '\r') > "$scratch/random.txt"
random="$(sqlite3 "file:$data/history.sqlite?mode=ro" 'SELECT id, ticks FROM rounds WHERE mode = 1 ORDER BY id LIMIT 1')"
[ -n "$random" ] || { cat "$scratch/random.txt"; fail "no random round was recorded"; }
printf 'sandbox_replay %d\nsandbox_frames %d\n' "${random%|*}" $((${random#*|} + 4)) |
  (cd "$scratch/elsewhere" && wine "$folder/freeplay.exe" --headless 2>/dev/null | tr -d '\r') > "$scratch/replay-random.txt"
grep -q "^Replay of round ${random%|*}: ended on tick [0-9]*, as recorded$" "$scratch/replay-random.txt" ||
  { cat "$scratch/replay-random.txt"; fail "random round ${random%|*} did not play back as recorded"; }
echo "1 passed, 0 failed"
