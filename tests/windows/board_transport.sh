#!/usr/bin/env bash
# Starts the Linux build's board server on 127.0.0.1 and a free port over a new SQLite board, and
# runs the Windows build's board transport check against it under Wine.
#   board_transport.sh QUELMARA_BOARD BOARD_TRANSPORT_CHECK_EXE SCRATCH
set -euo pipefail
board="$1" check="$2" scratch="$3"
rm -rf "$scratch" && mkdir -p "$scratch"
"$board" --listen 127.0.0.1 --port 0 --workers 1 --db "sqlite:$scratch/board.db" >"$scratch/board-output.txt" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 2400); do
  port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$scratch/board-output.txt")
  if [ -n "$port" ]; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "the board server did not start:" && cat "$scratch/board-output.txt"
  exit 1
fi
wine "$check" "http://127.0.0.1:$port"
