#!/usr/bin/env bash
# Rounds recorded by each build play back on every other one to the tick they ended on: the Linux
# build natively, the Windows build under Wine and the browser build under node each fly the same
# script (the autopilot, broken into at random moments by random inputs held for random stretches)
# through N rounds of every pack row and N rounds of each random mode; then each build plays back
# every round of the others' histories (sandbox_replay, the history file copied between them) and
# every playback must end on its recorded tick. The pack rounds each build recorded must also be
# the same rounds.
#   runs_across_builds.sh LINUX_FREEPLAY WINDOWS_FREEPLAY_EXE WEB_FREEPLAY_JS SCRATCH_FOLDER [N [SEED]]
set -euo pipefail
linux="$1"
windows="$2"
web="$3"
scratch="$4"
rounds_each="${5:-2}"
seed="${6:-36}"
here="$(cd "$(dirname "$0")" && pwd)"
builds=(linux windows web)
fail() { echo "runs_across_builds: FAILED: $*" >&2; exit 1; }
rm -rf "$scratch"
mkdir -p "$scratch"
export WINEDEBUG=-all

# Runs one build headless with its own configuration file: run BUILD INPUT HISTORY OUTPUT.
run() {
  local build="$1" input="$2" history="$3" output="$4" config="$scratch/$1.cfg"
  case "$build" in
    linux) "$linux" --headless --config "$config" --history "$history" < "$input" > "$output" ;;
    windows) wine "$windows" --headless --config "$config" --history "$history" < "$input" 2>/dev/null |
      tr -d '\r' > "$output" ;;
    web) node "$here/run_with_history.cjs" "$web" "$input" "$history" --headless --config /freeplay.cfg > "$output" ;;
  esac
}

# The recording script: in each mode, stretches of the autopilot and of random inputs held for
# random stretches, enough that that many rounds of the mode end (each row of the pack that many),
# as the Linux build's history is checked for below. The same SEED makes the same script.
script="$scratch/record.txt"
probe="$scratch/probe.sqlite"
awk -v seed="$seed" -v each="$rounds_each" 'BEGIN {
  srand(seed)
  print "QLM_enabled 1"
  for (mode = 0; mode <= 3; mode++) {
    print "QLM_training_mode " mode
    print "quelmara"
    stretches = (mode == 0 ? each * 10 : each) * 6
    for (i = 0; i < stretches; i++) {
      print "sandbox_autopilot 1"
      print "sandbox_frames " int(rand() * 50)
      print "sandbox_autopilot 0"
      printf "sandbox_input %.2f %.2f %.2f\n", rand() * 2 - 1, rand() * 2 - 1, rand() * 2 - 1
      print "sandbox_frames " (1 + int(rand() * 25))
    }
    print "sandbox_autopilot 1"
    print "sandbox_frames 400"
  }
}' > "$script"
run linux "$script" "$probe" "$scratch/probe.txt"
for mode in 1 2 3; do
  got="$(sqlite3 "$probe" "SELECT count(*) FROM rounds WHERE mode = $mode")"
  [ "$got" -ge "$rounds_each" ] || fail "the script ends $got rounds of mode $mode, not $rounds_each"
done
got="$(sqlite3 "$probe" "SELECT min(n) FROM (SELECT count(*) AS n FROM rounds WHERE mode = 0 GROUP BY pack_round)")"
rows="$(sqlite3 "$probe" "SELECT count(DISTINCT pack_round) FROM rounds WHERE mode = 0")"
[ "$rows" -eq 10 ] && [ "$got" -ge "$rounds_each" ] || fail "the script ends $got rounds of some pack row ($rows rows)"

# Each build records.
for build in "${builds[@]}"; do
  run "$build" "$script" "$scratch/$build.sqlite" "$scratch/$build-record.txt"
  recorded="$(sqlite3 "$scratch/$build.sqlite" "SELECT count(*) FROM rounds")"
  [ "$recorded" -gt 0 ] || fail "the $build build recorded no round"
  echo "$build build: $recorded rounds recorded ($(sqlite3 "$scratch/$build.sqlite" \
    "SELECT count(*) FROM rounds WHERE mode <> 0") random), $(grep -c '^Round ' "$scratch/$build-record.txt") round lines"
done
# The same inputs make the same pack rounds on every build.
pack='SELECT pack_round, ticks, hex(inputs) FROM rounds WHERE mode = 0 ORDER BY id'
for build in windows web; do
  diff -q <(sqlite3 "$scratch/linux.sqlite" "$pack") <(sqlite3 "$scratch/$build.sqlite" "$pack") > /dev/null ||
    fail "the $build build's pack rounds differ from the Linux build's"
done

# Each build plays back the others' rounds.
failed=0
for recorder in "${builds[@]}"; do
  for player in "${builds[@]}"; do
    [ "$recorder" = "$player" ] && continue
    copy="$scratch/$recorder-on-$player.sqlite"
    cp "$scratch/$recorder.sqlite" "$copy"
    playback="$scratch/$recorder-on-$player.txt"
    {
      echo "QLM_enabled 1"
      sqlite3 "$copy" "SELECT 'sandbox_replay ' || id || char(10) || 'sandbox_frames ' || (ticks + 10) FROM rounds ORDER BY id"
    } > "$playback.in"
    run "$player" "$playback.in" "$copy" "$playback"
    total="$(sqlite3 "$copy" "SELECT count(*) FROM rounds")"
    same="$(grep -c '^Replay of round [0-9]*: ended on tick [0-9]*, as recorded$' "$playback" || true)"
    echo "recorded by the $recorder build, played back by the $player build: $same of $total end on their recorded tick"
    if [ "$same" -ne "$total" ]; then
      failed=1
      grep '^Replay of round ' "$playback" | grep -v ', as recorded$' | head -5
    fi
  done
done
[ "$failed" -eq 0 ] || fail "some rounds ended on another tick on another build"
echo "1 passed, 0 failed"
