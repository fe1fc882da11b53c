#!/usr/bin/env bash
# Rounds recorded by each build play back on every other one to the tick they ended on: the Linux
# build natively, the Windows build under Wine and the browser build under node each fly the same
# script (the autopilot, broken into at random moments by random inputs held for random stretches)
# through N rounds of every pack row and N rounds of each random mode; then each build plays back
# every round of the others' histories (sandbox_replay, the history file copied between them) and
# every playback must end on its recorded tick. The pack rounds each build recorded must also be
# the same rounds. Then each build makes the run codes of its rounds (sandbox_share_run; the pack
# rounds' must be the same codes on every build), every other build verifies each on its recorded
# tick (--verify-run), and refuses the first code of each mode of each build mistyped and with its
# claim lowered (changed_run_code.cjs). The last lines count the codes each build made, verified
# and refused.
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

# Proves a run code with freeplay.exe: verify_under_wine CODE OUTPUT. Now and then a Wine process
# prints its answer and then never exits; such a run is stopped after a bound and made once more,
# and says so.
verify_under_wine() {
  local code="$1" output="$2" attempt status=0
  for attempt in 1 2; do
    status=0
    timeout -k 10 180 wine "$windows" --verify-run "$code" > "$output.crlf" 2>/dev/null || status=$?
    tr -d '\r' < "$output.crlf" > "$output"
    if [ "$status" -ne 124 ] && [ "$status" -ne 137 ]; then return "$status"; fi
    echo "runs_across_builds: freeplay.exe --verify-run did not exit within 180 s (attempt $attempt;" \
      "it printed: $(head -n 1 "$output"))" >&2
  done
  return "$status"
}

# Proves a run code with one build: verify BUILD CODE OUTPUT; its exit status is the program's.
verify() {
  local build="$1" code="$2" output="$3"
  case "$build" in
    linux) "$linux" --verify-run "$code" > "$output" ;;
    windows) verify_under_wine "$code" "$output" ;;
    web) # The program reads no history here; the wrapper wants one to copy in and out.
      cp "$scratch/web.sqlite" "$scratch/verify-web.sqlite"
      node "$here/run_with_history.cjs" "$web" /dev/null "$scratch/verify-web.sqlite" --verify-run "$code" > "$output" ;;
  esac
}

# Each build makes the run codes of the rounds it recorded (the console's sandbox_share_run, one
# run for all; the first round's also with --share-run, which must give the same code); the pack
# rounds, the same rounds on every build, must make the same codes.
for build in "${builds[@]}"; do
  copy="$scratch/$build-shared.sqlite"
  cp "$scratch/$build.sqlite" "$copy"
  sqlite3 "$copy" "SELECT 'sandbox_share_run ' || id FROM rounds ORDER BY id" > "$scratch/$build-share.in"
  run "$build" "$scratch/$build-share.in" "$copy" "$scratch/$build-share.txt"
  # One line a round: id, mode, recorded tick, code.
  paste -d ' ' <(sqlite3 -separator ' ' "$copy" "SELECT id, mode, ticks FROM rounds ORDER BY id") \
    <(grep '^qlmrun\.' "$scratch/$build-share.txt") > "$scratch/$build-codes.txt"
  made="$(grep -c '^qlmrun\.' "$scratch/$build-share.txt" || true)"
  [ "$made" -eq "$(sqlite3 "$copy" "SELECT count(*) FROM rounds")" ] ||
    fail "the $build build made $made codes of $(sqlite3 "$copy" "SELECT count(*) FROM rounds") rounds"
  read -r id _ _ code < "$scratch/$build-codes.txt"
  case "$build" in
    linux) "$linux" --share-run "$id" --history "$copy" > "$scratch/$build-share-run.txt" ;;
    windows) wine "$windows" --share-run "$id" --history "$copy" 2>/dev/null | tr -d '\r' > "$scratch/$build-share-run.txt" ;;
    web) node "$here/run_with_history.cjs" "$web" /dev/null "$copy" --share-run "$id" > "$scratch/$build-share-run.txt" ;;
  esac
  [ "$(cat "$scratch/$build-share-run.txt")" = "$code" ] ||
    fail "the $build build's --share-run $id gives another code than its sandbox_share_run $id"
