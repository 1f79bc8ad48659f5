#!/usr/bin/env bash
# Runs the end-to-end tests as the test preset does, round after round, each round from a cold
# start like a fresh machine's (no compiled X keymap left behind), to show that none of them fails
# now and then; with BUSY_LOOPS, that many busy loops hold CPUs throughout. Tells how many rounds
# passed and how long each took; the output of a failed round is kept.
set -euo pipefail
if [[ $# -gt 2 ]]; then
  echo "usage: repeat.sh [ROUNDS] [BUSY_LOOPS]" >&2
  exit 2
fi
rounds=${1:-20}
busy=${2:-0}
checkout=$(cd "$(dirname "$0")/../.." && pwd)
build="$checkout/build/default"
logs="$build/Testing/repeat"
rm -rf "$logs"
mkdir -p "$logs"
cd "$checkout"

loops=()
trap 'if ((${#loops[@]})); then kill "${loops[@]}"; fi' EXIT
for ((loop = 0; loop < busy; loop++)); do
  (while :; do :; done) &
  loops+=($!)
done

passed=0
start=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  # Only keymaps a minute old: a younger one may belong to an X server starting right now.
  find /var/lib/xkb -name '*.xkm' -mmin +1 -delete 2>/dev/null || true
  round_start=$SECONDS
  if ctest --preset default -L e2e >"$logs/round-$round.log" 2>&1; then
    passed=$((passed + 1))
    outcome="passed $(sed -n 's/.*tests failed out of //p' "$logs/round-$round.log") tests"
    rm "$logs/round-$round.log"
  else
    outcome="failed: $(tr '\n' ' ' <"$build/Testing/Temporary/LastTestsFailed.log")(see $logs/round-$round.log)"
  fi
  echo "round $round/$rounds: $outcome in $((SECONDS - round_start)) s"
done
total=$((SECONDS - start))
echo "$passed/$rounds rounds passed in $((total / 60)) min $((total % 60)) s, with $busy busy loops, on $(nproc) CPUs"
[[ $passed -eq $rounds ]]