done
for build in windows web; do
  diff -q <(awk '$2 == 0 { print $4 }' "$scratch/linux-codes.txt") <(awk '$2 == 0 { print $4 }' "$scratch/$build-codes.txt") \
    > /dev/null || fail "the $build build's codes of the pack rounds differ from the Linux build's"
done

# Every other build verifies each code, on its recorded tick. And the first code of each mode
# (of a round longer than two ticks) each build made, changed, every other build refuses: with one
# character mistyped, which the check finds before any field is read; and with its claim lowered
# by two ticks and its inputs cut to match, a code whole to the reader that only the playback
# finds out (two ticks keep the claim's parity, so the verifier sets the round up as before).
declare -A made verified refused changed
declare -A refusal=([mistyped]='the code is damaged \(its check does not match'
  [lowered]='the (plugin ended the round on tick|round did not end within)')
failed=0

# verify_as_recorded RECORDER ID MODE TICKS CODE PLAYER
verify_as_recorded() {
  local recorder="$1" id="$2" mode="$3" ticks="$4" code="$5" player="$6"
  local out="$scratch/$recorder-code-$id-on-$player.txt"
  if verify "$player" "$code" "$out" && grep -q "^Verified: .*(the plugin ended it on tick $ticks, as claimed)$" "$out"; then
    verified[$player]=$(( ${verified[$player]:-0} + 1 ))
  else
    failed=1
    echo "round $id (mode $mode, tick $ticks) of the $recorder build, verified by the $player build: $(cat "$out")"
  fi
}

# refuse_changed RECORDER ID CHANGE CODE PLAYER
refuse_changed() {
  local recorder="$1" id="$2" change="$3" code="$4" player="$5" status=0
  local out="$scratch/$recorder-code-$id-$change-on-$player.txt"
  verify "$player" "$code" "$out" || status=$?
  if [ "$status" -eq 1 ] && grep -Eq "^Not verified: ${refusal[$change]}" "$out"; then
    refused[$player]=$(( ${refused[$player]:-0} + 1 ))
  else
    failed=1
    echo "round $id of the $recorder build, $change, verified by the $player build: exit $status, $(cat "$out")"
  fi
}

for recorder in "${builds[@]}"; do
  made[$recorder]="$(wc -l < "$scratch/$recorder-codes.txt")"
  declare -A mode_changed=()
  while read -r id mode ticks code; do
    change_it=0
    if [ "$ticks" -gt 2 ] && [ -z "${mode_changed[$mode]:-}" ]; then
      change_it=1
      mode_changed[$mode]=1
      changed[$recorder]=$(( ${changed[$recorder]:-0} + 2 ))
      declare -A changed_code=([mistyped]="$(node "$here/changed_run_code.cjs" mistyped "$code")"
        [lowered]="$(node "$here/changed_run_code.cjs" lowered "$code")")
    fi
    for player in "${builds[@]}"; do
      [ "$recorder" = "$player" ] && continue
      verify_as_recorded "$recorder" "$id" "$mode" "$ticks" "$code" "$player"
      [ "$change_it" -eq 1 ] || continue
      for change in mistyped lowered; do
        refuse_changed "$recorder" "$id" "$change" "${changed_code[$change]}" "$player"
      done
    done
  done < "$scratch/$recorder-codes.txt"
  unset mode_changed
done
summary="run codes, N=$rounds_each:"
for build in "${builds[@]}"; do
  others=0 others_changed=0
  for recorder in "${builds[@]}"; do
    [ "$recorder" = "$build" ] && continue
    others=$(( others + made[$recorder] ))
    others_changed=$(( others_changed + ${changed[$recorder]:-0} ))
  done
  summary+=" $build made ${made[$build]}, verified ${verified[$build]:-0} of the others' $others and refused"
  summary+=" ${refused[$build]:-0} of their $others_changed changed;"
done
echo "${summary%;}"
[ "$failed" -eq 0 ] || fail "some run codes were not verified as recorded, or changed ones not refused, on another build"
echo "1 passed, 0 failed"
